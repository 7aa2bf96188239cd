#include "weapons/BulletHits.h"

#include "platform/core/Fields.h"
#include "platform/core/Random.h"

namespace propwash {

void BulletHits::Reflect(Fields& f) {
    f("mudHit", mudHit)("sandHit", sandHit)("stoneHit", stoneHit)("woodHit", woodHit)("metalHit", metalHit);
    f("waterHit", waterHit)("explosiveHit", explosiveHit)("adjustingHit", adjustingHit)("debris", debris);
    f("bulletHole", bulletHole)("debrisChance", debrisChance)("metalClips", metalClips);
    f("explosionClips", explosionClips);
}

void BulletHits::OnLoaded() {}

ClipRef BulletHits::GetClip(bool explosive, Random& random) const {
    const std::vector<ClipRef>& list = explosive && !explosionClips.empty() ? explosionClips : metalClips;
    if (list.empty()) return nullptr;
    return list[size_t(random.Range(0, int(list.size())))];
}

}  // namespace propwash
