#include "weapons/Gun.h"

#include "crew/GunnerSeat.h"
#include "platform/core/Fields.h"
#include "platform/render/ParticleEmitter.h"
#include "weapons/Bullet.h"
#include "weapons/GunPreset.h"

namespace propwash {

// Interface in place; firing is built next. Until then the gun keeps its rounds and
// trigger as before and fires nothing.

void Gun::Reflect(Fields& f) {
    Part::Reflect(f);
    f("gunPreset", gunPreset)("clipAmmo", clipAmmo)("additionalClips", additionalClips)("reloadTime", reloadTime);
    f("firing", firing)("clips", clips)("ammo", ammo)("fuzeDistance", fuzeDistance)("reloadCounter", reloadCounter);
}

float Gun::Mass() const { return emptyMass + ammoMass; }
float Gun::EmptyMass() const { return emptyMass; }

void Gun::Initialize(ObjectData* d, bool firstTime) {
    Part::Initialize(d, firstTime);
    if (!firstTime) return;
    clips = additionalClips;
    ammo = clipAmmo;
    firing = false;
}

void Gun::OnStart() {}
void Gun::OnFrame() {}
void Gun::GunUpdate(float) {}
void Gun::Trigger(bool isFiring) { firing = isFiring && ammo > 0; }
void Gun::Fire() {}

void Gun::Reload() {
    if (clips <= 0 || ammo >= clipAmmo) return;
    ammo = clipAmmo;
    clips -= 1;
    firing = false;
}

void Gun::ResetAmmo() {}
void Gun::Recycle(Bullet&) {}
int32_t Gun::RoundsLeft() const { return ammo + clips * clipAmmo; }

void PrimaryGun::Initialize(ObjectData* d, bool firstTime) { Gun::Initialize(d, firstTime); }
void PrimaryGun::GunUpdate(float dt) { Gun::GunUpdate(dt); }
void SecondaryGun::Initialize(ObjectData* d, bool firstTime) { Gun::Initialize(d, firstTime); }
void SecondaryGun::GunUpdate(float dt) { Gun::GunUpdate(dt); }

}  // namespace propwash
