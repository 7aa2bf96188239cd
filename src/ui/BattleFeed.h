#pragma once
// BattleFeed: the battle log's lines on screen as they happen. Each aircraft destroyed
// shows as one line ("83.4 s  Bf 109 G-6 (Axis) shot down by P-51D (Ally)") for
// `showSeconds` of game time, fading out over the last `fadeSeconds`, the newest at the
// bottom; at most `maxLines` at once. Drawn through the render backend's screen text like
// the debug overlay, so headless runs count its texts too. Game time: a paused game keeps
// its lines on screen.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Color.h"

namespace propwash {

class BattleFeed final : public Component {
    PROPWASH_COMPONENT(BattleFeed)
public:
    struct Line {
        std::string text;
        float alpha = 1;  ///< 0..1, the fade
    };

    void Reflect(Fields& f) override;
    void OnFrame() override;

    /// The lines showing now, oldest first.
    std::vector<Line> Lines() const;

    // Authored.
    bool visible = true;
    float showSeconds = 6;     ///< s of game time a line stays
    float fadeSeconds = 1.5f;  ///< s at the end of that over which it fades out
    int maxLines = 5;          ///< the newest this many show
    Vec2 margin{8, 120};       ///< px from the top-left corner to the first line
    float pixelHeight = 18;    ///< px, a line's height
    Color color{1, 0.85f, 0.5f, 1};
};

}  // namespace propwash
