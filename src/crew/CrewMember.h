#pragma once
// CrewMember: a member of an object's crew, a damageable part that mans its seats. A
// stand-in until the crew system is built: for now it is a part with a stamina that the
// aircraft reads and nothing lowers yet; it mans no seats and does not feel the g-load.

#include "objects/Part.h"

namespace propwash {

class CrewMember final : public Part {
    PROPWASH_COMPONENT(CrewMember)
public:
    ~CrewMember() override;

    float stamina = 1;  ///< fitness to act, 0..1: 1 fresh, lower under sustained g
};

}  // namespace propwash
