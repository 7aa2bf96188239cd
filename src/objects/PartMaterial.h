#pragma once
// PartMaterial: what a part is made of. It sets the part's hit points, whether it can
// catch fire and how readily, the fire effect it shows, and how it resists bullets.
// Shared and read-only at run time; loaded from content/materials/.

#include "platform/assets/DataAsset.h"
#include "platform/assets/TemplateRef.h"

namespace propwash {

class PartMaterial final : public DataAsset {
public:
    void Reflect(Fields& f) override;

    float hp = 20;           ///< damage units (kJ for bullets) of a part made of it
    float hpPerSq = 5;       ///< damage units per m² of surface, for parts whose hp follows from their area
    bool ignitable = false;  ///< parts of this material can catch fire
    float burningChance =
        0.2f;  ///< ignition chance per hit of a wrecked part (integrity 0), before the fire coefficient
    TemplateRef burningEffect;  ///< fire effect template, carrying its sound source; may be absent
    float armor = 1;            ///< mm, resistance to penetration, in the ammunition's penetration unit
    float totalThickness = 2;   ///< mm, thickness that absorbs a penetrating bullet's energy
};

}  // namespace propwash
