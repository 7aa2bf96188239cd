#pragma once
// BombardierSeat: the bombardier's place in a bomber, with its bombsight. A stand-in
// until the bombing system is built: for now it is an element with its mass that marks
// the place; there is no bombsight, no aiming and no release from it.

#include "objects/ObjectElement.h"

namespace propwash {

class BombardierSeat : public ObjectElement {
    PROPWASH_COMPONENT(BombardierSeat)
};

}  // namespace propwash
