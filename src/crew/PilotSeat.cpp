#include "crew/PilotSeat.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "crew/AI.h"
#include "crew/AircraftControl.h"
#include "flight/math/Mathv.h"
#include "game/AircraftCard.h"
#include "game/Autopilot.h"
#include "game/Formation.h"
#include "game/GameManager.h"
#include "game/MapTool.h"
#include "game/PlayerCamera.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/RigidBody.h"
#include "platform/time/Time.h"
#include "weapons/Ballistics.h"
#include "weapons/Gun.h"

namespace propwash {
namespace {

float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : std::clamp((v - a) / (b - a), 0.0f, 1.0f); }

/// m above sea level of the terrain under `p`; sea level without a map.
float TerrainHeight(Vec3 p) {
    const MapTool* map = GameManager::map.get();
    return map ? map->HeightAtPoint(p) : 0.0f;
}

/// `p` raised to at least `margin` m above the terrain under it.
Vec3 AboveTerrain(Vec3 p, float margin) {
    p.y = std::max(p.y, TerrainHeight(p) + margin);
    return p;
}

Vec3 VelocityOf(const OrvObject& o) {
    const ObjectData* d = o.data.get();
    const RigidBody* rb = d ? d->rb.get() : nullptr;
    return rb ? rb->velocity() : Vec3{};
}

float GroundSpeedOf(const OrvObject& o) {
    const ObjectData* d = o.data.get();
    return d ? d->GroundSpeed() : 0.0f;
}

Vec3 Horizontal(Vec3 v) { return Vec3{v.x, 0, v.z}; }

bool Alive(const OrvAircraft* a) { return a && !a->destroyed; }

/// The squadron `id` of the game manager, or nullptr when there is none by that number.
const std::vector<Ref<OrvAircraft>>* Squadron(int id) {
    const auto& all = GameManager::squadrons;
    return id >= 0 && std::size_t(id) < all.size() ? &all[std::size_t(id)] : nullptr;
}

/// The throttle that closes a fore-aft error `f` (-1..1, positive behind) on an aircraft
/// at `reference` throttle: reference · (1 + gain · f / v)^power, v the own ground speed
/// held at no less than minThrottleSpeed so that a slow or standing aircraft gets a finite
/// answer; the lever's range is 0..1.
float ChaseThrottle(float reference, float gain, float f, float groundSpeed, float power) {
    const float v = std::max(groundSpeed, PilotSeat::minThrottleSpeed);
    return std::clamp(reference * std::pow(1 + gain * f / v, power), 0.0f, 1.0f);
}

/// Where a pull-up towards the sky steers (world): up, or, with the nose steeply down,
/// where the sky lies behind the tail and no steering can find it, the pull-out: towards
/// the horizon the aircraft's top faces, and up.
Vec3 PullUpDirection(const Transform& root) {
    const Vec3 top = Horizontal(root.up()).Normalized();
    const bool steep = root.forward().y < -PilotSeat::steepDive && top.SqrLength() > 0;
    return steep ? top + Vec3::Up() * 0.5f : Vec3::Up();
}

/// An active Autopilot (the flight-test bench's) on `o` flies it. Autopilot is final, so
/// the exact type finds it without a cast per component, every step of every pilot.
bool BenchFlies(const GameObject& o) {
    for (const auto& c : o.components())
        if (typeid(*c) == typeid(Autopilot)) return c->isActiveAndEnabled();
    return false;
}

void ReleaseTriggers(OrvAircraft& a) {
    a.primaryFire = false;
    a.secondaryFire = false;
    for (const std::vector<Ref<Gun>>* list : {&a.primaries, &a.secondaries})
        for (const Ref<Gun>& ref : *list)
            if (Gun* g = ref.get()) g->Trigger(false);
}

}  // namespace

void PilotSeat::Reflect(Fields& f) {
    CrewSeat::Reflect(f);
    f("targetAltitude", targetAltitude)("priorityMaxPitch", priorityMaxPitch)("priorityCounter", priorityCounter);
    f("priorityDirection", priorityDirection)("formationBroke", formationBroke)("dogfightAction", dogfightAction);
    f("sprayTarget", sprayTarget);
}

void PilotSeat::OnStart() {
    OrvAircraft* a = aircraft.get();
    if (!a) return;
    if (a->card && a->card->fighter)
        Every(
            targetSearchPeriod, [this] { SearchTarget(); }, scene().random().Range(0.0f, targetSearchPeriod));
    targetAltitude = a->transform().position().y;
    formationBroke = false;
}

void PilotSeat::SearchTarget() {
    const Ref<OrvAircraft> fought = target;
    TryForTarget();
    if (target.get()) return;
    const OrvAircraft* a = aircraft.get();
    OrvAircraft* t = fought.get();
    if (a && Alive(t) && Distance(a->transform().position(), t->transform().position()) < keepTargetRange) {
        target = t;
        targetTr = &t->gameObject();
    }
}

SeatInterface PilotSeat::SeatUI() const { return SeatInterface::Pilot; }

void PilotSeat::AssignPlayer(bool assign) {
    CrewSeat::AssignPlayer(assign);
    if (const OrvAircraft* a = aircraft.get()) targetAltitude = a->transform().position().y;
}

const char* PilotSeat::ModeName() const {
    switch (mode_) {
        case Mode::Patrol:
            return "patrol";
        case Mode::Formation:
            return "formation";
        case Mode::Engage:
            return "engage";
        case Mode::Priority:
            return "priority";
    }
    return "patrol";
}

void PilotSeat::RerollAction() { dogfightAction = scene().random().Range(0, 4); }

void PilotSeat::PrioritizeDirection(Vec3 dir, float time, float pitch) {
    priorityDirection = dir;
    priorityCounter = time;
    priorityMaxPitch = pitch;
    manoeuvring_ = false;  // the out-of-sight and safety logic mark their own after starting one
    safetyManoeuvre_ = false;
}

void PilotSeat::ActionUpdate(float /*health*/, bool player) {
    OrvAircraft* a = aircraft.get();
    if (!a) return;
    if (player) {
        AircraftControl::PlayerUpdate(*a);
        // Without a camera the pilot looks ahead, as under the computer.
        const Transform* cam = PlayerCamera::camTr();
        headLookDirection = cam ? cam->forward() : a->transform().forward();
    } else {
        headLookDirection = a->transform().forward();
    }
}

void PilotSeat::ActionFixedUpdate(float health, bool player) {
    OrvAircraft* a = aircraft.get();
    if (!a) return;
    if (health <= 0) {
        // A dead hand holds no trigger: the guns stop with the switches.
        ReleaseTriggers(*a);
        a->SetControls({0, 0, 0});
        return;
    }
    if (player) {
        AircraftControl::PlayerFixedUpdate(*a);
        return;
    }
    // Without a type card the computer knows nothing of the aircraft's role, and an autopilot
    // (the flight-test bench's) flies it itself, its wishes coming after the seat's each step:
    // either way the computer holds the controls neutral.
    const ObjectData* d = a->data.get();
    const bool standing = a->throttle <= idleThrottle && (!d || d->GroundSpeed() < AircraftControl::minAutoSpeed);
    if (a->destroyed) {
        // A wreck is flown by nobody.
        if (a->primaryFire || a->secondaryFire) ReleaseTriggers(*a);
        a->SetControls({0, 0, 0});
        return;
    }
    if (!a->card || standing || BenchFlies(a->gameObject())) {
        // Standing at idle power (parked or landed), it stays where it is.
        a->SetControls({0, 0, 0});
        a->brake = a->throttle <= idleThrottle ? 1.0f : 0.0f;
        return;
    }
    AiControls(*a);
    // Parked and landed aircraft stand on the brakes until they are given power.
    a->brake = a->throttle <= idleThrottle || !a->enginesOn ? 1.0f : 0.0f;
}

void PilotSeat::Steer(OrvAircraft& a, Vec3 point, Vec3 rightDir, float levelingFactor, float maxPitch) {
    if (const ObjectData* d = a.data.get(); d && !(mode_ == Mode::Priority && safetyManoeuvre_)) {
        // Slow, a climb only bleeds the speed that turning and aiming need: the steepest climb
        // steered for shrinks from 80° at climbSpeedRatio of the top speed to level flight at
        // 60 % of that. A pull-up from danger is flown whatever the speed, and no point is
        // held below the terrain's clearance.
        const float k = InverseLerp(0.6f * climbSpeedRatio * a.maxSpeed, climbSpeedRatio * a.maxSpeed, d->InAirSpeed());
        const Vec3 to = point - a.transform().position();
        const float maxRise = Horizontal(to).Length() * std::tan(k * 80 * kDegToRad);
        if (to.y > maxRise)
            point.y =
                std::max(a.transform().position().y + maxRise, std::min(point.y, TerrainHeight(point) + terrainMargin));
    }
    steerPoint = point;
    Vec3 in = AircraftControl::AutoTargetFlight(point, a, rightDir, levelingFactor, maxPitch);
    const ObjectData* d = a.data.get();
    if (d && d->InAirSpeed() >= AircraftControl::minAutoSpeed) {
        // A pull-up from danger is not held off by a forward trim wound in while pushing.
        if (mode_ == Mode::Priority && safetyManoeuvre_ && priorityDirection.y > 0)
            pitchTrim = std::max(pitchTrim, 0.0f);
        // Trims out a steady stick force, as a pilot would: the autopilot's pitch command is
        // bounded, and an aircraft that is out of trim at its speed would otherwise hold a
        // steady error off the point.
        pitchTrim = std::clamp(pitchTrim + aiTrimRate * in.x * Time::fixedDeltaTime, -0.5f, 0.5f);
        in.x = std::clamp(in.x + pitchTrim, -1.0f, 1.0f);
        // Beyond the angle of attack full stick asks for, the wing is at or past its best:
        // pulling more only sinks a stalled aircraft, so the stick goes no further back than
        // neutral and the trim runs forward until the wing flies again.
        if (d->angleOfAttack > a.optiAlpha) {
            in.x = std::min(in.x, 0.0f);
            pitchTrim = std::max(pitchTrim - aiTrimRate * Time::fixedDeltaTime, -0.5f);
        }
    }
    a.SetControls(in);
}

void PilotSeat::AiControls(OrvAircraft& a) {
    OrvAircraft* leader = nullptr;
    if (const auto* squad = Squadron(a.squadronId); squad && !squad->empty()) leader = squad->front().get();
    OrvAircraft* t = target.get();
    // Nothing the step's decisions do moves either aircraft: one geometry serves them all.
    const AI::GeometricData gd = t ? AI::Geometry(a, *t) : AI::GeometricData{};
    bool fired = false;
    if (a.card && a.card->fighter && t) {
        mode_ = Mode::Engage;
        fired = Engage(a, *t, gd, leader);
    } else if (a.placeInSquad == 0 || !Alive(leader) || leader == &a) {
        mode_ = Mode::Patrol;
        Patrol(a);
    } else {
        mode_ = Mode::Formation;
        KeepFormation(a, *leader);
    }
    // Whatever it is doing, a pilot that did not decide to fire holds no trigger.
    if (!fired && (a.primaryFire || a.secondaryFire)) {
        a.SetPrimaries(false);
        a.SetSecondaries(false);
        RestGuns(a);
    }

    SafeFlight(a, gd);

    const Transform& seat = transform();
    if (priorityCounter > 0) {
        mode_ = Mode::Priority;
        const Vec3 point =
            AboveTerrain(seat.position() + priorityDirection.Normalized() * patrolLookAhead, priorityMargin);
        Steer(a, point, Vec3::Right(), 1, priorityMaxPitch);
        priorityCounter -= Time::fixedDeltaTime;
    } else {
        const GameObject* tt = targetTr.get();
        headLookDirection = tt ? tt->transform().position() - seat.position() : a.transform().forward();
    }
}

void PilotSeat::Patrol(OrvAircraft& a) {
    const Transform& root = a.transform();
    const Vec3 p = root.position() + root.forward() * patrolLookAhead;
    targetAltitude = std::max(TerrainHeight(p) + terrainMargin, targetAltitude);
    Steer(a, {p.x, targetAltitude, p.z}, Vec3::Right(), 1, 0.7f);
    a.throttle = 0.95f;
}

void PilotSeat::KeepFormation(OrvAircraft& a, OrvAircraft& leader) {
    const Formation* formation = a.card ? a.card->formation : nullptr;
    if (!formation || a.placeInSquad < 0 || std::size_t(a.placeInSquad) >= formation->aircraftPositions.size()) {
        // A place the formation does not have: it flies on its own.
        if (mode_ == Mode::Formation) mode_ = Mode::Patrol;
        Patrol(a);
        return;
    }
    const Vec3 o = formation->aircraftPositions[std::size_t(a.placeInSquad)];
    const Transform& lt = leader.transform();
    const Vec3 r = Horizontal(lt.right()).Normalized();
    const Vec3 fwd = Horizontal(lt.forward()).Normalized();
    const float s = Mathv::SignNoZero(lt.up().y);
    const Vec3 station = lt.position() + r * (o.x * s) + Vec3::Up() * o.y + fwd * o.z;
    Steer(a, AboveTerrain(station + lt.forward() * stationLookAhead, terrainMargin), lt.right(), 1,
          std::max(0.7f, leader.pitchInput));
    // Fore and aft against the own station, not the leader, so that stations behind trail.
    const float f = std::clamp(lt.InverseTransformDirection(station - a.transform().position()).z / 200, -1.0f, 1.0f);
    a.throttle = ChaseThrottle(leader.throttle, formationVelocity, f, GroundSpeedOf(a), 3);
}

bool PilotSeat::Engage(OrvAircraft& a, OrvAircraft& t, const AI::GeometricData& gd, OrvAircraft* leader) {
    a.throttle = 1;
    if (!a.card->forwardGuns) {
        const Transform& tt = t.transform();
        if (t.card && t.card->fighter) {
            Steer(a, tt.position(), tt.right(), 0.5f, 0.9f);
            a.pitchInput = std::clamp(a.pitchInput, -0.2f, 0.2f);
        } else {
            // Escort: 1 km ahead of and 200 m below the target, matching its speed.
            const Vec3 point = AboveTerrain(tt.TransformPoint({0, -200, 1000}), terrainMargin);
            Steer(a, point, Vec3::Right(), 0.2f, 0.9f);
            const float f =
                std::clamp(tt.InverseTransformDirection(tt.position() - transform().position()).z / 200, -1.0f, 1.0f);
            a.throttle = ChaseThrottle(t.throttle, 12, f, GroundSpeedOf(a), 5);
        }
        return false;
    }
    if (!formationBroke && a.placeInSquad != 0) {
        if (!Alive(leader) || leader == &a) {
            // Nobody left to keep formation on: it is on its own already.
            formationBroke = true;
        } else if (gd.distance >= breakRange) {
            KeepFormation(a, *leader);
            return false;
        } else {
            const Formation* formation = a.card->formation;
            const std::size_t place = std::size_t(a.placeInSquad);
            if (priorityCounter <= 0 && formation && place < formation->breakDirections.size())
                PrioritizeDirection(transform().TransformDirection(formation->breakDirections[place]), 2, 0.6f);
            formationBroke = true;
            return false;
        }
    }
    if (AI::TargetInSight(a.gameObject(), t.gameObject())) {
        // An out-of-sight manoeuvre has done its work once the target is in sight again: the
        // pursuit takes over rather than flying the rest of a loop away from it.
        if (manoeuvring_) priorityCounter = 0;
        manoeuvring_ = false;
        return PursueAndFire(a, t, gd);
    }
    if (priorityCounter <= 0) manoeuvring_ = false;
    const float before = priorityCounter;
    OutOfSight(a, t, gd);
    if (priorityCounter > before) manoeuvring_ = true;
    return false;
}

bool PilotSeat::PursueAndFire(OrvAircraft& a, OrvAircraft& t, const AI::GeometricData& gd) {
    const Transform& tt = t.transform();
    // Bullets leave with the shooter's velocity, so the lead is on the relative velocity;
    // they fall ½·g·t² on the way, so the aim is that much higher.
    const Vec3 relVel = VelocityOf(t) - VelocityOf(a);
    const float time = Ballistics::InterceptionTime(shotSpeed, gd.dir, relVel);
    const Vec3 lead = relVel * time + Vec3::Up() * (0.5f * 9.81f * time * time);
    leadPoint = tt.position() + lead;

    const float theta = Angle(gd.dir + lead, a.transform().forward());
    // The target's apparent span, degrees.
    const float w = gd.distance > 0 ? t.wingSpan / gd.distance * kRadToDeg : 180.0f;
    const float k = w >= 20 ? 0.0f : InverseLerp(w, 20, theta);
    Steer(a, AboveTerrain(tt.position() + lead * (1 + 2 * k), pursuitMargin), tt.right(), 0.5f, 0.9f);

    // Aimed: the nose within the target's apparent span of the aim point. Within gunReachRange
    // it is enough that the guns, pointed at the aim point up to maxGunTurn off the nose, miss
    // it by so little that the sweep, a third of the span either way, keeps the burst within
    // half the span; farther out the lead's own errors outgrow that reach.
    const bool aimed = theta < w || (gd.distance < gunReachRange && theta - OrvAircraft::maxGunTurn < w / 6);
    const bool fire = aimed && gd.distance < maxRange && !t.destroyed && gd.closure > minClosure;
    a.SetPrimaries(fire);
    a.SetSecondaries(fire);
    if (fire) {
        const double now = scene().time().fixedTime;
        sprayTarget = float(std::cos(2 * double(kPi) / sprayTargetCycle * now));
        a.PointGuns(leadPoint + tt.right() * (sprayTarget * t.wingSpan / 3));
        gunsAtRest_ = false;
    } else {
        RestGuns(a);
    }
    return fire;
}

void PilotSeat::RestGuns(OrvAircraft& a) {
    if (!gunsAtRest_) a.PointGuns();
    gunsAtRest_ = true;
}

void PilotSeat::OutOfSight(OrvAircraft& a, OrvAircraft& t, const AI::GeometricData& gd) {
    const Transform& seat = transform();
    const Transform& root = a.transform();
    const Transform& tt = t.transform();
    const ObjectData* d = a.data.get();
    const float groundSpeed = GroundSpeedOf(a);
    Random& random = scene().random();
    const bool running = priorityCounter > 0;
    bool reroll = false;
    switch (dogfightAction) {
        case 0:
            // A quick jink to one side.
            if (t.card && t.card->bomber) {
                reroll = true;
            } else if (!running) {
                PrioritizeDirection(seat.forward() + seat.right() * random.Range(-0.5f, 0.5f), 3, 0.3f);
                reroll = true;
            }
            break;
        case 1: {
            // The reversal is flown towards the target's side of the sky, wherever it lies.
            const Vec3 back = Horizontal(gd.dir).Normalized();
            if (std::fabs(seat.forward().y) > 0.6f) {
                // Steep: level out towards where the target will be.
                PrioritizeDirection(tt.position() + VelocityOf(t) * 10 - seat.position(), 5, 1);
                reroll = true;
            } else if (running) {
            } else if (d && d->relativeAltitude > groundSpeed * 15 && tt.position().y - root.position().y < 200) {
                PrioritizeDirection(back - Vec3::Up(), 7, 0.8f);  // a half roll and pull down
            } else if (groundSpeed > 100) {
                PrioritizeDirection(back + Vec3::Up(), 9, 0.9f);  // a half loop up
            } else {
                reroll = true;
            }
            break;
        }
        case 2:
            // A level turn to the target's side.
            if (!running) {
                Vec3 v = tt.position() + VelocityOf(t) * 10 - root.position() + VelocityOf(a) * 5;
                // Towards the side of the target's future position, along the horizontal
                // perpendicular to the heading: with the nose high or low, the perpendicular to
                // the nose of a point astern is the aircraft's own up or down, a loop or a dive.
                const Vec3 ahead = Horizontal(root.forward());
                if (ahead.SqrLength() > 1e-4f) {
                    const Vec3 side = Cross(Vec3::Up(), ahead).Normalized();
                    v = side * Mathv::SignNoZero(Dot(v, side));
                } else {
                    v = Horizontal(v).Normalized();
                }
                PrioritizeDirection(v, 5, 0.7f);
                reroll = true;
            }
            break;
        default: {
            // Close and slow: a hard jink, sideways by a signed square root of a draw so that
            // both sides are covered.
            if (gd.distance > 1000 || gd.closure > 100) RerollAction();
            if (!running) {
                const float u = random.Range(-1.0f, 1.0f);
                const float side = Mathv::SignNoZero(u) * std::sqrt(std::fabs(u));
                PrioritizeDirection(seat.forward() + Horizontal(seat.right()).Normalized() * side, 2, 0.9f);
            }
            if (GroundSpeedOf(t) < groundSpeed) a.throttle = 0.3f;
            if (seat.InverseTransformDirection(gd.dir).z > 0) priorityCounter = 0;
            break;
        }
    }
    if (reroll) RerollAction();
}

void PilotSeat::SafeFlight(OrvAircraft& a, const AI::GeometricData& gd) {
    const ObjectData* d = a.data.get();
    if (!d) return;
    const Transform& seat = transform();

    // The terrain within groundWarningTime at the present sink rate: pull towards the sky,
    // which the aircraft's own up axis is not when it is inverted.
    if (d->GroundSpeed() >= AircraftControl::minAutoSpeed &&
        d->relativeAltitude < -groundWarningTime * d->VerticalSpeed()) {
        PrioritizeDirection(PullUpDirection(a.transform()), 1, 1);
        safetyManoeuvre_ = true;
        if (!crashWarned_) Log::Info(a.gameObject().name() + ": crashing");
        crashWarned_ = true;
    } else {
        crashWarned_ = false;
    }

    // Squadron mates too close, or closing to pass too close within mateWarningTime: climb
    // or dive away from where they will be. Two fighters converging at 50 m/s close the
    // spacing in a fraction of a second, too late to turn away once inside it.
    const Formation* formation = a.card ? a.card->formation : nullptr;
    const auto* squad = Squadron(a.squadronId);
    if (formation && squad && squad->size() > 1) {
        const Vec3 from = seat.position();
        const Vec3 ownVel = VelocityOf(a);
        for (std::size_t i = 0; i < squad->size(); ++i) {
            const OrvAircraft* mate = (*squad)[i].get();
            if (int(i) == a.placeInSquad || !mate || mate == &a) continue;
            const Vec3 toMate = mate->transform().position() - from;
            const Vec3 relVel = VelocityOf(*mate) - ownVel;
            const float closing = relVel.SqrLength();
            const float tPass = closing > 0 ? std::clamp(-Dot(toMate, relVel) / closing, 0.0f, mateWarningTime) : 0.0f;
            const Vec3 atPass = toMate + relVel * tPass;
            if (atPass.Length() >= formation->minDistance) continue;
            const float b = seat.InverseTransformDirection(atPass).y > 0 ? -0.25f : 0.25f;
            PrioritizeDirection(seat.forward() + seat.up() * b, 0.1f, 0.5f);
            safetyManoeuvre_ = true;
        }
    }

    // The target met nose to nose: closing too fast to fire on, the pursuit steers straight
    // into it. Within a few seconds of a pass closer than a few spans, turn away from where
    // it will pass, so that the merge is a pass and not a collision.
    if (const OrvAircraft* t = target.get(); t && !t->destroyed) {
        const Vec3 relVel = VelocityOf(*t) - VelocityOf(a);
        const float closing = relVel.SqrLength();
        const float tPass = closing > 0 ? -Dot(gd.dir, relVel) / closing : 0.0f;
        const Vec3 miss = gd.dir + relVel * tPass;  // where it stands at the closest pass
        const float passDistance = passSpans * std::max(t->wingSpan, a.wingSpan);
        if (tPass > 0 && tPass < passWarningTime && (gd.closure < minClosure || tPass < 1) &&
            miss.Length() < passDistance) {
            const Vec3 away = miss.Length() > 0.5f ? -miss.Normalized() : seat.right();
            PrioritizeDirection(seat.forward() + away, 0.5f, 0.8f);
            safetyManoeuvre_ = true;
        }
    }

    // Overspeed: the throttle comes off from 70 % of the limit and is shut at 90 %; from
    // 80 % the aircraft pulls up.
    const float e = d->InAirSpeed();
    const bool nosedDown = seat.forward().y < 0.2f;
    if (e > 0.7f * a.maxSpeed && nosedDown) a.throttle *= InverseLerp(0.9f * a.maxSpeed, 0.7f * a.maxSpeed, e);
    if (e > 0.8f * a.maxSpeed && nosedDown) {
        PrioritizeDirection(PullUpDirection(a.transform()), 2, 0.7f);
        safetyManoeuvre_ = true;
    }
}

}  // namespace propwash
