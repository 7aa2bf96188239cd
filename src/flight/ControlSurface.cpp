#include "flight/ControlSurface.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

namespace propwash {

void ControlSurface::Reflect(Fields& f) {
    Airframe::Reflect(f);
    f("miniFoil", miniFoil)("controlState", controlState)("controlAngle", controlAngle);
    f("sinControlAngle", sinControlAngle)("maxDeflection", maxDeflection)("minDeflection", minDeflection);
    f("effectiveSpeed", effectiveSpeed).Range(0, 1e4);
}

void ControlSurface::Initialize(ObjectData* d, bool firstTime) {
    Airframe::Initialize(d, firstTime);
    if (firstTime) miniFoil.Init(transform());
}

float ControlSurface::ChordLength() const {
    if (const GameObject* shape = miniFoil.tr.get()) return shape->transform().localScale().z;
    // Not initialised yet (its owner may build first): the shape child by its name.
    const std::string name = gameObject().name() + " Shape";
    for (const Transform* c : transform().children())
        if (c->gameObject().name() == name) return c->localScale().z;
    return 0;
}

}  // namespace propwash
