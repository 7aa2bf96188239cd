#pragma once
// Flap: a wing flap part. It acts through the flap strips of its wing; the part itself
// only decides when an extended flap is torn off. A stand-in until the control surfaces
// are built: for now it is never torn off, takes no over-stress and does not float.

#include "flight/Airframe.h"
#include "flight/MiniAirfoil.h"

namespace propwash {

class Flap : public Airframe {
    PROPWASH_COMPONENT(Flap)
public:
    void Reflect(Fields& f) override;
    /// Airframe initialisation; when `firstTime`, the mini-foil's shape and outline.
    void Initialize(ObjectData* d, bool firstTime) override;
    /// Replaces the base airframe step.
    void OnStep() override {}

    MiniAirfoil miniFoil;         ///< outline and profile
    float extendedRipSpeed = 60;  ///< m/s indicated at which a fully lowered flap starts to tear off
};

}  // namespace propwash
