#pragma once
// HardPoint: a point of an aircraft that carries stores (bombs) and releases them one by
// one. Among an aircraft's hard points the one to release next is the one of highest
// `priority`, the heaviest among equals; an emptied hard point has priority -1. A
// stand-in until the stores are built: for now it only picks the hard point to release
// from; LoadGroup() loads nothing and Drop() releases nothing.

#include <cstdint>

#include "objects/ObjectElement.h"

namespace propwash {

class HardPoint : public ObjectElement {
    PROPWASH_COMPONENT(HardPoint)
public:
    void Reflect(Fields& f) override;

    /// Loads the selected option of stores; `selected` 0 is an empty hard point.
    void LoadGroup();
    /// The hard point of this one's aircraft to release from next, or nullptr when every
    /// one has priority -1. Full ties keep the earlier hard point.
    HardPoint* BestHardPoint() const;
    /// Releases the next store; false when nothing left.
    virtual bool Drop();

    int32_t selected = 0;     ///< chosen load option, 1-based; 0 empty
    int32_t priority = 0;     ///< release preference; -1 once empty
    float weightCarried = 0;  ///< kg of stores loaded and not yet released
};

}  // namespace propwash
