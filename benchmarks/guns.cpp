// The cost of firing: a fleet of 32 aircraft-like bodies with six fixed guns each, all
// firing at once, against the same fleet with the triggers released, both in this run.
//
//   BM_FleetFrameIdle     one 60 fps frame of the fleet, guns silent: the baseline
//   BM_FleetFrameFiring   the same frame with all 192 triggers held, bullets in flight
//   BM_ShotFromPool       one gun firing a round and taking it straight back: the shot alone
//
// Counters: `shots` per frame, `ns_per_shot` (the firing frame's time over its shots) and
// `allocs_per_shot`, counted by the global operator new below after a warm-up longer than
// a bullet's life, so that every pool is full. The goal for `allocs_per_shot` is 0.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "game/GameManager.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "objects/Part.h"
#include "objects/PartMaterial.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "weapons/AmmunitionPreset.h"
#include "weapons/Bullet.h"
#include "weapons/BulletHits.h"
#include "weapons/Gun.h"
#include "weapons/GunPreset.h"

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

// The replaced global new and delete pair malloc with free; once inlined, GCC sees a
// pointer from operator new reach free and warns, wrongly, of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace propwash {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kAircraft = 32;
constexpr int kGunsEach = 6;
constexpr float kWarmUp = 4;  ///< s, beyond a bullet's life: the pools are full by then

/// Half-inch ammunition with a belt of two armour-piercing incendiaries and a tracer.
struct Presets {
    Presets() {
        ammo.caliber = 12.7f;
        ammo.mass = 46;
        ammo.cartridgeMass = 117;
        ammo.defaultMuzzleVel = 890;
        ammo.bulletHits = &hits;
        ammo.bullets.assign(3, {});
        ammo.bullets[0].name = "API";
        ammo.bullets[1].name = "API";
        ammo.bullets[2].name = "APIT";
        ammo.bullets[2].tracer = true;
        ammo.OnLoaded();
        gun.ammunition = &ammo;
        gun.material = &steel;
        gun.mass = 29;
        gun.FireRate = 800;
        gun.OnLoaded();
    }
    PartMaterial steel;
    BulletHits hits;
    AmmunitionPreset ammo;
    GunPreset gun;
};

/// 32 bodies side by side at 1500 m, 150 m/s along +z without gravity, six guns in each
/// wing, clips that never run dry.
struct Fleet {
    Fleet() {
        Log::SetLevel(LogLevel::Error);
        GameManager::ResetRegistries();
        for (int a = 0; a < kAircraft; ++a) {
            GameObject* root = scene.Create("Fighter");
            root->transform().SetPosition({float(a) * 200, 1500, 0});
            auto* aircraft = static_cast<OrvAircraft*>(root->AddComponent(std::make_unique<OrvAircraft>(), false));
            static_cast<BoxCollider*>(root->AddComponent(std::make_unique<BoxCollider>(), false))->size = {2, 2, 8};
            GameObject* bubbleObject = scene.Create("Bubble", root);
            auto* bubble =
                static_cast<SphereCollider*>(bubbleObject->AddComponent(std::make_unique<SphereCollider>(), false));
            bubble->radius = 20;
            bubble->isTrigger = true;
            aircraft->bubble = bubble;
            GameObject* fuselage = scene.Create("Fuselage", root);
            auto* part = static_cast<Part*>(fuselage->AddComponent(std::make_unique<Part>(), false));
            part->emptyMass = 4000;
            part->material = &presets.steel;
            for (int g = 0; g < kGunsEach; ++g) {
                const float side = g < kGunsEach / 2 ? -1.0f : 1.0f;
                GameObject* o = scene.Create("Gun", root);
                o->transform().SetLocalPosition({side * (2.5f + 0.4f * float(g % 3)), -0.3f, 1});
                auto* gun = static_cast<Gun*>(o->AddComponent(std::make_unique<PrimaryGun>(), false));
                gun->gunPreset = &presets.gun;
                gun->clipAmmo = 10'000'000;
                guns.push_back(gun);
            }
            scene.RunCreation(*root);
            RigidBody* body = root->Get<RigidBody>();
            body->useGravity = false;
            body->SetVelocity({0, 0, 150});
        }
        scene.Frame(kFrame);
    }
    ~Fleet() {
        scene.Clear();
        GameManager::ResetRegistries();
    }
    void Frame(bool fire) {
        for (Gun* g : guns) g->Trigger(fire);
        scene.Frame(kFrame);
    }
    long long Shots() const {
        long long n = 0;
        for (const Gun* g : guns) n += g->roundsFired;
        return n;
    }

    Presets presets;
    Scene scene;
    std::vector<Gun*> guns;
};

void BM_FleetFrameIdle(benchmark::State& state) {
    Fleet fleet;
    for (int i = 0; i < int(kWarmUp / kFrame); ++i) fleet.Frame(false);
    for (auto _ : state) fleet.Frame(false);
}
BENCHMARK(BM_FleetFrameIdle)->Unit(benchmark::kMicrosecond);

void BM_FleetFrameFiring(benchmark::State& state) {
    Fleet fleet;
    for (int i = 0; i < int(kWarmUp / kFrame); ++i) fleet.Frame(true);
    const long long shots0 = fleet.Shots();
    const long long allocs0 = gAllocations.load();
    for (auto _ : state) fleet.Frame(true);
    const double shots = double(fleet.Shots() - shots0);
    const double allocs = double(gAllocations.load() - allocs0);
    state.counters["shots"] = benchmark::Counter(shots / double(state.iterations()));
    state.counters["ns_per_shot"] =
        benchmark::Counter(shots, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_shot"] = benchmark::Counter(shots > 0 ? allocs / shots : 0);
}
BENCHMARK(BM_FleetFrameFiring)->Unit(benchmark::kMicrosecond);

/// The bullet that `gun` launched last: the one of `mine` in flight and not yet spent.
Bullet* Launched(const std::vector<Bullet*>& mine) {
    for (Bullet* b : mine)
        if (b->gameObject().activeSelf() && !b->spent()) return b;
    return nullptr;
}

void BM_ShotFromPool(benchmark::State& state) {
    Fleet fleet;
    Gun* gun = fleet.guns.front();
    // One bullet of each belt entry, taken back at once: from then on every shot comes
    // from the pool.
    std::vector<Bullet*> mine;
    for (int i = 0; i < 3; ++i) {
        gun->Fire();
        for (GameObject* o : fleet.scene.objects())
            if (Bullet* b = o->Get<Bullet>(); b && b->gun.get() == gun && o->activeSelf() && !b->spent()) {
                mine.push_back(b);
                b->SelfDestruct(false);
            }
    }
    const long long shots0 = gun->roundsFired;
    const long long allocs0 = gAllocations.load();
    for (auto _ : state) {
        gun->Fire();
        if (Bullet* b = Launched(mine)) b->SelfDestruct(false);
    }
    const double shots = double(gun->roundsFired - shots0);
    const double allocs = double(gAllocations.load() - allocs0);
    state.counters["allocs_per_shot"] = benchmark::Counter(shots > 0 ? allocs / shots : 0);
}
BENCHMARK(BM_ShotFromPool);

}  // namespace
}  // namespace propwash
