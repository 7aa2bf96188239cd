#pragma once
// Quadrangle: the outline of one lifting element in world coordinates ("Bot" the root
// end, "Top" the tip end). MiniAirfoil: a single four-cornered lifting element, what a
// torn-off control surface or flap flies with.

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace propwash {

class AirfoilPreset;
class Fields;
class GameObject;
class Part;
class Transform;

struct Quadrangle {
    /// Chordwise place of the lift line, from the trailing edge towards the leading edge.
    static constexpr float liftLine = 0.75f;

    void Reflect(Fields& f);

    Vec3 BotLiftPos() const { return trailingBot + (leadingBot - trailingBot) * liftLine; }
    Vec3 TopLiftPos() const { return trailingTop + (leadingTop - trailingTop) * liftLine; }
    /// Span direction from root to tip along the lift line.
    Vec3 LiftLine() const { return (TopLiftPos() - BotLiftPos()).Normalized(); }
    Vec3 AerodynamicCenter() const { return (BotLiftPos() + TopLiftPos()) * 0.5f; }
    /// Direction from the trailing edge to the leading edge.
    Vec3 ChordLine() const {
        return ((leadingTop + leadingBot) * 0.5f - (trailingTop + trailingBot) * 0.5f).Normalized();
    }
    /// m², two triangles split along the leadingBot–trailingTop diagonal.
    float Area() const;

    Vec3 leadingTop;   ///< m, world: leading edge at the tip
    Vec3 leadingBot;   ///< m, world: leading edge at the root
    Vec3 trailingTop;  ///< m, world: trailing edge at the tip
    Vec3 trailingBot;  ///< m, world: trailing edge at the root
};

struct MiniAirfoil {
    void Reflect(Fields& f);

    /// Finds or creates the shape transform of `transform`, then builds the outline.
    void Init(Transform& transform);
    /// The outline from the shape's world position, axes and local scale (x span, z chord).
    void CalculateAerofoilStructure();
    /// Lift and drag of the element on `part`'s rigid body, scaled by its integrity;
    /// below the water surface at 40 kg/m³. Non-finite forces are dropped.
    void ApplyForces(Part& part);

    const AirfoilPreset* airfoil = nullptr;  ///< profile; absent: the symmetric formulas
    Ref<GameObject> tr;                      ///< shape: inactive child "<name> Shape"
    Quadrangle mainQuad;                     ///< outline, recomputed from the shape
    Vec3 rootLiftPos;                        ///< m, world: root end of the lift line
    Vec3 tipLiftPos;                         ///< m, world: tip end of the lift line
};

}  // namespace propwash
