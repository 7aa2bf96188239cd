#pragma once
// SeaSurface: the sea drawn as one flat, slightly translucent sheet at sea level (y = 0).
// It is a square reaching past the view range on every side, and each frame it moves to
// stay under the main camera in x and z (in whole steps of `snap`), so it never ends in
// view. A MeshRenderer on the same object draws it.

#include "environment/ViewCamera.h"
#include "platform/core/Component.h"
#include "platform/render/MaterialAsset.h"

namespace propwash {

class SeaSurface final : public Component {
    PROPWASH_COMPONENT(SeaSurface)
public:
    void Reflect(Fields& f) override;
    /// Builds the sheet and places it under the camera.
    void OnStart() override;
    /// Follows the camera.
    void OnFrame() override;

    /// Moves the sheet under `viewer` (m, world), at sea level.
    void Follow(Vec3 viewer);
    /// m, half the sheet's side as built.
    float halfSize() const { return halfSize_; }

    // Authored.
    float reach = 0;                          ///< m past the viewer the sheet reaches; 0: 10% past the view range
    float snap = 250;                         ///< m, the sheet moves in steps of this
    Color color{0.06f, 0.20f, 0.30f, 0.85f};  ///< used when no material is given
    MaterialRef material;                     ///< none: content/render/sea, or a plain translucent one of `color`

private:
    ViewCamera camera_;
    float halfSize_ = 0;  ///< m, half the side of the square sheet
};

}  // namespace propwash
