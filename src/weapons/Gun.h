#pragma once
// Gun: a damageable part that fires from a magazine of `clipAmmo` rounds with spare
// clips. Fixed forward guns of an aircraft are PrimaryGun and SecondaryGun, fired by the
// pilot through the aircraft's commands; turret guns are plain Guns. A stand-in until
// the guns and their ballistics are built: for now it keeps the rounds, the spare clips
// and the trigger state; it spends no rounds and fires no bullets.

#include <cstdint>

#include "objects/Part.h"

namespace propwash {

class Gun : public Part {
    PROPWASH_COMPONENT(Gun)
public:
    void Reflect(Fields& f) override;
    /// Part initialisation; the first time, a full clip and the spare clips.
    void Initialize(ObjectData* d, bool firstTime) override;

    /// Holds or releases the trigger; a gun with an empty clip does not fire.
    void Trigger(bool isFiring);
    /// With a spare clip and a clip that is not full: a full clip, one spare fewer.
    void Reload();

    int32_t clipAmmo = 100;       ///< rounds per clip
    int32_t additionalClips = 0;  ///< spare clips at start
    bool firing = false;          ///< trigger held and allowed
    int32_t clips = 0;            ///< spare clips left
    int32_t ammo = 0;             ///< rounds left in the current clip
};

/// A fixed forward gun on the pilot's primary trigger.
class PrimaryGun final : public Gun {
    PROPWASH_COMPONENT(PrimaryGun)
};

/// A fixed forward gun on the pilot's secondary trigger.
class SecondaryGun final : public Gun {
    PROPWASH_COMPONENT(SecondaryGun)
};

}  // namespace propwash
