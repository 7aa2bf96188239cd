#include "weapons/Bullet.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/LineEffect.h"
#include "weapons/Gun.h"

namespace propwash {

// Interface in place; the flight and the hits are built next.

void Bullet::Reflect(Fields& f) {
    f("counter", counter)("fuzeDisSquared", fuzeDisSquared)("previousPos", previousPos);
    f("initPosition", initPosition)("velocity", velocity)("initVelocity", initVelocity);
    f("initVelNormalized", initVelNormalized)("initSpeed", initSpeed)("dragCoeff", dragCoeff);
}

void Bullet::OnStep() {}
void Bullet::InitializeTrajectory(Vec3 vel) { velocity = initVelocity = vel; }
void Bullet::SetFuze(float) {}
bool Bullet::BulletAction(Vec3, float, float) { return false; }
void Bullet::Ricochet(const RaycastHit&, float) { SelfDestruct(true); }
void Bullet::SelfDestruct(bool) {
    if (spent_) return;
    spent_ = true;
    Remove();
}
void Bullet::Rearm() {
    spent_ = false;
    counter = 0;
    fuzeDisSquared = 0;
}
void Bullet::Remove() {
    if (Gun* g = gun.get()) {
        g->Recycle(*this);
        return;
    }
    scene().Destroy(&gameObject());
}

GameObject* AmmunitionPreset::BulletPreset::CreateBullet(Scene&) const { return nullptr; }

}  // namespace propwash
