// Per-step cost of the flight-data measurement of one aircraft in flight, against the
// baseline of one bare rigid body's physics step, both measured in this run.
//
//   BM_BareBodyStep        the physics world stepping one body with one collider
//   BM_FlightDataStep      ObjectData's step on an aircraft in flight (air data, attitude,
//                          slip and attack, g-load, ground effect), nothing else
//   BM_AircraftSceneStep   a whole scene step with that aircraft: its components' steps
//                          and the physics step of its body
//
// Read BM_FlightDataStep / BM_BareBodyStep as the measurement's share of a body's budget.

#include <benchmark/benchmark.h>

#include "environment/Weather.h"
#include "game/GameManager.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "objects/Part.h"
#include "objects/PartMaterial.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace propwash {
namespace {

/// A body with one box collider, flying level at 120 m/s at 1500 m.
RigidBody* FlyingBody(Scene& scene) {
    GameObject* o = scene.Create("Body");
    o->transform().SetPosition({0, 1500, 0});
    o->Add<BoxCollider>()->size = {10, 2, 8};
    auto* body = o->Add<RigidBody>();
    body->mass = 3000;
    body->useGravity = false;
    body->SetVelocity({0, 0, 120});
    return body;
}

/// A fighter of ten parts under one body, in a gentle climbing turn at 1500 m on a 10 °C day.
ObjectData* FlyingAircraft(Scene& scene) {
    GameManager::orvObjects.clear();
    auto* weather = scene.Create("Weather")->Add<Weather>();
    weather->localTemperature = 10;
    GameManager::weather = weather;

    GameObject* root = scene.Create("Fighter");
    root->transform().SetPose({0, 1500, 0}, Quat::Euler(-3, 40, -20));
    root->AddComponent(std::make_unique<OrvAircraft>(), false);
    root->AddComponent(std::make_unique<BoxCollider>(), false);
    static const PartMaterial aluminium;  // every part is made of something
    for (int i = 0; i < 10; ++i) {
        GameObject* p = scene.Create("Part", root);
        p->transform().SetLocalPosition({float(i - 5), 0, 0});
        auto* part = static_cast<Part*>(p->AddComponent(std::make_unique<Part>(), false));
        part->emptyMass = 300;
        part->material = &aluminium;
    }
    scene.RunCreation(*root);
    ObjectData* data = root->Get<ObjectData>();
    data->rb->useGravity = false;
    data->rb->SetVelocity(Quat::Euler(-3, 40, -20) * Vec3{0, 0.05f, 1} * 120);
    data->rb->SetAngularVelocity({0, 0.1f, 0});
    return data;
}

void BM_BareBodyStep(benchmark::State& state) {
    Scene scene;
    RigidBody* body = FlyingBody(scene);
    scene.Frame(Time::fixedDeltaTime);
    for (auto _ : state) {
        scene.physics()->Step(Time::fixedDeltaTime);
        benchmark::DoNotOptimize(body->velocity());
    }
}
BENCHMARK(BM_BareBodyStep);

void BM_FlightDataStep(benchmark::State& state) {
    Scene scene;
    ObjectData* data = FlyingAircraft(scene);
    scene.Frame(Time::fixedDeltaTime);
    for (auto _ : state) {
        data->OnStep();
        benchmark::DoNotOptimize(data->groundEffect);
    }
    GameManager::orvObjects.clear();
    GameManager::weather.Reset();
}
BENCHMARK(BM_FlightDataStep);

void BM_AircraftSceneStep(benchmark::State& state) {
    Scene scene;
    ObjectData* data = FlyingAircraft(scene);
    scene.Frame(Time::fixedDeltaTime);
    for (auto _ : state) {
        scene.Step();
        benchmark::DoNotOptimize(data->truegForce);
    }
    GameManager::orvObjects.clear();
    GameManager::weather.Reset();
}
BENCHMARK(BM_AircraftSceneStep);

}  // namespace
}  // namespace propwash
