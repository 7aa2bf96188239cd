#include "weapons/GunPreset.h"

#include "objects/PartMaterial.h"
#include "platform/assets/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "weapons/AmmunitionPreset.h"

namespace propwash {

void GunPreset::Reflect(Fields& f) {
    f("Name", Name)("mass", mass)("material", material)("ammunition", ammunition)("WeaponType", WeaponType);
    f("FireRate", FireRate)("dispersion", dispersion)("FireFX", FireFX);
}

void GunPreset::OnLoaded() {
    const std::string file = Assets::DisplayFile(assetPath());
    usable_ = true;
    auto refuse = [&](const std::string& why) {
        Log::Error(Cat(file, ": ", why, "; its guns never fire"));
        usable_ = false;
    };
    // Negated comparisons so that a NaN is refused too.
    if (!(FireRate > 0)) refuse(Cat("FireRate ", FireRate, " rounds per minute is not positive"));
    if (!(dispersion >= 0)) refuse(Cat("dispersion ", dispersion, " degrees is negative"));
    if (!(mass >= 0)) refuse(Cat("mass ", mass, " kg is negative"));
    if (!ammunition)
        refuse("ammunition is missing");
    else if (!ammunition->Usable())
        refuse(Cat("ammunition ", Assets::DisplayFile(ammunition->assetPath()), " is not usable"));
}

}  // namespace propwash
