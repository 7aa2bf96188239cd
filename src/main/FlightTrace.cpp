#include "main/FlightTrace.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "flight/Airfoil.h"
#include "flight/ControlSurface.h"
#include "flight/Stabilizer.h"
#include "game/GameManager.h"
#include "main/OutputTarget.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "platform/app/FileWrite.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "powerplant/FuelTank.h"
#include "powerplant/PistonEngine.h"
#include "powerplant/Propeller.h"
#include "ui/GunRounds.h"

namespace propwash {
namespace {

using Cell = std::optional<float>;

/// What one row reads from: the aircraft, its flight data and its control surfaces
/// (each may be absent).
struct Sample {
    const OrvAircraft& a;
    const ObjectData* d = nullptr;
    const ControlSurface* elevator = nullptr;
    const ControlSurface* rudder = nullptr;
    const ControlSurface* leftAileron = nullptr;
    const ControlSurface* rightAileron = nullptr;
    const PistonEngine* engine = nullptr;  ///< the first engine
    Cell thrust;                           ///< N, summed over the engines' propellers
    Cell fuel;                             ///< kg in the attached fuel tanks
};

struct Column {
    const char* name;
    Cell (*get)(const Sample&);
};

#define PROPWASH_DATA(field, expr)                                                                 \
    Column {                                                                                       \
        field, [](const Sample& s) -> Cell { return s.d ? Cell(float(s.d->expr)) : std::nullopt; } \
    }
#define PROPWASH_INPUT(field)                                            \
    Column {                                                             \
#field, [](const Sample& s) -> Cell { return float(s.a.field); } \
    }
#define PROPWASH_SURFACE(surface, field)                                                                     \
    Column {                                                                                                 \
#surface "." #field,                                                                                 \
            [](const Sample& s) -> Cell { return s.surface ? Cell(float(s.surface->field)) : std::nullopt; } \
    }

/// Every column after time, name, side, squadron and place, in order.
const Column kColumns[] = {
    {"x", [](const Sample& s) -> Cell { return s.a.transform().position().x; }},
    {"y", [](const Sample& s) -> Cell { return s.a.transform().position().y; }},
    {"z", [](const Sample& s) -> Cell { return s.a.transform().position().z; }},
    PROPWASH_DATA("mass", mass),
    PROPWASH_DATA("GroundSpeed", GroundSpeed()),
    PROPWASH_DATA("TrueAirSpeed", TrueAirSpeed()),
    PROPWASH_DATA("InAirSpeed", InAirSpeed()),
    PROPWASH_DATA("VerticalSpeed", VerticalSpeed()),
    PROPWASH_DATA("acceleration.x", acceleration.x),
    PROPWASH_DATA("acceleration.y", acceleration.y),
    PROPWASH_DATA("acceleration.z", acceleration.z),
    PROPWASH_DATA("angularAcceleration.x", angularAcceleration.x),
    PROPWASH_DATA("angularAcceleration.y", angularAcceleration.y),
    PROPWASH_DATA("angularAcceleration.z", angularAcceleration.z),
    PROPWASH_DATA("truegForce", truegForce),
    PROPWASH_DATA("gForce", gForce),
    PROPWASH_DATA("altitude", altitude),
    PROPWASH_DATA("relativeAltitude", relativeAltitude),
    PROPWASH_DATA("airDensity", airDensity),
    PROPWASH_DATA("seaLevelAirDensity", seaLevelAirDensity),
    PROPWASH_DATA("ambientTemperature", ambientTemperature),
    PROPWASH_DATA("ambientPressure", ambientPressure),
    PROPWASH_DATA("headingDirection", headingDirection),
    PROPWASH_DATA("pitchAngle", pitchAngle),
    PROPWASH_DATA("bankAngle", bankAngle),
    PROPWASH_DATA("angleOfSlip", angleOfSlip),
    PROPWASH_DATA("angleOfAttack", angleOfAttack),
    PROPWASH_DATA("groundEffect", groundEffect),
    PROPWASH_INPUT(pitchInput),
    PROPWASH_INPUT(rollInput),
    PROPWASH_INPUT(yawInput),
    PROPWASH_INPUT(throttle),
    {"rpm", [](const Sample& s) -> Cell { return s.engine ? Cell(s.engine->rps * 30 / kPi) : std::nullopt; }},
    {"thrust", [](const Sample& s) -> Cell { return s.thrust; }},
    {"fuel", [](const Sample& s) -> Cell { return s.fuel; }},
    PROPWASH_INPUT(boost),
    PROPWASH_INPUT(flapsInput),
    PROPWASH_INPUT(mixture),
    PROPWASH_INPUT(brake),
    PROPWASH_INPUT(enginesOn),
    PROPWASH_INPUT(groundYawing),
    PROPWASH_INPUT(primaryFire),
    PROPWASH_INPUT(secondaryFire),
    {"roundsFired", [](const Sample& s) -> Cell { return float(GunRounds::Fired(s.a)); }},
    {"hitsTaken", [](const Sample& s) -> Cell { return float(s.a.hitsTaken); }},
    PROPWASH_SURFACE(elevator, controlState),
    PROPWASH_SURFACE(elevator, controlAngle),
    PROPWASH_SURFACE(rudder, controlState),
    PROPWASH_SURFACE(rudder, controlAngle),
    PROPWASH_SURFACE(leftAileron, controlState),
    PROPWASH_SURFACE(leftAileron, controlAngle),
    PROPWASH_SURFACE(rightAileron, controlState),
    PROPWASH_SURFACE(rightAileron, controlAngle),
};

#undef PROPWASH_DATA
#undef PROPWASH_INPUT
#undef PROPWASH_SURFACE

constexpr const char* kLeadColumns[] = {"time", "name", "side", "squadron", "place"};
constexpr std::size_t kColumnCount = std::size(kLeadColumns) + std::size(kColumns);

/// A text cell: quoted, with its quotes doubled, when it holds a separator, a quote or a
/// line break.
void AppendText(std::string& out, const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

template <typename T>
void AppendNumber(std::string& out, T v) {
    char buf[64];
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9);
    else
        r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

/// The aircraft in the report's order: by squadron, then place in the squadron.
template <typename F>
void ForEachAircraft(const Scene& scene, F&& f) {
    if (!GameManager::gm || &GameManager::gm->scene() != &scene) return;
    for (auto& squadron : GameManager::squadrons)
        for (auto& ref : squadron)
            if (OrvAircraft* a = ref.get()) f(*a);
}

const ControlSurface* SurfaceOf(const Ref<Stabilizer>& stabilizer) {
    const Stabilizer* s = stabilizer.get();
    return s ? s->controlSurface.get() : nullptr;
}

}  // namespace

FlightTrace::FlightTrace(std::string path, int64_t every)
    : path_(std::move(path)), every_(std::max<int64_t>(1, every)) {
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        if (i) text_ += ',';
        text_ += i < std::size(kLeadColumns) ? kLeadColumns[i] : kColumns[i - std::size(kLeadColumns)].name;
    }
    text_ += '\n';
}

std::vector<std::string> FlightTrace::Columns() {
    std::vector<std::string> names(std::begin(kLeadColumns), std::end(kLeadColumns));
    for (const Column& c : kColumns) names.emplace_back(c.name);
    return names;
}

bool FlightTrace::Begin(const Scene& scene, int64_t steps, std::string& error) {
    // The same refusals as the final write, found before any time is spent flying.
    if (!CheckOutputTarget(path_, "trace", error)) return false;
    // Each cell takes at most bytesPerColumn, or the longest name or side with its quotes.
    std::size_t aircraft = 0, cell = bytesPerColumn;
    ForEachAircraft(scene, [&](const OrvAircraft& a) {
        ++aircraft;
        cell = std::max({cell, 2 * a.gameObject().name().size() + 3, 2 * a.gameObject().tag().size() + 3});
    });
    const double rows = double(aircraft) * double(std::max<int64_t>(0, steps) / every_);
    const double bytes = double(text_.size()) + rows * double(kColumnCount) * double(cell);
    if (bytes > double(maxBytes)) {
        error = Cat("--trace: ", path_, ": the trace would take up to ", std::llround(bytes / double(1 << 20)),
                    " MiB (", aircraft, " aircraft, a row every ", every_, " of ", steps,
                    " steps); expected at most 256 MiB: trace less often (--trace-every) or fly less time");
        return false;
    }
    return true;
}

void FlightTrace::AfterFrame(const Scene& scene) {
    const int64_t step = scene.time().stepCount;
    const bool passed = step / every_ > lastStep_ / every_;
    lastStep_ = step;
    if (!passed) return;
    // The nominal time of the step, so that rows read 0.1, 0.2, ... rather than the float
    // sum of the steps (0.0999999978).
    const double time = double(step) * 0.02;
    ForEachAircraft(scene, [&](const OrvAircraft& a) {
        if (a.destroyed) return;
        Sample s{a};
        s.d = a.gameObject().Get<ObjectData>();
        s.elevator = SurfaceOf(a.hStab);
        s.rudder = SurfaceOf(a.vStab);
        for (const Airfoil* wing : a.gameObject().GetAllInChildren<Airfoil>()) {
            if (wing->parent) continue;
            (wing->left < 0 ? s.leftAileron : s.rightAileron) = wing->controlSurface.get();
        }
        if (!a.engines.empty()) s.engine = a.engines.front().get();
        for (const Ref<PistonEngine>& engine : a.engines)
            if (const PistonEngine* e = engine.get()) {
                const Propeller* p = e->prop.get();
                s.thrust = s.thrust.value_or(0) + (p ? p->thrust : 0);
            }
        for (const Ref<FuelTank>& ref : a.fuelTanks)
            if (const FuelTank* tank = ref.get())
                s.fuel = s.fuel.value_or(0) + (tank->ripped ? 0 : tank->currentAmount);
        AppendNumber(text_, time);
        text_ += ',';
        AppendText(text_, a.gameObject().name());
        text_ += ',';
        AppendText(text_, a.gameObject().tag());
        text_ += ',';
        AppendNumber(text_, a.squadronId);
        text_ += ',';
        AppendNumber(text_, a.placeInSquad);
        for (const Column& c : kColumns) {
            text_ += ',';
            if (Cell v = c.get(s)) AppendNumber(text_, *v);
        }
        text_ += '\n';
    });
}

bool FlightTrace::Write(std::string& error) const {
    if (WriteFileAtomically(path_, text_, error)) return true;
    error = Cat(path_, ": the trace cannot be written (", error, ")");
    return false;
}

}  // namespace propwash
