#pragma once
// GunPreset: one gun type as data: its mass and material as a damageable part, the
// cartridge it fires, its nominal rate of fire and scatter, and its muzzle flash.
// Shared and read-only at run time; loaded from content/presets/guns/.

#include <string>

#include "platform/assets/DataAsset.h"
#include "platform/assets/TemplateRef.h"
#include "platform/render/NamedEnum.h"

namespace propwash {

class AmmunitionPreset;
class PartMaterial;

class GunPreset final : public DataAsset {
public:
    enum class FiringMode { Auto = 0, Single = 1 };

    void Reflect(Fields& f) override;
    /// Checks the rate, the scatter, the mass and the ammunition: a rate that is not
    /// positive, a negative scatter or mass, or no usable ammunition is logged (file and
    /// field), and guns of this type never fire.
    void OnLoaded() override;
    /// True when guns of this type may fire: a usable ammunition, a positive rate and a
    /// scatter and mass that are not negative.
    bool Usable() const { return usable_; }

    std::string Name;                              ///< display name only
    float mass = 20;                               ///< kg, the gun without ammunition
    const PartMaterial* material = nullptr;        ///< damage material of the gun part
    const AmmunitionPreset* ammunition = nullptr;  ///< the cartridge it fires
    FiringMode WeaponType = FiringMode::Auto;      ///< descriptive only
    float FireRate = 600;                          ///< rounds per minute, nominal
    float dispersion = 1;                          ///< degrees, half-angle of the scatter
    TemplateRef FireFX;                            ///< muzzle flash effect template

private:
    bool usable_ = true;
};

inline constexpr EnumName<GunPreset::FiringMode> kFiringModeNames[] = {{GunPreset::FiringMode::Auto, "Auto"},
                                                                       {GunPreset::FiringMode::Single, "Single"}};
template <>
struct FieldTraits<GunPreset::FiringMode> : NamedEnumTraits<GunPreset::FiringMode, kFiringModeNames> {};

}  // namespace propwash
