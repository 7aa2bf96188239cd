// A 200-aircraft battle on the channel map, headless as `propwash run` flies it: 100
// Mustangs in 25 four-ships against 100 109s in 25 four-ships, released 2 km apart at
// 3,000 to 5,000 m and flying at each other, on one thread.
//
//   BM_Battle/pilots:0   every pilot seat unplugged from its crew member, so nobody works
//                        the controls and they stay as the air start left them: the
//                        baseline the pilots' cost is read against
//   BM_Battle/pilots:1   each frame as the game runs it: every pilot seat works its
//                        aircraft's controls
//
// In both, every fourth aircraft holds its fixed guns' triggers from the start, so that
// bullets are in the air as in a fight; where the computer fires on its own, it fires too.
// Each variant builds a fresh battle with the same seed, warms up for four simulated seconds
// and then runs a fixed number of frames of one physics step each, so both measure the same
// stretch of the fight.
//
// Counters: `sim_s_per_wall_s` (simulated seconds per wall second), `us_per_aircraft_step`
// (CPU time of a step over the aircraft in it), `aircraft` (still flying at the end),
// `rounds` (fired while measuring) and on the piloted variant `ratio_to_unpiloted`, its time
// per aircraft-step over the baseline's measured just before in the same run. The pilots
// fire only when their aim bears, so the piloted battle fires fewer rounds than the one
// whose triggers stay held: the ratio is the pilots' cost net of the bullets they save.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "crew/CrewMember.h"
#include "crew/PilotSeat.h"
#include "game/GameManager.h"
#include "main/BenchScene.h"
#include "main/GameTypes.h"
#include "objects/OrvAircraft.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/settings/Settings.h"
#include "platform/time/Time.h"
#include "weapons/Gun.h"

namespace propwash {
namespace {

constexpr int kSquadronsPerSide = 25;
constexpr int kPerSquadron = 4;
constexpr int kAircraft = 2 * kSquadronsPerSide * kPerSquadron;
constexpr float kWarmUp = 4;     ///< s of simulated time before measuring
constexpr int kFrames = 500;     ///< frames measured: 10 simulated seconds, through the merge
constexpr int kFiringShare = 4;  ///< every fourth aircraft holds its triggers

/// The mission keys, written as the mission creator writes them: squadron k of a side in
/// a 5 by 5 block of four-ships, 600 m apart across the line of flight and 500 m apart in
/// height, the 109s' block shifted 300 m across so that the lines pass between each
/// other. The Mustangs fly east (heading 270: headings grow counter-clockwise from +z),
/// the 109s west.
void WriteBattleMission(Settings& settings) {
    settings.SetInt("War", 1);
    settings.SetInt("Winter", 0);
    settings.SetFloat("Hour", 12);
    settings.SetInt("SquadronsAmount", 2 * kSquadronsPerSide);
    for (int s = 0; s < 2 * kSquadronsPerSide; ++s) {
        const bool axis = s >= kSquadronsPerSide;
        const int k = s % kSquadronsPerSide;
        const std::string key = "Squadron" + std::to_string(s);
        settings.SetInt(key + "Team", axis ? 1 : 0);
        settings.SetInt(key + "Aircraft", axis ? 1 : 0);  // the list's P-51D and Bf 109 G-6
        settings.SetInt(key + "Amount", kPerSquadron);
        settings.SetInt(key + "Player", 0);
        settings.SetInt(key + "Airfield", -1);
        settings.SetFloat(key + "PosX", axis ? 1000.0f : -1000.0f);
        settings.SetFloat(key + "PosY", 3000.0f + 500.0f * float(k / 5));
        settings.SetFloat(key + "PosZ", -1200.0f + 600.0f * float(k % 5) + (axis ? 300.0f : 0.0f));
        settings.SetFloat(key + "Heading", axis ? 90.0f : 270.0f);
    }
}

struct Battle {
    Assets assets{std::string(PROPWASH_SOURCE_DIR) + "/content"};
    std::unique_ptr<BenchScene> bench;
    Scene* scene = nullptr;  ///< the bench's scene; null when the battle could not be set up

    explicit Battle(bool pilots) {
        Log::SetLevel(LogLevel::Error);
        RegisterGameTypes();
        const std::string name = "channel";
        bench = std::make_unique<BenchScene>(assets, name);
        bench->render().SetDrawCounting(false);  // as `propwash run` renders
        bench->render().SetOverlaysSeen(false);
        WriteBattleMission(bench->settings());
        bench->scene().random().Seed(7);
        if (!assets.LoadScene(bench->scene(), name) || GameManager::missionErrors > 0 || Flying() != kAircraft) {
            bench.reset();
            return;
        }
        scene = &bench->scene();
        if (!pilots)
            for (CrewMember* crew : Crew())
                if (!crew->seats.empty() && dynamic_cast<PilotSeat*>(crew->seats[0].get())) crew->seats.clear();
        for (int i = 0; i < int(kWarmUp / Time::fixedDeltaTime); ++i) Frame();
    }
    std::vector<CrewMember*> Crew() const {
        std::vector<CrewMember*> out;
        for (const auto* side : {&GameManager::allyAircrafts, &GameManager::axisAircrafts})
            for (const Ref<OrvAircraft>& a : *side)
                if (OrvAircraft* aircraft = a.get())
                    for (CrewMember* c : aircraft->gameObject().GetAllInChildren<CrewMember>()) out.push_back(c);
        return out;
    }
    void Frame() {
        int n = 0;
        for (const auto* side : {&GameManager::allyAircrafts, &GameManager::axisAircrafts})
            for (const Ref<OrvAircraft>& a : *side)
                if (OrvAircraft* aircraft = a.get(); aircraft && n++ % kFiringShare == 0 && !aircraft->destroyed)
                    for (const auto& g : aircraft->primaries)
                        if (Gun* gun = g.get()) gun->Trigger(true);
        bench->Frame(Time::fixedDeltaTime);
    }
    long long RoundsFired() const {
        long long n = 0;
        for (const auto* side : {&GameManager::allyAircrafts, &GameManager::axisAircrafts})
            for (const Ref<OrvAircraft>& a : *side)
                if (const OrvAircraft* aircraft = a.get())
                    for (const auto& g : aircraft->primaries)
                        if (const Gun* gun = g.get()) n += gun->roundsFired;
        return n;
    }
    int Flying() const {
        int n = 0;
        for (const auto* side : {&GameManager::allyAircrafts, &GameManager::axisAircrafts})
            for (const Ref<OrvAircraft>& a : *side)
                if (const OrvAircraft* aircraft = a.get(); aircraft && !aircraft->destroyed) ++n;
        return n;
    }
};

double gUnpilotedMicroseconds = 0;  ///< per aircraft-step, from the baseline variant of this run

void BM_Battle(benchmark::State& state) {
    Battle battle(state.range(0) != 0);
    if (!battle.scene) {
        state.SkipWithError("the battle could not be set up");
        return;
    }
    const bool pilots = state.range(0) != 0;
    const long long roundsBefore = battle.RoundsFired();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) battle.Frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = double(state.iterations());
    const double perStep = seconds * 1e6 / (frames * kAircraft);
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(frames * Time::fixedDeltaTime, benchmark::Counter::kIsRate);
    state.counters["us_per_aircraft_step"] =
        benchmark::Counter(frames * kAircraft / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["aircraft"] = battle.Flying();
    state.counters["rounds"] = double(battle.RoundsFired() - roundsBefore);
    if (!pilots) {
        gUnpilotedMicroseconds = perStep;
    } else if (gUnpilotedMicroseconds > 0) {
        state.counters["ratio_to_unpiloted"] = perStep / gUnpilotedMicroseconds;
    }
}
BENCHMARK(BM_Battle)->ArgName("pilots")->Arg(0)->Arg(1)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace propwash
