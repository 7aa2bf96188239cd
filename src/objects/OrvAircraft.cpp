#include "objects/OrvAircraft.h"

#include <algorithm>
#include <cmath>

#include "crew/BombardierSeat.h"
#include "crew/CrewMember.h"
#include "flight/Stabilizer.h"
#include "game/AircraftCard.h"
#include "game/GameManager.h"
#include "objects/ObjectData.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "powerplant/FuelTank.h"
#include "powerplant/HydraulicSystem.h"
#include "powerplant/PistonEngine.h"
#include "weapons/Gun.h"
#include "weapons/HardPoint.h"

namespace propwash {
namespace {

/// Unit direction turned from `from` towards `to` by at most `maxRadians`; `to` itself
/// (made unit) when it is within reach. Opposite directions turn about any perpendicular.
Vec3 RotateTowards(Vec3 from, Vec3 to, float maxRadians) {
    const Vec3 a = from.Normalized();
    const Vec3 b = to.Normalized();
    if (a == Vec3{} || b == Vec3{}) return a;
    const float angle = std::acos(std::clamp(Dot(a, b), -1.0f, 1.0f));
    if (angle <= maxRadians) return b;
    Vec3 axis = Cross(a, b);
    if (axis.SqrLength() < 1e-12f) {
        axis = Cross(a, Vec3::Up());
        if (axis.SqrLength() < 1e-12f) axis = Cross(a, Vec3::Right());
    }
    return (Quat::AngleAxis(maxRadians / kDegToRad, axis) * a).Normalized();
}

}  // namespace

void OrvAircraft::Reflect(Fields& f) {
    OrvComplex::Reflect(f);
    f("card", card)("engines", engines)("gear", gear)("cannopy", cannopy)("flaps", flaps)("airBrakes", airBrakes)(
        "bombBay", bombBay)("bombSight", bombSight)("bombardierPath", bombardierPath)("fuelTanks", fuelTanks)(
        "primaries", primaries)("secondaries", secondaries)("hardPoints", hardPoints)("hStab", hStab)("vStab", vStab);
    f("emptyCOI", emptyCOI).Range(0, 1e4)("emptyCOG", emptyCOG).Range(-1e4, 1e4)("wingSpan", wingSpan).Range(0, 1e3);
    f("maxG", maxG).Range(0, 1e3)("maxSpeed", maxSpeed).Range(0, 1e4)("viewPoint", viewPoint).Range(-1e4, 1e4);
    f("cruiseSpeed", cruiseSpeed)
        .Range(0, 1e4)("convergeance", convergeance)
        .Range(0, 1e5)("bankTurnAngle", bankTurnAngle)("optiAlpha", optiAlpha)("bankAngleOffset", bankAngleOffset)(
            "pidPitch", pidPitch)("pidRoll", pidRoll)("hasPilot", hasPilot)("squadronId", squadronId)(
            "placeInSquad", placeInSquad)("pitchInput", pitchInput)("rollInput", rollInput)("yawInput", yawInput)(
            "pitchTrim", pitchTrim)
        .Range(-1, 1)("groundYawing", groundYawing)("throttle", throttle)("boost", boost)("flapsInput", flapsInput)(
            "mixture", mixture)("brake", brake)("enginesOn", enginesOn)("primaryFire", primaryFire)(
            "secondaryFire", secondaryFire)("gunnersFire", gunnersFire);
}

void OrvAircraft::OnCreate() {
    OrvComplex::OnCreate();
    // A war-only aircraft outside war mode is on its way out: nothing more to set up.
    if (gameObject().destroying()) return;

    ObjectData* d = data.get();
    if (RigidBody* body = d ? d->rb.get() : nullptr) {
        body->SetCenterOfMass(emptyCOG);
        body->SetInertiaTensor(emptyCOI * d->mass);
    }

    const GameObject& self = gameObject();
    engines.clear();
    for (PistonEngine* e : self.GetAllInChildren<PistonEngine>()) engines.push_back(e);
    primaries.clear();
    for (PrimaryGun* g : self.GetAllInChildren<PrimaryGun>()) primaries.push_back(g);
    secondaries.clear();
    for (SecondaryGun* g : self.GetAllInChildren<SecondaryGun>()) secondaries.push_back(g);
    for (Stabilizer* s : self.GetAllInChildren<Stabilizer>()) (s->rudder ? vStab : hStab) = s;
}

void OrvAircraft::OnFrame() {
    const HydraulicSystem* f = flaps.get();
    flapsInput = f ? f->state : 0.0f;
}

void OrvAircraft::OnCollision(const Collision& collision) {
    if (collision.phase != ContactPhase::Enter || !collision.collider) return;
    OrvAircraft* other = collision.other ? collision.other->GetInParents<OrvAircraft>() : nullptr;
    if (other == this) other = nullptr;
    if (other) lastAttacker = other;
    if (!(collision.impulse.Length() > ripImpulse)) return;
    GameObject* hit = &collision.collider->gameObject();
    if (hit->name().find("Skin") != std::string::npos && hit->parentObject()) hit = hit->parentObject();
    if (Airframe* airframe = hit->Get<Airframe>()) {
        NoteDamage(other ? DamageCause::Collision : DamageCause::Terrain, other);
        airframe->Rip();
    }
}

void OrvAircraft::SetDestroyed(DamageCause cause) {
    if (cause != DamageCause::None) lastDamageCause = cause;
    destroyed = true;
    GameManager::battleLog.Record(*this, scene().time().time);
}

void OrvAircraft::SpawnInitialization(Spawner::Type type) {
    throttle = 0;
    pitchTrim = 0;
    enginesOn = true;
    bool lowered = true;
    switch (type) {
        case Spawner::Type::Parked:
            enginesOn = false;
            break;
        case Spawner::Type::Landed:
            break;
        case Spawner::Type::InAir:
            throttle = 1;
            lowered = false;
            break;
    }
    if (HydraulicSystem* g = gear.get()) g->SetInstant(lowered);
    SetEngines(enginesOn, true);
    for (const Ref<HardPoint>& h : hardPoints)
        if (HardPoint* p = h.get()) p->LoadGroup();
}

void OrvAircraft::SetControls(Vec3 wishes) {
    if (!hasPilot) return;
    const float s = PilotStamina();
    pitchInput = s * std::clamp(wishes.x, -1.0f, 1.0f);
    rollInput = std::sqrt(std::max(s, 0.0f)) * std::clamp(wishes.y, -1.0f, 1.0f);
    yawInput = std::clamp(wishes.z, -1.0f, 1.0f);
}

void OrvAircraft::SetEngines(bool on, bool instant) {
    if (!hasPilot) return;
    enginesOn = on;
    for (const Ref<PistonEngine>& ref : engines) {
        if (PistonEngine* e = ref.get()) {
            e->throttle = throttle;
            e->Set(on, instant);
        }
    }
}

void OrvAircraft::SetEngines() {
    if (hasPilot) SetEngines(!enginesOn, false);
}

void OrvAircraft::SetFlapsOffset(int32_t offset) {
    if (HydraulicSystem* f = flaps.get(); f && hasPilot) f->Set(offset);
}

void OrvAircraft::SetGear() {
    HydraulicSystem* g = gear.get();
    const ObjectData* d = data.get();
    if (g && hasPilot && d && d->relativeAltitude > gearMinAltitude) g->Set();
}

void OrvAircraft::SetAirBrakes() {
    if (HydraulicSystem* s = airBrakes.get(); s && hasPilot) s->Set();
}

void OrvAircraft::SetBombBay() {
    if (HydraulicSystem* s = bombBay.get(); s && hasPilot) s->Set();
}

void OrvAircraft::SetCannopy() {
    if (HydraulicSystem* s = cannopy.get(); s && hasPilot) s->Set();
}

void OrvAircraft::SetPrimaries(bool fire) {
    if (!hasPilot) return;
    primaryFire = fire;
    for (const Ref<Gun>& ref : primaries)
        if (Gun* g = ref.get()) g->Trigger(fire);
}

void OrvAircraft::SetSecondaries(bool fire) {
    if (!hasPilot) return;
    secondaryFire = fire;
    for (const Ref<Gun>& ref : secondaries)
        if (Gun* g = ref.get()) g->Trigger(fire);
}

void OrvAircraft::ToggleGunners() { gunnersFire = !gunnersFire; }

void OrvAircraft::PointGuns(Vec3 target) {
    for (const std::vector<Ref<Gun>>* list : {&primaries, &secondaries}) {
        for (const Ref<Gun>& ref : *list) {
            Gun* g = ref.get();
            if (!g) continue;
            Transform& t = g->transform();
            t.SetLocalRotation(Quat::Identity());
            const Quat mounted = t.rotation();
            const Vec3 forward = mounted * Vec3::Forward();
            const Vec3 aimed = RotateTowards(forward, target - t.position(), maxGunTurn * kDegToRad);
            t.SetRotation((Quat::FromToRotation(forward, aimed) * mounted).Normalized());
        }
    }
}

void OrvAircraft::PointGuns() {
    const Transform& t = transform();
    PointGuns(t.position() + t.forward() * gunAimDistance);
}

void OrvAircraft::Reload() {
    if (!hasPilot) return;
    for (const std::vector<Ref<Gun>>* list : {&primaries, &secondaries})
        for (const Ref<Gun>& ref : *list)
            if (Gun* g = ref.get()) g->Reload();
}

void OrvAircraft::DropBomb() {
    if (hardPoints.empty()) return;
    HardPoint* first = hardPoints.front().get();
    if (!first) return;
    if (HardPoint* best = first->BestHardPoint()) best->Drop();
}

float OrvAircraft::PilotStamina() const {
    const CrewMember* pilot = crew.empty() ? nullptr : crew.front().get();
    return pilot ? pilot->stamina : 1.0f;
}

}  // namespace propwash
