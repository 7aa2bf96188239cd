// Per-step cost of complete aircraft in flight: every wing strip, tail surface, control
// surface, drag surface and part of a template (the P-51D fighter and the B-25J bomber),
// in whole frames of one fixed step, against the baseline of one bare rigid body's frame
// measured in the same run.
//
//   BM_BareBodyFrame               a scene of one body with one collider, touching nothing
//   BM_AircraftFrame/<type>/1      one aircraft in flight
//   BM_AircraftFrame/<type>/32     32 aircraft in one world, far enough apart not to meet
//
// Each aircraft benchmark reports `perAircraftStep` (s, the frame's time divided by the
// aircraft count), `bareBodyStep` (s, a bare body's frame timed right after it in the same
// process) and `vsBareBody`, their ratio.
// The goals: under 10 µs per aircraft-step and under 15 times a bare body's step.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "main/GameTypes.h"
#include "platform/assets/Assets.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/settings/Settings.h"
#include "platform/time/Time.h"

namespace propwash {
namespace {

constexpr float kAltitude = 3000;  // m, far from any ground
constexpr float kSpeed = 100;      // m/s, about the bomber's cruise
constexpr float kSpacing = 60;     // m between aircraft: their 16 m bubbles never overlap
constexpr int kResetEvery = 100;   // steps: 2 s of flight before the aircraft are put back

using Clock = std::chrono::steady_clock;

/// A scene of one body with one box collider in level flight, nothing near it.
struct BareBody {
    BareBody() {
        GameObject* o = scene.Create("Body");
        o->transform().SetPosition({0, kAltitude, 0});
        o->Add<BoxCollider>()->size = {20, 2, 16};
        body = o->Add<RigidBody>();
        body->mass = 15000;
        body->sleepThreshold = 0;
        body->SetVelocity({0, 0, kSpeed});
        scene.Frame(Time::fixedDeltaTime);
    }
    void Frame() {
        if (++frames % kResetEvery == 0) {
            body->transform().SetPose({0, kAltitude, 0}, Quat::Identity());
            body->SetVelocity({0, 0, kSpeed});
        }
        scene.Frame(Time::fixedDeltaTime);
        benchmark::DoNotOptimize(body->velocity());
    }
    /// s per frame, over `count` frames timed here.
    double Measure(int count) {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) Frame();
        return std::chrono::duration<double>(Clock::now() - start).count() / count;
    }

    Scene scene;
    RigidBody* body = nullptr;
    int frames = 0;
};

void BM_BareBodyFrame(benchmark::State& state) {
    BareBody bare;
    for (auto _ : state) bare.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareBodyFrame);

struct Flying {
    GameObject* object;
    RigidBody* body;
    Vec3 start;
};

/// `count` aircraft of a template released level at kSpeed, side by side at kAltitude.
std::vector<Flying> Release(Scene& scene, Assets& assets, const char* templatePath, int count) {
    std::vector<Flying> fleet;
    GameObject* t = assets.Template(templatePath);
    if (!t) return fleet;
    for (int i = 0; i < count; ++i) {
        const Vec3 at{kSpacing * float(i - count / 2), kAltitude, 0};
        GameObject* o = scene.Clone(*t, at, Quat::Identity());
        RigidBody* body = o ? o->Get<RigidBody>() : nullptr;
        if (!body) continue;
        body->sleepThreshold = 0;
        body->SetVelocity({0, 0, kSpeed});
        fleet.push_back({o, body, at});
    }
    return fleet;
}

void Reset(std::vector<Flying>& fleet) {
    for (Flying& f : fleet) {
        f.body->transform().SetPose(f.start, Quat::Identity());
        f.body->SetVelocity({0, 0, kSpeed});
        f.body->SetAngularVelocity({});
    }
}

void BM_AircraftFrame(benchmark::State& state, const char* templatePath) {
    RegisterGameTypes();
    const int count = int(state.range(0));
    Assets assets(std::string(PROPWASH_SOURCE_DIR) + "/content");
    Settings settings;
    SceneServices services;
    services.assets = &assets;
    services.settings = &settings;
    GameManager::orvObjects.clear();
    {
        Scene scene(services, "bench");
        std::vector<Flying> fleet = Release(scene, assets, templatePath, count);
        if (int(fleet.size()) != count) {
            state.SkipWithError("the aircraft template did not load");
            return;
        }
        scene.Frame(Time::fixedDeltaTime);  // creation and starts out of the timing
        int n = 0;
        const auto start = Clock::now();
        for (auto _ : state) {
            if (++n % kResetEvery == 0) Reset(fleet);
            scene.Frame(Time::fixedDeltaTime);
            benchmark::DoNotOptimize(fleet.front().body->velocity());
        }
        const double perAircraft = std::chrono::duration<double>(Clock::now() - start).count() /
                                   (double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * count);
        // The baseline in the same process, just after: a bare body's frame.
        BareBody bare;
        bare.Measure(2000);
        const double bareFrame = bare.Measure(20000);
        state.SetItemsProcessed(state.iterations() * count);
        state.counters["perAircraftStep"] = perAircraft;
        state.counters["bareBodyStep"] = bareFrame;
        state.counters["vsBareBody"] = bareFrame > 0 ? perAircraft / bareFrame : 0;
    }
    GameManager::orvObjects.clear();
}
BENCHMARK_CAPTURE(BM_AircraftFrame, p51d, "aircraft/p51d")->Arg(1)->Arg(32);
BENCHMARK_CAPTURE(BM_AircraftFrame, b25j, "aircraft/b25j")->Arg(1)->Arg(32);

}  // namespace
}  // namespace propwash
