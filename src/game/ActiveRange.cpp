#include "game/ActiveRange.h"

#include "game/PlayerCamera.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace propwash {

void ActiveRange::Reflect(Fields& f) { f("maxRange", maxRange)("concerned", concerned); }

void ActiveRange::OnStart() {
    active_ = true;
    maxRangeComp_ = maxRange * maxRange;
}

void ActiveRange::OnFrame() {
    const Transform* cam = PlayerCamera::camTr();
    if (!cam) return;
    const bool inside = (transform().position() - cam->position()).SqrLength() < maxRangeComp_;
    if (inside == active_) return;
    active_ = inside;
    for (const Ref<GameObject>& object : concerned)
        if (GameObject* o = object.get()) o->SetActive(inside);
}

}  // namespace propwash
