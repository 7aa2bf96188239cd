// Gunnery: the player's fixed guns against a bomber in flight, from the firing rig
// (tests/support/FiringRig.h), and the wing guns' convergence on a fixed mount.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "flight/Airfoil.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "objects/Part.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "platform/time/Time.h"
#include "powerplant/PistonEngine.h"
#include "support/FiringRig.h"
#include "support/PilotedFlight.h"
#include "support/TestScene.h"
#include "weapons/Bullet.h"
#include "weapons/Gun.h"

namespace propwash {
namespace {

constexpr float bomberKmh = 350;
constexpr float altitude = 1500;

/// The player's P-51D on the rig behind a B-25J flying straight and level at 350 km/h.
struct Range {
    explicit Range(float behind)
        : distance(behind), f("aircraft/p51d", test::AirStart{bomberKmh, altitude, 0, 2, true}) {
        target = f.scene.Clone("aircraft/b25j", {0, altitude, behind}, Quat::Identity());
        bomber = target ? target->Get<OrvAircraft>() : nullptr;
        if (bomber) {
            bomber->SpawnInitialization(Spawner::Type::InAir);
            target->Get<RigidBody>()->SetVelocity({0, 0, bomberKmh / 3.6f});
        }
    }
    bool Ready() const { return f.Ready() && bomber; }

    /// `seconds` of frames, the rig holding the attacker `distance` behind the point `aim` of the
    /// bomber's frame, pointed at it, the trigger held while `firing`.
    void Fly(float seconds, Vec3 aim, bool firing) {
        const int frames = int(std::lround(seconds / Time::fixedDeltaTime));
        for (int i = 0; i < frames; ++i)
            test::HoldOnTarget(f, *target, target->transform().TransformPoint(aim), distance, firing);
    }
    int RoundsFired() const {
        int n = 0;
        for (const Gun* g : f.object->GetAllInChildren<Gun>()) n += g->roundsFired;
        return n;
    }
    /// The bomber's parts that have lost integrity.
    std::vector<const Part*> Damaged() const {
        std::vector<const Part*> out;
        for (const Part* p : target->GetAllInChildren<Part>(true))
            if (p->structureDamage < 1) out.push_back(p);
        return out;
    }

    float distance;
    test::PilotedFlight f;
    GameObject* target = nullptr;
    OrvAircraft* bomber = nullptr;
};

// From 300 m, a burst at the left wing's engine hits: the parts hit lose integrity, and held
// long enough it tears the wing off or sets the engine on fire.
TEST(Gunnery, ABurstFrom300mBehindABomberHitsAndWrecksIt) {
    Range r(300);
    ASSERT_TRUE(r.Ready());
    const Vec3 leftEngine =
        r.target->Find("Left engine") ? r.target->Find("Left engine")->transform().localPosition() : Vec3{-3.5f, 0, 1};
    r.Fly(0.5f, leftEngine, false);
    r.Fly(2, leftEngine, true);
    EXPECT_GT(r.RoundsFired(), 100);
    EXPECT_GT(r.bomber->hitsTaken, 10) << "of " << r.RoundsFired() << " rounds";
    EXPECT_FALSE(r.Damaged().empty());

    bool wrecked = false;
    for (int s = 0; s < 30 && !wrecked; ++s) {
        r.Fly(1, leftEngine, true);
        for (const Part* p : r.Damaged()) wrecked = wrecked || p->ripped || p->burning;
    }
    EXPECT_TRUE(wrecked) << r.bomber->hitsTaken << " hits";
}

// Held on the left inner wing, a burst tears the wing off, and the bomber falls.
TEST(Gunnery, ABurstHeldOnAWingTearsItOffAndTheBomberFalls) {
    Range r(300);
    ASSERT_TRUE(r.Ready());
    GameObject* wing = r.target->Find("Left inner wing");
    ASSERT_NE(wing, nullptr);
    Part* section = wing->Get<Airfoil>();
    ASSERT_NE(section, nullptr);
    const Ref<Part> held = section;
    const Vec3 aim = wing->transform().localPosition() + Vec3{-2, 0.1f, 0};
    for (int s = 0; s < 20 && held && !held->ripped; ++s) r.Fly(0.5f, aim, true);
    ASSERT_TRUE(held && held->ripped) << r.bomber->hitsTaken << " hits, the wing at " << section->structureDamage;
    const float before = r.target->transform().position().y;
    r.Fly(10, aim, false);
    EXPECT_LT(r.target->transform().position().y, before - 100) << "a bomber without a wing falls";
}

// From 1,500 m, aimed straight at the bomber, the rounds fall short: nothing hits.
TEST(Gunnery, FromFifteenHundredMetresNothingHits) {
    Range r(1500);
    ASSERT_TRUE(r.Ready());
    r.Fly(3, {}, true);
    r.Fly(3, {}, false);
    EXPECT_GT(r.RoundsFired(), 100);
    EXPECT_EQ(r.bomber->hitsTaken, 0);
    EXPECT_TRUE(r.Damaged().empty());
}

// The P-51D's six wing guns, pointed at 300 m, put their rounds across a circle a wingspan wide
// at 300 m, each gun's group centred near the common point.
TEST(Gunnery, TheSixWingGunsConvergeAt300m) {
    test::TestScene t(test::PhysicsFixture::Ground::None);
    GameObject* a = t.Clone("aircraft/p51d", {0, 500, 0});
    ASSERT_NE(a, nullptr);
    a->Get<RigidBody>()->isKinematic = true;  // a fixed mount
    const float span = a->Get<OrvAircraft>()->wingSpan;
    const std::vector<PrimaryGun*> guns = a->GetAllInChildren<PrimaryGun>();
    ASSERT_EQ(guns.size(), 6u);

    // Where each round crosses the plane 300 m ahead, by the gun that fired it.
    std::map<const Gun*, std::vector<Vec3>> crossings;
    std::map<const Bullet*, Vec3> last;
    for (int frame = 0; frame < 150; ++frame) {
        for (Gun* g : guns) g->Trigger(frame < 60);
        t.Frames(1);
        for (GameObject* o : t.scene().objects()) {
            const Bullet* b = o->activeInHierarchy() ? o->Get<Bullet>() : nullptr;
            if (!b || !b->gun) continue;
            const Vec3 p = o->transform().position();
            auto it = last.find(b);
            if (it != last.end() && it->second.z < 300 && p.z >= 300) {
                const float f = (300 - it->second.z) / (p.z - it->second.z);
                crossings[b->gun.get()].push_back(it->second + (p - it->second) * f);
            }
            last[b] = p;
        }
    }
    Vec3 centre;
    int n = 0;
    for (const auto& [gun, points] : crossings)
        for (const Vec3& p : points) centre = centre + p, ++n;
    ASSERT_EQ(crossings.size(), 6u) << "every gun's rounds reach 300 m";
    ASSERT_GT(n, 30);
    centre = centre / float(n);
    EXPECT_NEAR(centre.x, 0, 0.5f) << "on the centre line";
    EXPECT_NEAR(centre.y, 500, 1.5f) << "at the bore line less the drop";
    for (const auto& [gun, points] : crossings) {
        SCOPED_TRACE(gun->gameObject().name());
        Vec3 mean;
        for (const Vec3& p : points) {
            mean = mean + p / float(points.size());
            EXPECT_LT((p - centre).Length(), span / 2) << "within a wingspan";
        }
        EXPECT_LT((mean - centre).Length(), 1.5f) << "the gun's group on the common point";
    }
}

}  // namespace
}  // namespace propwash
