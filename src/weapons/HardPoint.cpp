#include "weapons/HardPoint.h"

#include "objects/OrvAircraft.h"
#include "platform/core/Fields.h"

namespace propwash {

void HardPoint::Reflect(Fields& f) { f("selected", selected)("priority", priority)("weightCarried", weightCarried); }

void HardPoint::LoadGroup() {}

HardPoint* HardPoint::BestHardPoint() const {
    const OrvAircraft* a = aircraft.get();
    if (!a) return nullptr;
    HardPoint* best = nullptr;
    int32_t bestPriority = -1;
    float bestWeight = 0;
    for (const Ref<HardPoint>& ref : a->hardPoints) {
        HardPoint* h = ref.get();
        if (!h) continue;
        if (h->priority > bestPriority || (h->weightCarried > bestWeight && h->priority >= bestPriority)) {
            best = h;
            bestPriority = h->priority;
            bestWeight = h->weightCarried;
        }
    }
    return bestPriority == -1 ? nullptr : best;
}

bool HardPoint::Drop() { return false; }

}  // namespace propwash
