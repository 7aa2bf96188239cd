#pragma once
// AVM: an aircraft's audio-visual manager, owner of its cockpit and external sound groups.
// A stand-in until the aircraft's sound and effects are built: for now it only marks the
// hierarchy's manager, which the object's data finds; it plays and shows nothing.

#include "objects/ObjectElement.h"

namespace propwash {

class AVM final : public ObjectElement {
    PROPWASH_COMPONENT(AVM)
public:
    ~AVM() override;
};

}  // namespace propwash
