#include "weapons/AmmunitionPreset.h"

#include "platform/assets/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/render/MaterialAsset.h"
#include "weapons/Ballistics.h"
#include "weapons/BulletHits.h"

namespace propwash {

void AmmunitionPreset::BulletPreset::Reflect(Fields& f) {
    f("name", name)("ammunition", ammunition)("penetration", penetration)("fireMultiplier", fireMultiplier);
    f("tntMass", tntMass)("armorPiercing", armorPiercing)("explosive", explosive)("fuze", fuze);
    f("adjusting", adjusting)("tracer", tracer);
}

void AmmunitionPreset::Reflect(Fields& f) {
    f("caliber", caliber)("caseLength", caseLength)("mass", mass)("cartridgeMass", cartridgeMass);
    f("noRicochetAlpha", noRicochetAlpha)("ricochetAlpha", ricochetAlpha)("defaultMuzzleVel", defaultMuzzleVel);
    f("tracerColor", tracerColor)("tracerMaterial", tracerMaterial)("trailMaterial", trailMaterial);
    f("tracerLength", tracerLength)("tracerWidth", tracerWidth)("bulletHits", bulletHits);
    f("bulletTypes", bulletTypes)("bullets", bullets);
}

void AmmunitionPreset::OnLoaded() {
    // The back reference would be a loading cycle if authored, so the owner sets it.
    for (auto& b : bullets)
        if (!b.ammunition) b.ammunition = this;
    const std::string file = Assets::DisplayFile(assetPath());
    if (!(mass > 0)) Log::Warning(Cat(file, ": mass ", mass, " g is not positive; its bullets fly without drag"));
    if (!(caliber > 0))
        Log::Warning(Cat(file, ": caliber ", caliber, " mm is not positive; its bullets fly without drag"));
    if (!(defaultMuzzleVel > 0))
        Log::Warning(
            Cat(file, ": defaultMuzzleVel ", defaultMuzzleVel, " m/s is not positive; its bullets penetrate nothing"));
    if (ricochetAlpha < noRicochetAlpha)
        Log::Warning(Cat(file, ": ricochetAlpha ", ricochetAlpha, " is below noRicochetAlpha ", noRicochetAlpha));
}

const TemplateRef& AmmunitionPreset::BulletPreset::EnvironmentHit(const Collider&) const {
    static const TemplateRef none;
    return ammunition && ammunition->bulletHits ? ammunition->bulletHits->woodHit : none;
}

const TemplateRef& AmmunitionPreset::BulletPreset::AircraftHit() const {
    static const TemplateRef none;
    return ammunition && ammunition->bulletHits ? ammunition->bulletHits->metalHit : none;
}

float AmmunitionPreset::KineticEnergy() const { return Ballistics::KineticEnergy(mass, defaultMuzzleVel); }

float AmmunitionPreset::DragConstant() const { return Ballistics::DragConstant(caliber, mass); }

}  // namespace propwash
