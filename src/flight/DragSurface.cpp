#include "flight/DragSurface.h"

#include <cmath>

#include "flight/Aerodynamics.h"
#include "objects/ObjectData.h"
#include "objects/Part.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Animator.h"

namespace propwash {

void DragSurface::Reflect(Fields& f) {
    f("cd", cd)("animationFactor", animationFactor)("animParameter", animParameter);
}

void DragSurface::OnStart() {
    part = gameObject().Get<Part>();
    if (animParameter.empty()) return;
    anim = gameObject().GetInParents<Animator>();
    if (Animator* a = anim.get())
        animId_ = a->ParameterId(animParameter);
    else
        Log::Error(Cat(gameObject().name(), " has no animator for its drag parameter \"", animParameter, "\""));
}

void DragSurface::OnStep() {
    if (const Animator* a = anim.get(); a && animId_ >= 0 && std::size_t(animId_) < a->parameters().size()) {
        const float value = a->parameters()[std::size_t(animId_)].value;
        if (std::isfinite(value)) animationFactor = std::fmax(value, 0.0f);
    }
    // No drag coefficient (a door shut, gear up): no force to apply.
    const float coeff = cd * animationFactor;
    if (coeff == 0) return;
    const Part* p = part.get();
    if (!p) return;
    RigidBody* body = p->rb.get();
    const ObjectData* d = p->data.get();
    if (!body || !d) return;
    const Vec3 at = transform().position();
    const Vec3 force = Aerodynamics::ComputeDrag(body->GetPointVelocity(at), d->airDensity, 1, coeff, 1);
    if (force.IsFinite()) body->AddForceAtPosition(force, at);
}

}  // namespace propwash
