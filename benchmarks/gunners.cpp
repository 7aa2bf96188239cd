// The cost of the bombers' gunners: a formation of 12 B-25Js, four rows of three flown by
// their computer pilots, with 8 Bf 109s held around it (two on each quarter behind, one off
// each beam, two ahead) 350 to 450 m out, so that every turret has an attacker in its field.
//
//   BM_Gunners/gunners:0   every gunner seat unplugged from its crew member: the turrets rest
//                          and nobody fires; the baseline
//   BM_Gunners/gunners:1   the computer gunners at work: targets, lead, salvos, bullets
//
// Each variant builds a fresh scene with the same seed, warms up for four simulated seconds
// (the first target searches come within two) and then runs a fixed number of frames of one
// physics step each.
//
// Counters: `us_per_aircraft_step` (CPU time of a step over the 20 aircraft in it), `rounds`
// fired by the bombers while measuring, and on the working variant `ratio_to_idle`, its time
// per aircraft-step over the baseline's measured just before in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "crew/CrewMember.h"
#include "crew/GunnerSeat.h"
#include "game/GameManager.h"
#include "game/Spawner.h"
#include "main/BenchScene.h"
#include "main/GameTypes.h"
#include "objects/OrvAircraft.h"
#include "platform/assets/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "platform/time/Time.h"
#include "weapons/Gun.h"
#include "weapons/Turret.h"

namespace propwash {
namespace {

constexpr int kBombers = 12;
constexpr int kAttackers = 8;
constexpr int kAircraft = kBombers + kAttackers;
constexpr float kAltitude = 3000;     ///< m
constexpr float kSpeed = 350 / 3.6f;  ///< m/s
constexpr float kWarmUp = 4;          ///< s of simulated time before measuring
constexpr int kFrames = 500;          ///< frames measured: 10 simulated seconds

/// The attackers' places about the formation's leader: bearing (degrees clockwise from ahead,
/// seen from above), range (m) and height (m) above the leader.
struct Station {
    float bearing, range, height;
};
constexpr Station kStations[kAttackers] = {{150, 400, 30}, {160, 450, -20}, {200, 400, 20}, {210, 450, -30},
                                           {90, 350, 0},   {270, 350, 0},   {10, 450, 10},  {350, 450, -10}};

struct Formation {
    Assets assets{std::string(PROPWASH_SOURCE_DIR) + "/content"};
    std::unique_ptr<BenchScene> bench;
    Scene* scene = nullptr;  ///< the bench's scene; null when the formation could not be set up
    std::vector<OrvAircraft*> bombers;
    std::vector<GameObject*> attackers;

    explicit Formation(bool gunners) {
        Log::SetLevel(LogLevel::Error);
        RegisterGameTypes();
        bench = std::make_unique<BenchScene>(assets, "gunners");
        bench->scene().random().Seed(7);
        GameObject* bomber = assets.Template("aircraft/b25j");
        GameObject* fighter = assets.Template("aircraft/bf109g6");
        if (!bomber || !fighter) {
            bench.reset();
            return;
        }
        scene = &bench->scene();
        for (int i = 0; i < kBombers; ++i) {
            const Vec3 at{40.0f * float(i % 3 - 1), kAltitude - 10.0f * float(i / 3), -30.0f * float(i / 3)};
            GameObject* o = scene->Clone(*bomber, at, Quat::Identity());
            auto* a = o->Get<OrvAircraft>();
            o->SetTag("Ally");
            a->SpawnInitialization(Spawner::Type::InAir);
            o->Get<RigidBody>()->SetVelocity({0, 0, kSpeed});
            GameManager::allyAircrafts.push_back(a);
            bombers.push_back(a);
            if (!gunners)
                for (CrewMember* crew : o->GetAllInChildren<CrewMember>())
                    std::erase_if(crew->seats,
                                  [](const Ref<CrewSeat>& s) { return dynamic_cast<GunnerSeat*>(s.get()); });
        }
        for (int i = 0; i < kAttackers; ++i) {
            GameObject* o = scene->Clone(*fighter, {0, kAltitude, 0}, Quat::Identity());
            auto* a = o->Get<OrvAircraft>();
            o->SetTag("Axis");
            a->card = nullptr;  // held on its station, not flown
            GameManager::axisAircrafts.push_back(a);
            attackers.push_back(o);
        }
        for (int i = 0; i < int(kWarmUp / Time::fixedDeltaTime); ++i) Frame();
    }
    /// The attackers put on their stations about the leader, pointed at it and matched in
    /// speed, then one frame.
    void Frame() {
        const Transform& lead = bombers.front()->transform();
        const Vec3 velocity = bombers.front()->gameObject().Get<RigidBody>()->velocity();
        for (int i = 0; i < kAttackers; ++i) {
            const Station& s = kStations[i];
            const Vec3 away = lead.rotation() * (Quat::AngleAxis(s.bearing, Vec3::Up()) * Vec3::Forward());
            const Vec3 at = lead.position() + away * s.range + Vec3::Up() * s.height;
            attackers[std::size_t(i)]->transform().SetPose(at, Quat::LookRotation(lead.position() - at));
            auto* body = attackers[std::size_t(i)]->Get<RigidBody>();
            body->SetVelocity(velocity);
            body->SetAngularVelocity({});
        }
        bench->Frame(Time::fixedDeltaTime);
    }
    long long RoundsFired() const {
        long long n = 0;
        for (const OrvAircraft* a : bombers)
            for (const Turret* t : a->gameObject().GetAllInChildren<Turret>())
                for (const Ref<Gun>& g : t->guns)
                    if (const Gun* gun = g.get()) n += gun->roundsFired;
        return n;
    }
};

double gIdleMicroseconds = 0;  ///< per aircraft-step, from the baseline variant of this run

void BM_Gunners(benchmark::State& state) {
    const bool gunners = state.range(0) != 0;
    Formation formation(gunners);
    if (!formation.scene) {
        state.SkipWithError("the formation could not be set up");
        return;
    }
    const long long roundsBefore = formation.RoundsFired();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) formation.Frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = double(state.iterations());
    const double perStep = seconds * 1e6 / (frames * kAircraft);
    state.counters["us_per_aircraft_step"] =
        benchmark::Counter(frames * kAircraft / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rounds"] = double(formation.RoundsFired() - roundsBefore);
    if (!gunners) {
        gIdleMicroseconds = perStep;
    } else if (gIdleMicroseconds > 0) {
        state.counters["ratio_to_idle"] = perStep / gIdleMicroseconds;
    }
}
BENCHMARK(BM_Gunners)->ArgName("gunners")->Arg(0)->Arg(1)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace propwash
