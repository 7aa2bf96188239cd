#include "weapons/Explosion.h"

#include <vector>

#include "game/GameManager.h"
#include "objects/OrvObject.h"

namespace propwash {

void Explosion::ExplosionDamage(Vec3 pos, float tntMass, float totalMass) {
    // A blast may destroy objects and so change the registry: walk a snapshot.
    const std::vector<Ref<OrvObject>> objects = GameManager::orvObjects;
    for (const Ref<OrvObject>& ref : objects)
        if (OrvObject* o = ref.get()) o->Explosion(pos, tntMass, totalMass);
}

}  // namespace propwash
