#include "weapons/AmmunitionPreset.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/assets/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/physics/Collider.h"
#include "platform/render/MaterialAsset.h"
#include "weapons/Ballistics.h"
#include "weapons/BulletHits.h"

namespace propwash {

/// A belt entry is a full bullet type, or the name of one of `bulletTypes` ("API"), filled
/// in once the whole file is read.
template <>
struct FieldTraits<AmmunitionPreset::BulletPreset> {
    using BulletPreset = AmmunitionPreset::BulletPreset;
    static bool Read(BulletPreset& v, const Json& j, LoadContext& ctx) {
        if (j.is_string()) {
            v = {};
            v.namedType = j.get<std::string>();
            return true;
        }
        if (!j.is_object()) {
            ctx.Error(std::string("expected a bullet type or its name, found ") + detail::JsonTypeName(j));
            return false;
        }
        return Fields::Load(v, j, ctx);
    }
    static void Write(const BulletPreset& v, Json& out) { out = Fields::Dump(const_cast<BulletPreset&>(v)); }
    static void Copy(BulletPreset& d, const BulletPreset& s, const CloneMap& m) { Fields::Copy(d, s, m); }
};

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
    const std::string file = Assets::DisplayFile(assetPath());
    auto fail = [&](const std::string& field, const std::string& what) {
        Log::Error(Cat(file, ": /", field, ": ", what));
        usable_ = false;
    };
    if (!(mass > 0)) fail("mass", Cat(mass, " g is not positive"));
    if (!(caliber > 0)) fail("caliber", Cat(caliber, " mm is not positive"));
    if (!(defaultMuzzleVel > 0)) fail("defaultMuzzleVel", Cat(defaultMuzzleVel, " m/s is not positive"));

    for (std::size_t i = 0; i < bulletTypes.size(); ++i)
        if (!bulletTypes[i].namedType.empty()) {
            fail(Cat("bulletTypes/", i), "expected a bullet type, found a name");
            bulletTypes[i].namedType.clear();
        }
    if (bullets.empty()) fail("bullets", "the belt is empty");
    for (std::size_t i = 0; i < bullets.size(); ++i) {
        BulletPreset& b = bullets[i];
        if (b.namedType.empty()) continue;
        const std::string wanted = b.namedType;
        auto it = std::find_if(bulletTypes.begin(), bulletTypes.end(),
                               [&](const BulletPreset& t) { return t.name == wanted; });
        if (it == bulletTypes.end()) {
            fail(Cat("bullets/", i), Cat("no bullet type \"", wanted, "\""));
            b.name = wanted;
        } else {
            b = *it;
        }
        b.namedType.clear();
    }

    if (!bulletHits)
        fail("bulletHits", "no impact effects named");
    else if (!bulletHits->Usable())
        fail("bulletHits", Cat("\"", bulletHits->assetPath(), "\" is not usable"));
    if (ricochetAlpha < noRicochetAlpha)
        Log::Warning(Cat(file, ": ricochetAlpha ", ricochetAlpha, " is below noRicochetAlpha ", noRicochetAlpha));

    // The back reference would be a loading cycle if authored, so the owner sets it.
    for (auto* list : {&bullets, &bulletTypes})
        for (auto& b : *list)
            if (!b.ammunition) b.ammunition = this;
}

const TemplateRef& AmmunitionPreset::BulletPreset::EnvironmentHit(const Collider& collider) const {
    static const TemplateRef none;
    const BulletHits* hits = ammunition ? ammunition->bulletHits : nullptr;
    std::string_view material = collider.material;
    constexpr std::string_view kInstance = " (Instance)";
    if (std::size_t at = material.find(kInstance); at != std::string_view::npos) material = material.substr(0, at);
    // The effect of each physical material, by member of BulletHits.
    using Member = TemplateRef BulletHits::*;
    const std::pair<std::string_view, Member> table[] = {
        {"Wood", &BulletHits::woodHit},   {"Sand", &BulletHits::sandHit},   {"Mud", &BulletHits::mudHit},
        {"Stone", &BulletHits::stoneHit}, {"Metal", &BulletHits::metalHit}, {"Water", &BulletHits::waterHit},
        {"Wheel", &BulletHits::woodHit}};
    Member member = nullptr;
    for (const auto& [key, m] : table)
        if (material == key) member = m;
    if (!member) {
        if (material.empty())
            Log::Error(Cat("The collider : ", material, " has no physical material assiocated"));
        else
            Log::Error(Cat("The physic material : ", material, " has no effect associated"));
        member = &BulletHits::woodHit;
    }
    const TemplateRef* effect = hits ? &(hits->*member) : &none;
    return *effect;
}

const TemplateRef& AmmunitionPreset::BulletPreset::AircraftHit() const {
    static const TemplateRef none;
    const BulletHits* hits = ammunition ? ammunition->bulletHits : nullptr;
    if (!hits) return none;
    if (explosive) return hits->explosiveHit;
    if (adjusting) return hits->adjustingHit;
    return hits->metalHit;
}

float AmmunitionPreset::KineticEnergy() const { return Ballistics::KineticEnergy(mass, defaultMuzzleVel); }

float AmmunitionPreset::DragConstant() const { return Ballistics::DragConstant(caliber, mass); }

}  // namespace propwash
