#pragma once
// FuelTank: a tank part of the fuel the aircraft's engines draw from. A stand-in until
// the fuel system is built: for now it is only a damageable part with its mass; it
// holds no fuel, feeds no engine and does not leak.

#include "objects/Part.h"

namespace propwash {

class FuelTank : public Part {
    PROPWASH_COMPONENT(FuelTank)
};

}  // namespace propwash
