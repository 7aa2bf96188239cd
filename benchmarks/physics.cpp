// Physics costs. One step of 100 mixed bodies resting on and falling onto a large
// heightfield, against a one-body step on the same terrain; vertical ray casts at
// random points of the heightfield, against ray casts at a single box.
// Bodies never sleep here (sleep threshold 0): the awake cost is the one that matters.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace propwash {
namespace {

constexpr int kGrid = 257;         // grid points a side
constexpr float kCell = 4;         // m: a 1 km square
constexpr int kRedropEvery = 150;  // steps: 3 s, long enough for most bodies to land

float Terrain(int ix, int iz) {
    return 6 * std::sin(0.05f * float(ix)) * std::cos(0.043f * float(iz)) + 1.5f * std::sin(0.31f * float(ix + iz));
}

/// A scene with a 1 km heightfield whose corner (0, 0) is at (-512, 0, -512).
std::unique_ptr<Scene> TerrainScene() {
    auto scene = std::make_unique<Scene>(SceneServices{}, "bench");
    GameObject* ground = scene->Create("Terrain");
    auto* field = ground->Add<HeightfieldCollider>();
    std::vector<float> h;
    h.reserve(std::size_t(kGrid) * kGrid);
    for (int iz = 0; iz < kGrid; ++iz)
        for (int ix = 0; ix < kGrid; ++ix) h.push_back(Terrain(ix, iz));
    field->cellSize = kCell;
    field->origin = {-0.5f * kCell * (kGrid - 1), 0, -0.5f * kCell * (kGrid - 1)};
    field->SetHeights(kGrid, kGrid, std::move(h));
    return scene;
}

struct Drop {
    RigidBody* body;
    Vec3 start;
};

/// `count` bodies, boxes, spheres and capsules in turn (or boxes only), over a 100 m square:
/// the first half start just above the ground, the rest up to 20 m up.
std::vector<Drop> AddBodies(Scene& scene, int count, bool boxesOnly = false) {
    Random rng(42);
    std::vector<Drop> drops;
    for (int i = 0; i < count; ++i) {
        float x = rng.Range(-50.0f, 50.0f), z = rng.Range(-50.0f, 50.0f);
        float ground = Terrain(int(std::lround(x / kCell)) + kGrid / 2, int(std::lround(z / kCell)) + kGrid / 2);
        Vec3 p{x, ground + (i < count / 2 ? 1.5f : rng.Range(10.0f, 20.0f)), z};
        GameObject* o = scene.Create("Body");
        o->transform().SetPosition(p);
        if (boxesOnly || i % 3 == 0)
            o->Add<BoxCollider>()->size = {1, 0.6f, 2};
        else if (i % 3 == 1)
            o->Add<SphereCollider>()->radius = 0.5f;
        else
            o->Add<CapsuleCollider>()->height = 1.6f;
        auto* body = o->Add<RigidBody>();
        body->mass = 50;
        body->sleepThreshold = 0;
        drops.push_back({body, p});
    }
    return drops;
}

void Redrop(std::vector<Drop>& drops) {
    for (Drop& d : drops) {
        d.body->transform().SetPose(d.start, Quat::Identity());
        d.body->SetVelocity({});
        d.body->SetAngularVelocity({});
    }
}

void StepBodies(benchmark::State& state, int count) {
    auto scene = TerrainScene();
    auto drops = AddBodies(*scene, count);
    // Let the first half settle onto the ground before measuring.
    for (int i = 0; i < 60; ++i) scene->Step();
    int n = 0;
    for (auto _ : state) {
        scene->Step();
        if (++n % kRedropEvery == 0) {
            state.PauseTiming();
            Redrop(drops);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bodies"] = count;
}

void BM_PhysicsStep100Bodies(benchmark::State& state) { StepBodies(state, 100); }
BENCHMARK(BM_PhysicsStep100Bodies)->Unit(benchmark::kMicrosecond);

// Baseline: the same terrain with one body.
void BM_PhysicsStep1Body(benchmark::State& state) { StepBodies(state, 1); }
BENCHMARK(BM_PhysicsStep1Body)->Unit(benchmark::kMicrosecond);

// 100 boxes once they have come to rest and fallen asleep, like parked aircraft (spheres and
// capsules would roll down the slopes for ever).
void BM_PhysicsStep100BoxesAsleep(benchmark::State& state) {
    auto scene = TerrainScene();
    auto drops = AddBodies(*scene, 100, true);
    for (Drop& d : drops) d.body->sleepThreshold = 0.14f;
    for (int i = 0; i < 600; ++i) scene->Step();
    int asleep = 0;
    for (Drop& d : drops) asleep += d.body->IsSleeping();
    for (auto _ : state) scene->Step();
    state.SetItemsProcessed(state.iterations());
    state.counters["asleep"] = asleep;
}
BENCHMARK(BM_PhysicsStep100BoxesAsleep)->Unit(benchmark::kMicrosecond);

std::vector<Vec3> RayOrigins(float half, float height) {
    Random rng(7);
    std::vector<Vec3> out(4096);
    for (Vec3& o : out) o = {rng.Range(-half, half), height, rng.Range(-half, half)};
    return out;
}

void CastDown(benchmark::State& state, Scene& scene, const std::vector<Vec3>& origins) {
    PhysicsWorld& world = *scene.physics();
    RaycastHit hit;
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        hits += world.Raycast(origins[i++ & 4095], {0, -1, 0}, 1000, hit);
        benchmark::DoNotOptimize(hit);
    }
    if (hits != std::size_t(state.iterations())) state.SkipWithError("a ray missed");
    state.SetItemsProcessed(state.iterations());
}

void BM_RaycastHeightfield(benchmark::State& state) {
    auto scene = TerrainScene();
    scene->Step();
    CastDown(state, *scene, RayOrigins(500, 100));
}
BENCHMARK(BM_RaycastHeightfield);

// Baseline: the same rays at a single 1 km box.
void BM_RaycastBox(benchmark::State& state) {
    Scene scene({}, "bench");
    GameObject* ground = scene.Create("Ground");
    auto* box = ground->Add<BoxCollider>();
    box->size = {1000, 10, 1000};
    box->center = {0, -5, 0};
    scene.Step();
    CastDown(state, scene, RayOrigins(500, 100));
}
BENCHMARK(BM_RaycastBox);

}  // namespace
}  // namespace propwash
