#pragma once
// Part: a damageable element of a complex object (wing section, skin, control surface,
// engine, propeller, tank, radiator, gun, bomb, crew member). Its hit points come from
// its material; its integrity `structureDamage` falls from 1 (intact) to 0 as damage
// spends them, and at 0 the part is ripped. Ignitable parts may catch fire, and a
// burning part keeps damaging every part of its object, the closer the more. A ripped
// structural part may be detached: it leaves as a falling piece with its own body.
//
// Descendants override the virtual operations; callers go through the base. An
// override of one Damage or Burning form hides the other: add `using Part::Damage;`
// (or `using Part::Burning;`) beside it.

#include <vector>

#include "objects/ObjectElement.h"

namespace propwash {

class ParticleEmitter;
class PartMaterial;
class SoundSource;

class Part : public ObjectElement {
    PROPWASH_COMPONENT(Part)
public:
    static constexpr float burnRate = 0.03f;             ///< 1/s, integrity a fire takes per unit of ratio
    static constexpr float maxIgnitionIntegrity = 0.8f;  ///< at or above this integrity a part never ignites

    void Reflect(Fields& f) override;

    /// Both are `emptyMass`: a plain part carries no consumables.
    float Mass() const override;
    float EmptyMass() const override;
    /// Takes the object's references and, when `firstTime`, the material's hit points.
    /// Without a material: logs "<name> has no material attached"; the part keeps its
    /// authored hit points and never ignites, and the rest of the object initialises.
    void Initialize(ObjectData* d, bool firstTime) override;

    /// Structural damage in damage units (bullets deal kJ): the integrity falls by
    /// damage / `hp`, clamped to [0, 1], and the part is ripped when it reaches 0. With no
    /// hit points left, any positive damage takes the integrity to 0. `calibre` (mm) and
    /// `fireCoeff` (the attacker's fire multiplier) serve the overrides; the base ignores them.
    virtual void Damage(float damage, float calibre, float fireCoeff);
    /// Damage without calibre or fire: the three-argument form with 0 and 0.
    virtual void Damage(float damage);
    /// Sets the part on fire for good: clones the material's fire effect on the first
    /// ignition (none if the material has none) and plays it.
    virtual void Burn();
    /// With `receive`, takes fire damage at `coeff` times burnRate per second of frame time
    /// (unclamped; no rip follows here). Without, spreads this part's fire, if it burns, to
    /// every part of its object (itself included) by its `burningRatios`.
    virtual void Burning(bool receive, float coeff);
    /// Marks the part destroyed (once): ripped, integrity 0.
    virtual void Rip();

    /// Ignition attempt after a hit: below maxIgnitionIntegrity, an ignitable part that
    /// does not burn yet catches fire with chance lerp(burningChance, 0, integrity)·fireCoeff.
    void TryBurn(float fireCoeff);
    /// The burning update, each frame (or step) for parts that can burn: Burning(false, 0).
    void Burning();
    /// Cuts the part and its hierarchy off its object: the object loses their full mass,
    /// and they fall as a new object "<name> Ripped Off" with its own body, moving as the
    /// point of the object's body they left, removed after detachedLifeTime of game time.
    /// The detached parts stay in the former object's `parts`. Returns the new object,
    /// or nullptr (logged) when the part is its object's root.
    GameObject* Detach();

    static constexpr double detachedLifeTime = 60;  ///< s of game time before a detached piece is removed

    Ref<ParticleEmitter> burningEffect;  ///< the fire effect, cloned from the material at the first ignition

protected:
    Ref<SoundSource> burningAudio;  ///< the sound source carried by the fire effect

public:
    std::vector<float> burningRatios;        ///< per entry of the object's parts: the share of this fire it takes
    const PartMaterial* material = nullptr;  ///< what the part is made of
    float emptyMass = 0;                     ///< kg, the part without contents
    float hp = 20;  ///< damage units that take the integrity from 1 to 0; the material's at first initialisation
    float structureDamage = 1;  ///< integrity: 1 intact, 0 destroyed; fire may take it below 0
    bool ripped = false;        ///< the part has been ripped
    bool burning = false;       ///< on fire; never put out
};

}  // namespace propwash
