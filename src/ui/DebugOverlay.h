#pragma once
// DebugOverlay: a few lines of text in the top-left corner of every frame: frames
// per second from the real frame time, and the player's indicated air speed,
// altitude above sea level, heading, throttle (and boost), first engine's speed and,
// for a type with fixed guns, the rounds they have left. Drawn through the render
// backend's screen text, so it costs no widgets and shows in headless runs' draw lists too.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Color.h"

namespace propwash {

class DebugOverlay final : public Component {
    PROPWASH_COMPONENT(DebugOverlay)
public:
    void Reflect(Fields& f) override;
    void OnFrame() override;

    /// Frames per second over roughly the last `smoothTime`; 0 before the first frame.
    float framesPerSecond() const { return seconds_ > 0 ? frames_ / seconds_ : 0; }
    /// The lines of this frame's overlay, top first.
    std::vector<std::string> Lines() const;

    // Authored.
    bool visible = true;
    float smoothTime = 0.5f;  ///< s, time constant of the frame-rate window
    Vec2 margin{8, 8};        ///< px from the top-left corner
    float pixelHeight = 16;   ///< px, a line's height
    Color color{1, 1, 0.6f, 1};

private:
    float frames_ = 0;   ///< frames counted, each fading with its age
    float seconds_ = 0;  ///< s of real time, fading alike
};

}  // namespace propwash
