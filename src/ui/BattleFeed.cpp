#include "ui/BattleFeed.h"

#include <algorithm>

#include "game/GameManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderBackend.h"

namespace propwash {

void BattleFeed::Reflect(Fields& f) {
    f("visible", visible)("showSeconds", showSeconds).Range(0, 1e4)("fadeSeconds", fadeSeconds).Range(0, 1e4);
    f("maxLines", maxLines).Range(0, 100)("margin", margin)("pixelHeight", pixelHeight).Range(1, 1e3)("color", color);
}

std::vector<BattleFeed::Line> BattleFeed::Lines() const {
    std::vector<Line> lines;
    const double now = scene().time().time;
    const auto& events = GameManager::battleLog.events();
    // Newest first, up to maxLines, then turned back to oldest first.
    for (auto it = events.rbegin(); it != events.rend() && int(lines.size()) < maxLines; ++it) {
        const double age = now - it->time;
        if (age < 0 || !(age < showSeconds)) continue;
        const double left = showSeconds - age;
        const float alpha = fadeSeconds > 0 ? float(std::clamp(left / fadeSeconds, 0.0, 1.0)) : 1.0f;
        lines.push_back({it->Line(), alpha});
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

void BattleFeed::OnFrame() {
    RenderBackend* render = scene().services().render;
    if (!visible || !render) return;
    const std::vector<Line> lines = Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ScreenText text;
        text.text = lines[i].text;
        text.position = {margin.x, margin.y + pixelHeight * float(i)};
        text.pixelHeight = pixelHeight;
        text.color = color;
        text.color.a *= lines[i].alpha;
        render->DrawText(text);
    }
}

}  // namespace propwash
