#include "weapons/GunPreset.h"

#include "objects/PartMaterial.h"
#include "platform/core/Fields.h"
#include "weapons/AmmunitionPreset.h"

namespace propwash {

void GunPreset::Reflect(Fields& f) {
    f("Name", Name)("mass", mass)("material", material)("ammunition", ammunition);
    f("FireRate", FireRate)("dispersion", dispersion)("FireFX", FireFX);
}

void GunPreset::OnLoaded() { usable_ = ammunition && ammunition->Usable() && FireRate > 0; }

}  // namespace propwash
