#pragma once
// MaterialsList: the materials of an aircraft by kind of part, used when an aircraft
// template is authored. ApplyMaterials gives every part of the aircraft the material
// of its kind and every mesh collider the aircraft's friction material.
//
// The kinds are classes of the airframe family (Airframe, Stabilizer, ControlSurface,
// Flap, Airfoil, AirfoilSkin, Wheel). The list names no class itself: the caller passes
// the kinds as rules, in the order they apply, so a part matched by several kinds ends
// with the last:
//
//   const MaterialsList::Rule rules[] = {
//       MaterialsList::Rule::For<Airframe>(&MaterialsList::airframeMat),
//       MaterialsList::Rule::For<Stabilizer>(&MaterialsList::stabilizerMat), ...};
//   list->ApplyMaterials(aircraft, rules);

#include <span>
#include <string>

#include "platform/assets/DataAsset.h"

namespace propwash {

class GameObject;
class Part;
class PartMaterial;

class MaterialsList final : public DataAsset {
public:
    /// One kind of part and the field of this list that holds its material.
    struct Rule {
        const PartMaterial* MaterialsList::*material = nullptr;
        bool (*matches)(const Part&) = nullptr;

        /// The rule for every part that is a T (descendants included).
        template <class T>
        static Rule For(const PartMaterial* MaterialsList::*material) {
            return {material, [](const Part& p) { return dynamic_cast<const T*>(&p) != nullptr; }};
        }
    };

    void Reflect(Fields& f) override;

    /// Every mesh collider of the hierarchy becomes convex with `aircraftMat`; then, rule
    /// by rule, every matching part (inactive ones included) gets the rule's material.
    void ApplyMaterials(GameObject& aircraft, std::span<const Rule> rules) const;

    const PartMaterial* airframeMat = nullptr;
    const PartMaterial* stabilizerMat = nullptr;
    const PartMaterial* controlsMat = nullptr;  ///< control surfaces and flaps
    const PartMaterial* sparMat = nullptr;      ///< wing sections
    const PartMaterial* skinMat = nullptr;
    const PartMaterial* wheelMat = nullptr;
    std::string aircraftMat;  ///< physical (friction) material of the aircraft's colliders
};

}  // namespace propwash
