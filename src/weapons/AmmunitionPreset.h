#pragma once
// AmmunitionPreset: one cartridge as data: calibre, masses, muzzle velocity, the impact
// angles between which bullets start to glance off, the tracer's look, and the belt of
// bullet types the guns fire in turn (ball, explosive, armour-piercing, tracer, ...).

#include <string>
#include <vector>

#include "platform/assets/DataAsset.h"
#include "platform/render/Color.h"

namespace propwash {

class BulletHits;
class Collider;
class GameObject;
class MaterialAsset;
class Scene;
class TemplateRef;

class AmmunitionPreset final : public DataAsset {
public:
    /// One bullet type of the belt.
    struct BulletPreset {
        void Reflect(Fields& f);

        std::string name = "New Bullet";               ///< the bullet object is named "<ammunition> <name>"
        const AmmunitionPreset* ammunition = nullptr;  ///< owning ammunition; set on loading when not authored
        float penetration = 10;                        ///< at muzzle energy, in the unit of a material's armour
        float fireMultiplier = 1;                      ///< multiplies the chance to set a hit part on fire
        float tntMass = 5;                             ///< g, explosive filler
        bool armorPiercing = true;                     ///< descriptive only
        bool explosive = false;                        ///< explodes on impact
        bool fuze = false;                             ///< explodes whenever it ends, also without impact
        bool adjusting = false;                        ///< a hit on an object shows the adjusting effect
        bool tracer = false;                           ///< draws a tracer line
        /// Loading only: the entry of `bulletTypes` a belt entry written as a name refers to.
        std::string namedType;

        /// A template bullet object of this type (named "<ammunition> <name>", layer 10,
        /// with a tracer line for tracer types), inactive, for a gun to clone and fire.
        GameObject* CreateBullet(Scene& scene) const;
        /// The effect of a hit on terrain or a building, by the name of `collider`'s
        /// physical material (wood for unknown ones, logged).
        const TemplateRef& EnvironmentHit(const Collider& collider) const;
        /// The effect of a hit on a simulated object: explosive, else adjusting, else metal.
        const TemplateRef& AircraftHit() const;
    };

    void Reflect(Fields& f) override;
    /// Fills belt entries written as names from `bulletTypes` and links every bullet type
    /// to this ammunition. Masses, calibre and muzzle velocity that are not positive, an
    /// empty belt, a name no bullet type has and missing or unusable impact effects are
    /// errors that leave it unusable; ricochet angles in the wrong order are a warning.
    void OnLoaded() override;

    /// J, energy of a bullet at the muzzle.
    float KineticEnergy() const;
    /// 1/m, the quadratic drag constant of its bullets.
    float DragConstant() const;
    /// True when guns may fire it: positive mass, calibre and muzzle velocity, a belt whose
    /// every entry names a known bullet type, and usable impact effects. What is wrong is
    /// logged at loading as an error naming the file and the field.
    bool Usable() const { return usable_; }

    float caliber = 7.62f;                          ///< mm, bullet diameter
    float caseLength = 51;                          ///< mm, descriptive only
    float mass = 10.5f;                             ///< g, projectile
    float cartridgeMass = 25.4f;                    ///< g, whole cartridge, for the carried ammunition mass
    float noRicochetAlpha = 50;                     ///< degrees from the normal below which no bullet glances off
    float ricochetAlpha = 80;                       ///< degrees from the normal from which every bullet glances off
    float defaultMuzzleVel = 750;                   ///< m/s
    Color tracerColor = Color::White();             ///< tracer line colour, both ends
    const MaterialAsset* tracerMaterial = nullptr;  ///< tracer line material
    const MaterialAsset* trailMaterial = nullptr;   ///< smoke trail material; no trail when none
    float tracerLength = 5;                         ///< m
    float tracerWidth = 0.45f;                      ///< m
    const BulletHits* bulletHits = nullptr;         ///< impact effects and sounds
    /// Named bullet types the belt may refer to by name ("belt": ["API", "API", "APIT"]).
    std::vector<BulletPreset> bulletTypes;
    std::vector<BulletPreset> bullets = std::vector<BulletPreset>(3);  ///< the belt, fired in cyclic order

private:
    bool usable_ = true;
};

}  // namespace propwash
