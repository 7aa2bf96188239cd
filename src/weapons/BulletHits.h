#pragma once
// BulletHits: the impact effects and sounds of one kind of ammunition: what a round
// throws up where it strikes mud, sand, stone, wood, metal or water, the burst of an
// explosive round, the puff of an adjusting (spotting) round, debris, and the hole it
// leaves in a part. Shared and read-only at run time; loaded from content/effects/.

#include <vector>

#include "platform/assets/DataAsset.h"
#include "platform/assets/TemplateRef.h"
#include "platform/sound/ClipAsset.h"

namespace propwash {

class Random;

class BulletHits final : public DataAsset {
public:
    void Reflect(Fields& f) override;
    /// Every effect must be named and loaded: a missing one is logged with the file and
    /// the field, and the ammunition using these hits is not usable.
    void OnLoaded() override;
    bool Usable() const { return usable_; }

    /// A random clip of explosionClips when `explosive` and there are any, else of
    /// metalClips; nullptr when the chosen list is empty.
    ClipRef GetClip(bool explosive, Random& random) const;

    TemplateRef mudHit, sandHit, stoneHit, woodHit, metalHit, waterHit;  ///< ground and object impacts
    TemplateRef explosiveHit;                                            ///< an explosive round's burst
    TemplateRef adjustingHit;                                            ///< a spotting round's puff on an object
    TemplateRef debris;                                                  ///< pieces knocked off an object
    TemplateRef bulletHole;                                              ///< left on the part, for good
    float debrisChance = 1;                                              ///< expected debris pieces per hit
    std::vector<ClipRef> metalClips;                                     ///< impact sounds on metal
    std::vector<ClipRef> explosionClips;                                 ///< burst sounds

private:
    bool usable_ = true;
};

}  // namespace propwash
