#pragma once
// Gun: a damageable part that fires bullets from a belt of bullet types at a jittered
// rate, with angular scatter, recoil on the carrier's body, a muzzle flash, a magazine of
// `clipAmmo` rounds and spare clips reloaded after `reloadTime`. Fixed forward guns of an
// aircraft are PrimaryGun and SecondaryGun, fired by the pilot through the aircraft's
// commands and pointed at the convergence point at their first initialisation; turret
// guns are plain Guns driven by their turret.
//
// The shot timer is frame-quantised: at most one round leaves per frame and no debt is
// carried, so the measured rate is a little below the nominal one. Fired bullets come
// back to the gun's pool when they end, so firing allocates nothing once warm.

#include <cstdint>
#include <vector>

#include "objects/Part.h"
#include "weapons/AmmunitionPreset.h"

namespace propwash {

class Bullet;
class GunnerSeat;
class GunPreset;
class ParticleEmitter;

class Gun : public Part {
    PROPWASH_COMPONENT(Gun)
public:
    void Reflect(Fields& f) override;
    /// emptyMass + ammoMass, kg.
    float Mass() const override;
    /// The preset's mass, kg.
    float EmptyMass() const override;
    /// The preset's material, then the part's initialisation; the first time also the
    /// bullet templates, a full clip, the spare clips and the ammunition's mass. A gun
    /// without a usable preset or with an empty belt is logged by name and never fires.
    void Initialize(ObjectData* d, bool firstTime) override;
    /// The muzzle flash is cloned under the gun; the fuze distance starts at 1200 m.
    void OnStart() override;
    void OnFrame() override;
    /// A destroyed gun lets go of its trigger.
    void Rip() override;
    /// The bullet templates and the pooled bullets go with the gun; bullets still in
    /// flight end on their own once their gun is gone.
    void OnDestroy() override;

    /// The frame update: fires when the trigger is held and the timer has run out, runs
    /// the timer down and, with no gunner seat to do it, the reload.
    virtual void GunUpdate(float dt);
    /// Holds the trigger when `IsFiring`, the clip has rounds, no reload is running, the
    /// gun is intact, still on its object and above sea level; otherwise releases it.
    void Trigger(bool IsFiring);
    /// Fires one round.
    void Fire();
    /// With a spare clip, a clip that is not full and no reload running: refills the clip
    /// and starts the reload delay.
    void Reload();
    /// Releases the trigger, refills the clip and picks a random start in the belt.
    void ResetAmmo();
    /// Takes back a spent bullet of this gun into its pool (deactivated).
    void Recycle(Bullet& spent);
    /// Rounds left in all, the clip and the spare clips, for the interface.
    int32_t RoundsLeft() const;
    /// False for a gun that can never fire (no usable preset, an empty belt).
    bool Usable() const { return usable_; }
    const GunPreset* preset() const { return gunPreset; }

    const GunPreset* gunPreset = nullptr;  ///< authored gun type
    int32_t clipAmmo = 100;                ///< rounds per clip
    float ammoMass = 0;                    ///< kg of ammunition carried; each shot takes its round off
    int32_t additionalClips = 0;           ///< spare clips at start
    float reloadTime = 5;                  ///< s
    Ref<GunnerSeat> reloader;              ///< the gunner seat that reloads it; set by that seat
    bool firing = false;                   ///< trigger held and allowed
    int32_t clips = 0;                     ///< spare clips left
    int32_t ammo = 0;                      ///< rounds left in the current clip
    float fuzeDistance = 1200;             ///< m, distance fuze of explosive rounds
    float reloadCounter = 0;               ///< s of reload left; no firing while above 0
    int32_t roundsFired = 0;               ///< rounds fired since the spawn, for the report

protected:
    const AmmunitionPreset* ammuPreset = nullptr;     ///< the preset's ammunition
    std::vector<Ref<ParticleEmitter>> muzzleFlashes;  ///< the muzzle flash and its children
    std::vector<Ref<Bullet>> bullets;                 ///< inactive templates, one per belt entry, in belt order
    std::vector<Ref<Bullet>> pool;                    ///< spent bullets of this gun, ready to fire again
    int32_t currentBullet = 0;                        ///< belt position of the next round
    float counter = 0;                                ///< s until the next round may leave

private:
    /// A pooled bullet of the belt entry `type`, taken out of the pool, or nullptr.
    Bullet* TakeFromPool(const AmmunitionPreset::BulletPreset* type);

    Ref<GameObject> templates_;  ///< inactive holder of the bullet templates
    bool usable_ = true;
};

/// A fixed forward gun on the pilot's primary trigger.
class PrimaryGun final : public Gun {
    PROPWASH_COMPONENT(PrimaryGun)
public:
    static constexpr float convergeance = 300;  ///< m ahead of the aircraft where the fixed guns meet
    /// The gun's initialisation, then the first time on an aircraft it turns to the
    /// convergence point.
    void Initialize(ObjectData* d, bool firstTime) override;
    void GunUpdate(float dt) override;
};

/// A fixed forward gun on the pilot's secondary trigger.
class SecondaryGun final : public Gun {
    PROPWASH_COMPONENT(SecondaryGun)
public:
    static constexpr float convergeance = 300;  ///< m ahead of the aircraft where the fixed guns meet
    void Initialize(ObjectData* d, bool firstTime) override;
    void GunUpdate(float dt) override;
};

}  // namespace propwash
