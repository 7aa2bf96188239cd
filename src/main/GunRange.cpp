#include "main/GunRange.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "game/AircraftCard.h"
#include "main/BenchScene.h"
#include "main/FlightTest.h"
#include "main/OutputTarget.h"
#include "main/SceneFrame.h"
#include "objects/OrvAircraft.h"
#include "platform/app/App.h"
#include "platform/app/FileWrite.h"
#include "platform/assets/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/physics/RigidBody.h"
#include "weapons/AmmunitionPreset.h"
#include "weapons/Ballistics.h"
#include "weapons/Gun.h"
#include "weapons/GunPreset.h"

namespace propwash {
namespace {

/// m above the sea the mount holds the aircraft at: sea level, clear of the water.
constexpr float mountHeight = 5;

std::string GunName(const GunPreset& preset) {
    if (!preset.Name.empty()) return preset.Name;
    const std::string& path = preset.assetPath();
    return path.substr(path.find_last_of('/') + 1);
}

std::string CardName(const AircraftCard& card) {
    const std::string& path = card.assetPath();
    return path.substr(path.find_last_of('/') + 1);
}

/// The range: an empty scene at sea level with the aircraft held still on its mount.
class Range {
public:
    Range(Assets& assets, const AircraftCard& card) : bench_(assets, "gunrange") {
        Scene& scene = bench_.scene();
        if (GameObject* t = card.aircraft.get()) object = scene.Clone(*t, {0, mountHeight, 0}, Quat::Identity());
        OrvAircraft* aircraft = object ? object->Get<OrvAircraft>() : nullptr;
        if (aircraft) aircraft->SpawnInitialization(Spawner::Type::Parked);
        if (RigidBody* body = object ? object->Get<RigidBody>() : nullptr) {
            body->isKinematic = true;
            body->SetVelocity({});
        }
    }

    void Frame(float dt) { RunSceneFrame(bench_.scene(), bench_.input(), dt, {}); }

    GameObject* object = nullptr;

private:
    BenchScene bench_;
};

}  // namespace

std::vector<RangeRow> RangeTable(const AmmunitionPreset& ammo, float step, float last) {
    std::vector<RangeRow> rows;
    const float w = ammo.defaultMuzzleVel;
    const float k = ammo.DragConstant();
    if (!(w > 0) || !(step > 0)) return rows;
    for (float r = step; r <= last + 0.5f * step; r += step) {
        // Along the bore the round slows as w / (1 + k·w·t), so it has gone r metres at
        // t = (e^(k·r) − 1) / (k·w); the fall under gravity is independent of it.
        const double t = k > 0 ? std::expm1(double(k) * r) / (double(k) * w) : double(r) / w;
        const Vec3 v = Ballistics::BallisticVelocity({0, 0, w}, float(t), k);
        RangeRow row;
        row.rangeM = r;
        row.timeS = float(t);
        row.dropM = float(0.5 * -Ballistics::kGravity.y * t * t);
        row.speedMs = v.Length();
        row.energyJ = Ballistics::KineticEnergy(ammo.mass, row.speedMs);
        rows.push_back(row);
    }
    return rows;
}

std::vector<GunRangeResult> FireGunRange(Assets& assets, const AircraftCard& card) {
    Range range(assets, card);
    std::vector<GunRangeResult> results;
    if (!range.object) return results;

    std::vector<Gun*> guns = range.object->GetAllInChildren<Gun>();
    std::map<const GunPreset*, size_t> byPreset;
    std::vector<size_t> slot(guns.size());
    for (size_t i = 0; i < guns.size(); ++i) {
        const GunPreset* preset = guns[i]->gunPreset;
        auto [it, fresh] = byPreset.try_emplace(preset, results.size());
        if (fresh) {
            GunRangeResult r;
            r.name = preset ? GunName(*preset) : guns[i]->gameObject().name();
            if (preset) r.rpmNominal = preset->FireRate;
            if (const AmmunitionPreset* ammo = preset ? preset->ammunition : nullptr) {
                r.ammunition = ammo->assetPath();
                r.muzzleVelocityMs = ammo->defaultMuzzleVel;
                r.table = RangeTable(*ammo);
            }
            results.push_back(std::move(r));
        }
        slot[i] = it->second;
        ++results[it->second].count;
    }

    // Each gun fires on its own timer, so all fire together; the armourer keeps every
    // clip from running dry, as a range's belt feed would.
    const float dt = 1.0f / float(App::defaultFrameRate);
    const int frames = int(std::lround(gunRangeSeconds / dt));
    std::vector<int32_t> start(guns.size());
    for (size_t i = 0; i < guns.size(); ++i) start[i] = guns[i]->roundsFired;
    for (int f = 0; f < frames; ++f) {
        for (Gun* g : guns) {
            if (g->ammo < 2) g->ammo = g->clipAmmo;
            g->reloadCounter = 0;
            g->Trigger(true);
        }
        range.Frame(dt);
    }
    for (size_t i = 0; i < guns.size(); ++i) results[slot[i]].rpmMeasured += float(guns[i]->roundsFired - start[i]);
    for (GunRangeResult& r : results)
        r.rpmMeasured = r.count > 0 ? float(r.rpmMeasured / r.count * 60 / gunRangeSeconds) : 0;
    return results;
}

Json GunRangeReportJson(const std::string& aircraft, const std::vector<GunRangeResult>& guns) {
    Json list = Json::array();
    for (const GunRangeResult& g : guns) {
        Json table = Json::array();
        for (const RangeRow& r : g.table)
            table.push_back({{"range_m", r.rangeM},
                             {"time_s", r.timeS},
                             {"drop_m", r.dropM},
                             {"speed_ms", r.speedMs},
                             {"energy_j", r.energyJ}});
        list.push_back({{"name", g.name},
                        {"count", g.count},
                        {"ammunition", g.ammunition},
                        {"rpm_nominal", g.rpmNominal},
                        {"rpm_measured", g.rpmMeasured},
                        {"muzzle_velocity_ms", g.muzzleVelocityMs},
                        {"table", table}});
    }
    return {{"aircraft", aircraft}, {"guns", list}};
}

std::string GunRangeTable(const std::string& title, const std::vector<GunRangeResult>& guns) {
    std::string out = Cat(title, ": gun range, sea level, fixed mount, ", gunRangeSeconds, " s at ",
                          App::defaultFrameRate, " frames a second\n");
    char line[160];
    for (const GunRangeResult& g : guns) {
        std::snprintf(line, sizeof line, "\n%s x%d, %s\n  rate %.0f rpm nominal, %.0f measured; muzzle %.0f m/s\n",
                      g.name.c_str(), g.count, g.ammunition.empty() ? "no ammunition" : g.ammunition.c_str(),
                      g.rpmNominal, g.rpmMeasured, g.muzzleVelocityMs);
        out += line;
        out += "  range m   time s   drop m   speed m/s   energy J\n";
        for (const RangeRow& r : g.table) {
            std::snprintf(line, sizeof line, "  %7.0f  %7.3f  %7.2f  %10.0f  %9.0f\n", r.rangeM, r.timeS, r.dropM,
                          r.speedMs, r.energyJ);
            out += line;
        }
    }
    return out;
}

int RunGunRange(const GunRangeOptions& options, Assets& assets) {
    const AircraftCard* card = FindFlightTestCard(assets, options.aircraft);
    if (!card) {
        std::fprintf(stderr, "propwash gunrange: unknown aircraft \"%s\"; known:", options.aircraft.c_str());
        for (const std::string& n : FlightTestAircraftNames(assets)) std::fprintf(stderr, " %s", n.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    if (std::string error; !options.reportPath.empty() && !CheckOutputTarget(options.reportPath, "report", error)) {
        Log::Error(error);
        return 1;
    }
    if (!card->aircraft) {
        Log::Error(Cat(card->assetPath(), ": the card names no aircraft template"));
        return 1;
    }
    const std::vector<GunRangeResult> guns = FireGunRange(assets, *card);
    std::fputs(GunRangeTable(card->completeName, guns).c_str(), stdout);
    int code = 0;
    if (!options.reportPath.empty()) {
        const std::string text = GunRangeReportJson(CardName(*card), guns).dump(2) + "\n";
        if (std::string error; !WriteFileAtomically(options.reportPath, text, error)) {
            Log::Error(Cat(options.reportPath, ": the report cannot be written (", error, ")"));
            code = 1;
        }
    }
    bool anyFired = false;
    for (const GunRangeResult& g : guns) anyFired = anyFired || g.rpmMeasured > 0;
    if (!anyFired) {
        Log::Error(Cat(CardName(*card), ": no gun fired", guns.empty() ? " (the type carries none)" : ""));
        code = 1;
    }
    return code;
}

}  // namespace propwash
