#include "crew/GunnerSeat.h"

#include <algorithm>
#include <cmath>

#include "crew/AI.h"
#include "crew/CrewMember.h"
#include "game/PlayerCamera.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/RigidBody.h"
#include "platform/time/Time.h"
#include "powerplant/HydraulicSystem.h"
#include "weapons/Ballistics.h"
#include "weapons/Gun.h"
#include "weapons/Turret.h"

namespace propwash {
namespace {

constexpr float kGravity = 9.81f;  ///< m/s²

Vec3 VelocityOf(const OrvObject& o) {
    const ObjectData* d = o.data.get();
    const RigidBody* rb = d ? d->rb.get() : nullptr;
    return rb ? rb->velocity() : Vec3{};
}

}  // namespace

void GunnerSeat::Reflect(Fields& f) {
    CrewSeat::Reflect(f);
    f("mainGun", mainGun)("turret", turret)("reloadableGuns", reloadableGuns);
    f("progressiveHydraulic", progressiveHydraulic);
}

void GunnerSeat::Initialize(ObjectData* d, bool firstTime) {
    CrewSeat::Initialize(d, firstTime);
    if (firstTime)
        for (const Ref<Gun>& ref : reloadableGuns)
            if (Gun* g = ref.get()) g->reloader = this;
    // One search at a time, whatever the number of initialisations.
    if (search_) CancelTimer(search_);
    search_ = Every(
        targetSearchPeriod, [this] { TryForTarget(); }, scene().random().Range(0.0f, targetSearchPeriod));
}

SeatInterface GunnerSeat::SeatUI() const { return SeatInterface::Gunner; }

void GunnerSeat::AssignPlayer(bool assign) {
    CrewSeat::AssignPlayer(assign);
    if (Turret* t = turret.get()) {
        t->SetGuns(false);
        t->aiming = assign;
    }
}

float GunnerSeat::SalvoeBase(float distance) {
    // Closeness 0 at maxRange and beyond, 1 at point blank.
    const float q = std::clamp((maxRange - distance) / maxRange, 0.0f, 1.0f);
    return shortSalvoe + (longSalvoe - shortSalvoe) * q * q;
}

Vec3 GunnerSeat::Lead(Vec3 relativePos, Vec3 relativeVel) {
    // Rounds leave with the shooter's velocity, so the lead is on the relative velocity.
    const float t = Ballistics::InterceptionTime(shotSpeed, relativePos, relativeVel);
    return relativeVel * t + Vec3::Up() * (0.5f * kGravity * t * t);
}

void GunnerSeat::ActionUpdate(float health, bool player) {
    Turret* t = turret.get();
    if (t) {
        if (health <= 0) {
            if (t->firing) t->SetGuns(false);
        } else if (player) {
            PlayerControl(*t);
        } else {
            ComputerControl(*t);
        }
    }
    Reloading(scene().time().deltaTime);
}

void GunnerSeat::ActionFixedUpdate(float health, bool /*player*/) {
    Turret* t = turret.get();
    if (t && health <= 0 && t->firing) t->SetGuns(false);
}

void GunnerSeat::PlayerControl(Turret& t) {
    const Transform* cam = PlayerCamera::camTr();
    if (cam) t.targetDirection = cam->forward();
    Scene& s = scene();
    VirtualInput* in = s.time().paused() ? nullptr : s.services().input;
    if (in) {
        if (in->GetButtonDown("FirePrimary")) t.SetGuns(true);
        if (in->GetButtonUp("FirePrimary")) t.SetGuns(false);
        if (HydraulicSystem* h = progressiveHydraulic.get()) {
            const float r = in->GetAxis("Roll");
            const float time = r < 0 ? h->loweringTime : h->retractingTime;
            // No input moves nothing; a mechanism with no travel time goes to its end at once.
            if (r != 0) {
                if (time > 0)
                    h->SetInstant(h->state - std::fabs(1 / time) * r * Time::fixedDeltaTime);
                else
                    h->SetInstant(r < 0);
            }
        }
    }
    headLookDirection = cam ? cam->forward() : t.firingDirection;
}

void GunnerSeat::ComputerControl(Turret& t) {
    OrvAircraft* own = aircraft.get();
    if (mainGun && own) {
        const CrewMember* pilot = own->crew.empty() ? nullptr : own->crew.front().get();
        if (pilot && PlayerCamera::targetCrew.get() == pilot) {
            t.aiming = false;
            headLookDirection = t.firingDirection;
            return;
        }
    }

    const Vec3 seat = transform().position();
    // The guns turn about the turret, not about the gunner: aiming from the seat would send the
    // rounds parallel to the sight line but off it by the seat's distance from the guns (over
    // a metre for a top turret behind its gunner).
    const GameObject* aimFrom = t.aimPoint.get();
    const Vec3 origin = aimFrom ? aimFrom->transform().position() : t.transform().position();
    OrvAircraft* enemy = target.get();
    const OrvObject* self = orvObject.get();
    if (enemy && !enemy->destroyed && self && !self->destroyed) {
        t.aiming = true;
        const AI::GeometricData gd = AI::Geometry(*self, *enemy);
        const Transform& tt = enemy->transform();
        Vec3 lead = Lead(gd.dir, VelocityOf(*enemy) - VelocityOf(*self));
        t.fuzeDistance = Distance(origin, tt.position() + lead);
        if (t.firing) {
            // Sweeps over the middle two thirds of the span, once every sprayTargetCycle.
            const double phase = 2 * double(kPi) / sprayTargetCycle * scene().time().time;
            lead += tt.right() * (float(std::cos(phase)) * enemy->wingSpan / 3);
        }
        t.targetDirection = tt.position() + lead - origin;

        const float aimError = Angle(t.targetDirection, t.firingDirection);
        const float tolerance = gd.distance > 0 ? std::atan(enemy->wingSpan * 0.5f / gd.distance) * kRadToDeg : 90.0f;
        const bool allowed = !own || own->gunnersFire;
        if (t.selfDamaging || !allowed) {
            if (t.firing) t.SetGuns(false);
        } else if (aimError < tolerance && gd.distance <= fireRange && t.salvoeCounter < -salvoePause) {
            t.Salvoe(SalvoeBase(gd.distance) * scene().random().Range(0.6f, 1.5f));
        }
    } else if (own && !own->gunnersFire && t.firing) {
        t.SetGuns(false);
    }

    const OrvAircraft* now = target.get();
    headLookDirection = now ? now->transform().position() - seat : t.firingDirection;
}

void GunnerSeat::Reloading(float dt) {
    int reloading = 0;
    for (const Ref<Gun>& ref : reloadableGuns)
        if (const Gun* g = ref.get(); g && g->reloadCounter > 0) ++reloading;
    if (reloading == 0) return;
    const float share = dt / float(reloading);
    for (const Ref<Gun>& ref : reloadableGuns)
        if (Gun* g = ref.get()) g->reloadCounter -= share;
}

}  // namespace propwash
