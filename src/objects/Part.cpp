#include "objects/Part.h"

#include <algorithm>
#include <cmath>

#include "objects/FlightModel.h"
#include "objects/ObjectData.h"
#include "objects/PartMaterial.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/LineEffect.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/sound/SoundSource.h"

namespace propwash {

void Part::Reflect(Fields& f) {
    f("burningEffect", burningEffect)("burningAudio", burningAudio)("burningRatios", burningRatios);
    f("material", material)("emptyMass", emptyMass).Range(0, 1e6)("hp", hp).Range(0, 1e9);
    f("structureDamage", structureDamage);
    f("ripped", ripped)("burning", burning);
}

float Part::Mass() const { return emptyMass; }

float Part::EmptyMass() const { return emptyMass; }

void Part::Initialize(ObjectData* d, bool firstTime) {
    // A part without a material still belongs to its object (its mass counts, blasts and
    // detachment reach it) but keeps its authored hit points and never catches fire.
    ObjectElement::Initialize(d, firstTime);
    if (!material) {
        Log::Error(Cat(gameObject().name(), " has no material attached"));
        return;
    }
    if (firstTime) hp = material->hp;
}

void Part::Damage(float damage, float /*calibre*/, float /*fireCoeff*/) {
    // With no hit points left there is nothing to divide by: any positive damage
    // destroys the part. A NaN damage is no damage.
    float loss = hp > 0 ? damage / hp : (damage > 0 ? 1.0f : 0.0f);
    if (std::isnan(loss)) return;
    structureDamage = std::clamp(structureDamage - loss, 0.0f, 1.0f);
    if (structureDamage == 0 && !ripped) Rip();
}

void Part::Damage(float damage) { Damage(damage, 0, 0); }

void Part::TryBurn(float fireCoeff) {
    if (!material || !material->ignitable || burning) return;
    if (!(structureDamage < maxIgnitionIntegrity)) return;
    // Fire may have taken the integrity below 0; the chance is then the wrecked part's.
    float t = std::clamp(structureDamage, 0.0f, 1.0f);
    float p = material->burningChance * (1 - t) * fireCoeff;
    if (scene().random().Value() < p) Burn();
}

void Part::Burn() {
    if (!burningEffect && material) {
        if (const GameObject* effect = material->burningEffect.get()) {
            const Transform& self = transform();
            GameObject* fire = scene().Clone(*effect, self.position(), self.rotation(), &gameObject());
            burningEffect = fire->GetInChildren<ParticleEmitter>(true);
            burningAudio = fire->GetInChildren<SoundSource>(true);
        }
    }
    burning = true;
    if (ParticleEmitter* e = burningEffect.get()) e->Play();
    if (SoundSource* s = burningAudio.get()) s->Play();
}

void Part::Burning() { Burning(false, 0); }

void Part::Burning(bool receive, float coeff) {
    if (receive) {
        structureDamage -= burnRate * coeff * scene().time().deltaTime;
        return;
    }
    if (!burning) return;
    ObjectData* d = data.get();
    if (!d) return;
    // Parts that ignite set their ratios at initialisation; a part set on fire without
    // them (or whose object gained parts since) gets them now.
    if (burningRatios.size() != d->parts.size()) burningRatios = FlightModel::BurningCollateralRatios(*this);
    // Index by index: a part ripped by the fire may detach, but it keeps its entry.
    for (std::size_t i = 0; i < d->parts.size() && i < burningRatios.size(); ++i)
        if (Part* p = d->parts[i].get()) p->Burning(true, burningRatios[i]);
}

void Part::Rip() {
    if (ripped) return;
    ripped = true;
    structureDamage = 0;
}

GameObject* Part::Detach() {
    GameObject& self = gameObject();
    ObjectData* owner = data.get();
    if (owner && &owner->gameObject() == &self) {
        Log::Error(Cat(self.name(), " is the root of its object and cannot be detached"));
        return nullptr;
    }
    for (LineEffect* line : self.GetAllInChildren<LineEffect>(true)) line->SetEnabled(false);

    const std::vector<Part*> pieces = self.GetAllInChildren<Part>(true);
    if (owner) owner->mass -= FlightModel::TotalMass(pieces, false);

    const Transform& t = transform();
    const Vec3 position = t.position();
    GameObject* piece = scene().Create(self.name() + " Ripped Off");
    piece->transform().SetPose(position, t.rotation());
    auto* body = piece->Add<RigidBody>();
    if (const RigidBody* from = rb.get()) body->SetVelocity(from->GetPointVelocity(position));

    self.transform().SetParent(&piece->transform(), true);
    body->ResetCenterOfMass();
    body->ResetInertiaTensor();

    piece->Add<ObjectData>()->Initialize(false);
    scene().Destroy(piece, detachedLifeTime);
    return piece;
}

}  // namespace propwash
