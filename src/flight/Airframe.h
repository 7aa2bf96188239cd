#pragma once
// Airframe: the structural kind of part. Wing sections, tail surfaces, control surfaces,
// flaps, skins, wheels and the fuselage derive from it. On top of the damage of Part it
// adds hit points that follow the part's area, over-stress damage when the aircraft pulls
// more g or flies faster than the part bears, buoyancy on water, and what a rip does: the
// aircraft may be destroyed, another part may go with it, and the part is torn off as a
// free body or swapped for its broken model.
//
// The base physics step (g over-stress, then buoyancy) runs for airframe kinds without a
// step of their own; wing sections, tail surfaces, control surfaces, flaps and the
// fuselage replace it.

#include "objects/Part.h"
#include "platform/core/Math.h"

namespace propwash {

class GameObject;

class Airframe : public Part {
    PROPWASH_COMPONENT(Airframe)
public:
    void Reflect(Fields& f) override;

    /// Part initialisation, then, on an aircraft and when `firstTime`: the limits from the
    /// aircraft (g ×1.5), a toughness drawn in [0.8, 1.3], full spawn buoyancy and hit points
    /// from `area` × the material's hpPerSq. Stops after the base when the material is missing.
    void Initialize(ObjectData* d, bool firstTime) override;
    /// Once: Part's rip, then the aircraft destroyed when `vital`, `ripOnRip` ripped, and the
    /// part torn off when `detachable` or else replaced by `brokenModel`.
    void Rip() override;
    /// The base step: g over-stress, then buoyancy at the part's own position.
    void OnStep() override;

    /// Over-stress accounting for one physics step: the g test when `g`, the indicated
    /// airspeed test when `spd`. Ripped and non-detachable parts take none.
    void ForcesStress(bool g, bool spd);
    /// Buoyancy for one physics step when the part is below the water surface (height 0),
    /// applied upwards at `center` (m, world).
    void Floating(Vec3 center);

    Ref<Part> ripOnRip;           ///< ripped together with this part
    bool vital = false;           ///< ripping this part destroys the aircraft
    bool detachable = true;       ///< a ripped part is torn off as a free body
    float area = 5;               ///< m², sets the hit points
    Ref<GameObject> brokenModel;  ///< shown in place of a ripped part that is not detachable
    bool buoyancy = false;        ///< the part floats (in the base step)
    float maxG = 12;              ///< g, load limit; from the aircraft at spawn
    float maxSpeed = 250;         ///< m/s indicated, speed limit; from the aircraft at spawn

protected:
    float stress = -1;        ///< over-stress accumulator, within -1..5
    float randToughness = 1;  ///< toughness factor, drawn at spawn
    float floatLevel = 0;     ///< buoyancy in weights; 10 at spawn, decays to 1 in the water
};

}  // namespace propwash
