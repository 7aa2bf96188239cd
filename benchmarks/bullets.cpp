// Bullets in flight. 10,000 rounds fly through one world with a flat ground and twenty
// aircraft-like objects (a bubble and five plate parts each). Per physics step every bullet
// interpolates its trajectory and casts one ray over what its trigger capsule sweeps. The
// same run times one PhysicsWorld::Raycast of comparable length (the capsule's 5 m plus a
// step's 18 m) from the bullets' positions, so the figure that matters is the ratio of a
// bullet's step to that ray cast: `ratio` (goal: below 2).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "objects/OrvComplex.h"
#include "objects/Part.h"
#include "objects/PartMaterial.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "weapons/AmmunitionPreset.h"
#include "weapons/Bullet.h"

namespace propwash {
namespace {

constexpr int kBullets = 10000;
constexpr int kAircraft = 20;
constexpr float kArea = 2000;        // m, half the side of the square they fly over
constexpr float kSpeed = 890;        // m/s, a .50 round
constexpr int kRelaunchEvery = 100;  // steps: 2 s, before the rounds' 2.8 s life ends
constexpr float kRayLength = 23;     // m, the capsule's length plus a step's flight

template <class T>
T* Attach(GameObject* o) {
    return static_cast<T*>(o->AddComponent(std::make_unique<T>(), false));
}

struct World {
    World() : scene(SceneServices{}, "bullets") {
        plateMaterial.hp = 1e9f;
        GameObject* ground = scene.Create("Ground");
        ground->SetLayer(8);
        auto* box = ground->Add<BoxCollider>();
        box->size = {4 * kArea, 10, 4 * kArea};
        box->center = {0, -5, 0};
        for (int i = 0; i < kAircraft; ++i) {
            GameObject* root = scene.Create("Bomber");
            root->transform().SetPosition(
                {rng.Range(-kArea, kArea), rng.Range(600.0f, 1200.0f), rng.Range(-kArea, kArea)});
            auto* complex = Attach<OrvComplex>(root);
            GameObject* bubble = scene.Create("Bubble", root);
            auto* sphere = Attach<SphereCollider>(bubble);
            sphere->radius = 25;
            sphere->isTrigger = true;
            complex->bubble = sphere;
            for (int p = 0; p < 5; ++p) {
                GameObject* plate = scene.Create("Plate", root);
                plate->transform().SetLocalPosition({0, 0, float(p - 2) * 3});
                plate->SetLayer(9);
                Attach<BoxCollider>(plate)->size = {10, 2, 0.2f};
                auto* part = Attach<Part>(plate);
                part->material = &plateMaterial;
                part->emptyMass = 1000;
            }
            scene.RunCreation(*root);
            // Parked in the air: the cost measured is the bullets', not falling bodies'.
            if (auto* body = root->Get<RigidBody>()) body->isKinematic = true;
        }
        ammo.caliber = 12.7f;
        ammo.mass = 46;
        ammo.defaultMuzzleVel = kSpeed;
        ammo.bullets.assign(1, AmmunitionPreset::BulletPreset{});
        ammo.bullets[0].ammunition = &ammo;
        bulletTemplate = ammo.bullets[0].CreateBullet(scene);
        bullets.resize(kBullets);
        Relaunch();
        scene.Frame(Time::fixedDeltaTime);  // starts them
    }

    /// Every round back to a fresh shot: a random point, a level random heading.
    void Relaunch() {
        for (Ref<Bullet>& ref : bullets) {
            Bullet* b = ref.get();
            if (!b || b->spent()) {
                GameObject* o = scene.Clone(*bulletTemplate, {}, Quat::Identity());
                o->SetActive(true);
                b = o->Get<Bullet>();
                ref = b;
            }
            b->Rearm();
            const Vec3 at{rng.Range(-kArea, kArea), rng.Range(300.0f, 1500.0f), rng.Range(-kArea, kArea)};
            const Vec2 heading = rng.InsideUnitCircle();
            const Vec3 dir = Vec3{heading.x, 0.05f, heading.y}.Normalized();
            b->transform().SetPose(at, Quat::LookRotation(dir));
            b->InitializeTrajectory(dir * kSpeed);
        }
    }

    Random rng{7};
    PartMaterial plateMaterial;  ///< outlives the scene, whose parts point at it
    Scene scene;
    AmmunitionPreset ammo;
    GameObject* bulletTemplate = nullptr;
    std::vector<Ref<Bullet>> bullets;
};

void BM_BulletsInFlight(benchmark::State& state) {
    World w;
    PhysicsWorld& physics = *w.scene.physics();
    using Clock = std::chrono::steady_clock;
    double stepSeconds = 0, raySeconds = 0;
    long steps = 0, rays = 0, hits = 0;
    int sinceLaunch = 0;
    for (auto _ : state) {
        if (++sinceLaunch >= kRelaunchEvery) {
            state.PauseTiming();
            w.Relaunch();
            sinceLaunch = 0;
            state.ResumeTiming();
        }
        auto t0 = Clock::now();
        w.scene.Frame(Time::fixedDeltaTime);
        auto t1 = Clock::now();
        stepSeconds += std::chrono::duration<double>(t1 - t0).count();
        ++steps;

        // The baseline: one ray of comparable length per bullet, against the same layers.
        state.PauseTiming();
        RaycastHit hit;
        const uint32_t mask = (1u << 0) | (1u << 8) | (1u << OrvComplex::bubbleLayer);
        auto r0 = Clock::now();
        for (const Ref<Bullet>& ref : w.bullets)
            if (const Bullet* b = ref.get())
                hits +=
                    physics.Raycast(b->transform().position(), b->transform().forward(), kRayLength, hit, mask, true);
        auto r1 = Clock::now();
        raySeconds += std::chrono::duration<double>(r1 - r0).count();
        rays += long(w.bullets.size());
        state.ResumeTiming();
    }
    const double perBulletStep = stepSeconds / double(steps * kBullets);
    const double perRay = raySeconds / double(rays);
    state.counters["bullets"] = kBullets;
    state.counters["ns_per_bullet_step"] = perBulletStep * 1e9;
    state.counters["ns_per_raycast"] = perRay * 1e9;
    state.counters["ratio"] = perBulletStep / perRay;
    state.counters["baseline_hits"] = double(hits);
    state.SetItemsProcessed(state.iterations() * kBullets);
}
BENCHMARK(BM_BulletsInFlight)->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace
}  // namespace propwash
