#include "weapons/BulletHits.h"

#include <string>
#include <utility>

#include "platform/assets/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"

namespace propwash {

void BulletHits::Reflect(Fields& f) {
    f("mudHit", mudHit)("sandHit", sandHit)("stoneHit", stoneHit)("woodHit", woodHit)("metalHit", metalHit);
    f("waterHit", waterHit)("explosiveHit", explosiveHit)("adjustingHit", adjustingHit)("debris", debris);
    f("bulletHole", bulletHole)("debrisChance", debrisChance)("metalClips", metalClips);
    f("explosionClips", explosionClips);
}

void BulletHits::OnLoaded() {
    const std::string file = Assets::DisplayFile(assetPath());
    const std::pair<const char*, const TemplateRef*> effects[] = {{"mudHit", &mudHit},
                                                                  {"sandHit", &sandHit},
                                                                  {"stoneHit", &stoneHit},
                                                                  {"woodHit", &woodHit},
                                                                  {"metalHit", &metalHit},
                                                                  {"waterHit", &waterHit},
                                                                  {"explosiveHit", &explosiveHit},
                                                                  {"adjustingHit", &adjustingHit},
                                                                  {"debris", &debris},
                                                                  {"bulletHole", &bulletHole}};
    for (auto [field, ref] : effects) {
        if (ref->get()) continue;
        usable_ = false;
        // A named template that failed to load was reported by its reader.
        if (ref->path().empty()) Log::Error(Cat(file, ": /", field, ": no effect template named"));
    }
}

ClipRef BulletHits::GetClip(bool explosive, Random& random) const {
    const std::vector<ClipRef>& list = explosive && !explosionClips.empty() ? explosionClips : metalClips;
    if (list.empty()) return nullptr;
    return list[size_t(random.Range(0, int(list.size())))];
}

}  // namespace propwash
