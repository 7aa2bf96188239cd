#pragma once
// OrvComplex: a simulated object made of damageable parts, with a crew and an
// explosion bubble, the sphere around it that weapons use to notice that something
// is near. An explosion damages each part by its own distance: blast, and shrapnel
// from the exploding body's casing.

#include <cstdint>

#include "objects/OrvObject.h"

namespace propwash {

class SphereCollider;

class OrvComplex : public OrvObject {
    PROPWASH_COMPONENT(OrvComplex)
public:
    static constexpr float explosionCoeff = 100;  ///< blast damage per kg of TNT, before dividing by d² (m²)
    static constexpr int bubbleLayer = 11;        ///< "ExplosionBubble": how bullets tell a bubble

    void Reflect(Fields& f) override;
    /// The object's creation, then the bubble's scene object goes to the bubble layer.
    void OnCreate() override;
    /// Reaches the object within a squared distance of 2000·kg m² of its position; then
    /// every present part closer than 500·kg m² takes blast and, by chance, shrapnel.
    void Explosion(Vec3 center, float kg, float totalKg) override;

    Ref<SphereCollider> bubble;  ///< the explosion bubble; may be absent
    int32_t hitsTaken = 0;       ///< rounds that struck one of its parts, for the report
};

}  // namespace propwash
