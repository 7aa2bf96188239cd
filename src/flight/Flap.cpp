#include "flight/Flap.h"

#include "platform/core/Fields.h"

namespace propwash {

void Flap::Reflect(Fields& f) {
    Airframe::Reflect(f);
    f("miniFoil", miniFoil)("extendedRipSpeed", extendedRipSpeed).Range(0, 1e4);
}

void Flap::Initialize(ObjectData* d, bool firstTime) {
    Airframe::Initialize(d, firstTime);
    if (firstTime) miniFoil.Init(transform());
}

}  // namespace propwash
