#include "weapons/Gun.h"

#include <algorithm>
#include <cmath>

#include "crew/GunnerSeat.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "objects/OrvComplex.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleEmitter.h"
#include "weapons/Bullet.h"
#include "weapons/GunPreset.h"

namespace propwash {
namespace {

constexpr float kPointBlankRange = 10;      ///< m, the hit pass run at the muzzle
constexpr float kMinFuzeDistance = 50;      ///< m, at or below this no distance fuze is set
constexpr float kStartFuzeDistance = 1200;  ///< m
constexpr float kFlashCaliber = 7.62f;      ///< mm of the calibre the muzzle flash is drawn for
constexpr float kFlashExponent = 0.8f;

/// Turns a fixed gun on an aircraft to the point `distance` m ahead of the aircraft's root
/// along its forward axis, so that all fixed guns meet there.
void Converge(Gun& gun, float distance) {
    const OrvAircraft* a = gun.aircraft.get();
    if (!a) return;
    const Transform& root = a->transform();
    Transform& t = gun.transform();
    const Vec3 aim = root.position() + root.forward() * distance - t.position();
    if (!(aim.Length() > 0)) return;
    t.SetRotation(Quat::LookRotation(aim, root.up()));
}

}  // namespace

void Gun::Reflect(Fields& f) {
    Part::Reflect(f);
    f("gunPreset", gunPreset)("clipAmmo", clipAmmo)("ammoMass", ammoMass)("additionalClips", additionalClips);
    f("reloadTime", reloadTime)("reloader", reloader)("firing", firing)("clips", clips)("ammo", ammo);
    f("currentBullet", currentBullet)("counter", counter)("fuzeDistance", fuzeDistance);
    f("reloadCounter", reloadCounter)("roundsFired", roundsFired);
}

float Gun::Mass() const { return emptyMass + ammoMass; }
float Gun::EmptyMass() const { return gunPreset ? gunPreset->mass : emptyMass; }

void Gun::Initialize(ObjectData* d, bool firstTime) {
    if (gunPreset) material = gunPreset->material;
    Part::Initialize(d, firstTime);
    // Again only when the gun is torn off with its piece: it belongs to no object now.
    if (!firstTime) {
        firing = false;
        return;
    }

    // Every gun keeps its rounds' books; one that cannot fire may hold its trigger, but
    // no round leaves it.
    const std::string& name = gameObject().name();
    usable_ = false;
    clips = additionalClips;
    reloadCounter = 0;
    if (gunPreset) {
        emptyMass = gunPreset->mass;
        ammuPreset = gunPreset->ammunition;
    }
    ResetAmmo();
    if (ammuPreset) ammoMass = ammuPreset->cartridgeMass * float(clipAmmo) * float(clips + 1) / 1000;
    if (!gunPreset) {
        Log::Error(Cat(name, " has no gun preset; it never fires"));
        return;
    }
    if (!gunPreset->Usable() || !ammuPreset) {
        Log::Error(Cat(name, " has an unusable gun preset; it never fires"));
        return;
    }
    if (ammuPreset->bullets.empty()) {
        Log::Error(Cat(name, " has an empty ammunition belt; it never fires"));
        return;
    }

    // The templates live under one inactive root of their own, so that they neither fly
    // nor follow the gun when it is torn off.
    if (GameObject* old = templates_.get()) scene().Destroy(old);
    GameObject* holder = scene().Create(Cat(name, " Bullets"));
    holder->SetActive(false);
    templates_ = holder;
    bullets.clear();
    pool.clear();
    for (const AmmunitionPreset::BulletPreset& type : ammuPreset->bullets) {
        GameObject* t = type.CreateBullet(scene());
        Bullet* b = t ? t->Get<Bullet>() : nullptr;
        if (!b) {
            // A type that cannot build its own template still fires a bare round.
            if (t) scene().Destroy(t);
            const std::string& path = ammuPreset->assetPath();
            t = scene().Create(Cat(path.substr(path.find_last_of('/') + 1), " ", type.name));
            t->SetLayer(Bullet::layer);
            b = t->Add<Bullet>();
            b->ammo = ammuPreset;
            b->bullet = &type;
        }
        t->SetActive(false);
        t->transform().SetParent(&holder->transform(), false);
        bullets.push_back(b);
    }
    usable_ = true;
}

void Gun::OnStart() {
    fuzeDistance = kStartFuzeDistance;
    muzzleFlashes.clear();
    const GameObject* fx = gunPreset ? gunPreset->FireFX.get() : nullptr;
    if (!fx) return;
    const Transform& self = transform();
    GameObject* flash = scene().Clone(*fx, self.position(), self.rotation(), &gameObject());
    for (ParticleEmitter* e : flash->GetAllInChildren<ParticleEmitter>(true)) muzzleFlashes.push_back(e);
    if (muzzleFlashes.empty() || !ammuPreset) return;
    const float s = std::pow(std::max(ammuPreset->caliber, 0.0f) / kFlashCaliber, kFlashExponent);
    muzzleFlashes.front()->transform().SetLocalScale({s, s, s});
}

void Gun::OnFrame() { GunUpdate(scene().time().deltaTime); }

void Gun::Rip() {
    Part::Rip();
    firing = false;
}

void Gun::OnDestroy() {
    if (GameObject* holder = templates_.get()) scene().Destroy(holder);
    for (const Ref<Bullet>& b : pool)
        if (Bullet* spent = b.get()) scene().Destroy(&spent->gameObject());
    pool.clear();
}

void Gun::GunUpdate(float dt) {
    // A paused game lets no time pass: with no frame time, no round leaves.
    if (!(dt > 0)) return;
    if (firing && counter <= 0) Fire();
    if (counter >= 0) counter -= dt;
    // A gun that no gunner seat reloads counts its own reload down.
    if (!reloader && reloadCounter > 0) reloadCounter -= dt;
}

void Gun::Trigger(bool IsFiring) {
    // A ripped gun is destroyed; a torn-off one no longer belongs to an object.
    firing = IsFiring && ammo > 0 && reloadCounter <= 0 && !ripped && orvObject && transform().position().y > 0;
}

Bullet* Gun::TakeFromPool(const AmmunitionPreset::BulletPreset* type) {
    // Swap-and-pop keeps the pool free of holes; entries destroyed meanwhile are dropped.
    for (std::size_t i = 0; i < pool.size();) {
        Bullet* b = pool[i].get();
        if (b && b->bullet != type) {
            ++i;
            continue;
        }
        pool[i] = pool.back();
        pool.pop_back();
        if (b) return b;
    }
    return nullptr;
}

void Gun::Fire() {
    if (!usable_ || bullets.empty()) return;
    if (currentBullet < 0 || currentBullet >= int32_t(bullets.size())) currentBullet = 0;
    Bullet* model = bullets[std::size_t(currentBullet)].get();
    if (!model) return;
    Random& random = scene().random();

    const Transform& self = transform();
    const Vec3 muzzle = self.position();
    const float dispersion = gunPreset->dispersion;
    const float spin = float(random.Range(-90, 90));
    const float spread = random.Range(-1.0f, 1.0f) * dispersion;
    const Quat aim = self.rotation() * Quat::AngleAxis(spin, Vec3::Forward()) * Quat::AngleAxis(spread, Vec3::Right());

    Bullet* b = TakeFromPool(model->bullet);
    if (b) {
        b->transform().SetPose(muzzle, aim);
    } else {
        GameObject* clone = scene().Clone(model->gameObject(), muzzle, aim);
        b = clone->Get<Bullet>();
        b->ammo = model->ammo;
        b->bullet = model->bullet;
    }
    b->Rearm();
    const OrvComplex* carrier = complex.get();
    const SphereCollider* bubble = carrier ? carrier->bubble.get() : nullptr;
    b->bubbleShotFrom = bubble ? &bubble->gameObject() : nullptr;
    b->gun = this;
    b->shooter = orvObject.get();
    b->gameObject().SetActive(true);

    RigidBody* body = rb.get();
    const float muzzleVel = ammuPreset->defaultMuzzleVel;
    if (!b->BulletAction(muzzle, muzzleVel, kPointBlankRange)) {
        b->InitializeTrajectory(b->transform().forward() * muzzleVel + (body ? body->velocity() : Vec3{}));
        if (fuzeDistance > kMinFuzeDistance) b->SetFuze(fuzeDistance);
    }

    ammo -= 1;
    if (ammo <= 0) {
        firing = false;
        Reload();
    }
    counter = 60 / gunPreset->FireRate * (0.9f + random.Value() / 5);
    currentBullet = (currentBullet + 1) % int32_t(bullets.size());

    // Recoil: twice the bullet's momentum (bullet mass in grams).
    const float bulletMass = ammuPreset->mass;
    if (body && body->mass > 0)
        body->AddForceAtPosition(-self.forward() * (bulletMass / 500 * muzzleVel / body->mass), muzzle,
                                 ForceMode::VelocityChange);
    // The round leaves the gun's ammunition and the object's total alike, so that a gun
    // torn off later takes only what it still carries.
    const float spent = std::min(std::max(bulletMass / 1000, 0.0f), std::max(ammoMass, 0.0f));
    ammoMass -= spent;
    if (ObjectData* d = data.get()) d->mass -= spent;

    for (const Ref<ParticleEmitter>& flash : muzzleFlashes)
        if (ParticleEmitter* e = flash.get()) e->Emit(1);
    roundsFired += 1;
}

void Gun::Reload() {
    if (clips <= 0 || ammo >= clipAmmo || reloadCounter > 0) return;
    ResetAmmo();
    clips -= 1;
    reloadCounter = reloadTime;
}

void Gun::ResetAmmo() {
    firing = false;
    counter = 0;
    ammo = clipAmmo;
    const int belt = ammuPreset ? int(ammuPreset->bullets.size()) : 0;
    currentBullet = scene().random().Range(0, belt - 1);
}

void Gun::Recycle(Bullet& spent) {
    spent.gameObject().SetActive(false);
    pool.push_back(&spent);
}

int32_t Gun::RoundsLeft() const { return ammo + clips * clipAmmo; }

void PrimaryGun::Initialize(ObjectData* d, bool firstTime) {
    Gun::Initialize(d, firstTime);
    if (firstTime) Converge(*this, convergeance);
}
void PrimaryGun::GunUpdate(float dt) { Gun::GunUpdate(dt); }

void SecondaryGun::Initialize(ObjectData* d, bool firstTime) {
    Gun::Initialize(d, firstTime);
    if (firstTime) Converge(*this, convergeance);
}
void SecondaryGun::GunUpdate(float dt) { Gun::GunUpdate(dt); }

}  // namespace propwash
