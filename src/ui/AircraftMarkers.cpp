#include "ui/AircraftMarkers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "crew/CrewMember.h"
#include "game/GameManager.h"
#include "game/PlayerCamera.h"
#include "objects/OrvAircraft.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderBackend.h"
#include "ui/VisionTint.h"

namespace propwash {

void AircraftMarkers::Reflect(Fields& f) {
    f("visible", visible)("ringRadius", ringRadius)("lineWidth", lineWidth)("arrowSize", arrowSize)(
        "edgeMargin", edgeMargin)("pixelHeight", pixelHeight)("friendColor", friendColor)(
        "squadronColor", squadronColor)("foeColor", foeColor);
}

std::string AircraftMarkers::DistanceText(float metres) {
    char text[32];
    if (!std::isfinite(metres)) return "";
    if (metres < 999.5f)
        std::snprintf(text, sizeof text, "%.0f m", double(std::max(metres, 0.0f)));
    else
        std::snprintf(text, sizeof text, "%.1f km", double(metres) / 1000);
    return text;
}

std::vector<AircraftMarkers::Marker> AircraftMarkers::Place(const CameraView& view, const OrvAircraft* player) const {
    std::vector<Marker> markers;
    const float w = float(view.pixelWidth), h = float(view.pixelHeight);
    const Vec2 centre{w / 2, h / 2};
    const Vec2 half{std::max(w / 2 - edgeMargin, 1.0f), std::max(h / 2 - edgeMargin, 1.0f)};
    const std::string& playerTag = player ? player->gameObject().tag() : std::string("Ally");
    const Vec3 from = player ? player->transform().position() : view.position;
    const Quat toView = view.rotation.Inverse();

    for (const auto* list : {&GameManager::allyAircrafts, &GameManager::axisAircrafts}) {
        for (const Ref<OrvAircraft>& entry : *list) {
            const OrvAircraft* a = entry.get();
            if (!a || a == player || a->destroyed) continue;
            const Vec3 p = a->transform().position();
            Marker m;
            m.aircraft = a;
            m.distance = (p - from).Length();
            m.color = a->gameObject().tag() != playerTag              ? foeColor
                      : player && a->squadronId == player->squadronId ? squadronColor
                                                                      : friendColor;
            const Vec3 rel = toView * (p - view.position);  // x right, y up, z forward
            const Vec3 screen = view.WorldToScreen(p);
            m.inView = rel.z > view.nearClip && screen.x >= 0 && screen.x <= w && screen.y >= 0 && screen.y <= h;
            Vec2 dir{rel.x, -rel.y};  // screen axes: y down
            const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
            // Dead ahead or astern the direction is noise: point down then.
            dir = len > 1e-3f * rel.Length() && len > 0 ? Vec2{dir.x / len, dir.y / len} : Vec2{0, 1};
            m.direction = dir;
            if (m.inView) {
                m.position = {screen.x, h - screen.y};
            } else {
                // Along the direction from the centre to the inner rectangle's border.
                const float sx = std::abs(dir.x) > 1e-6f ? half.x / std::abs(dir.x) : 1e30f;
                const float sy = std::abs(dir.y) > 1e-6f ? half.y / std::abs(dir.y) : 1e30f;
                const float s = std::min(sx, sy);
                m.position = {centre.x + dir.x * s, centre.y + dir.y * s};
            }
            markers.push_back(m);
        }
    }
    return markers;
}

void AircraftMarkers::OnFrame() {
    RenderBackend* render = scene().services().render;
    const Camera* camera = GameManager::mainCam.get();
    if (!visible || !render || !render->overlaysSeen() || !camera || &camera->scene() != &scene()) return;
    // What the g-load takes from the player's sight it takes from the markers too.
    const CrewMember* crew = PlayerCamera::targetCrew.get();
    const float seen = 1 - (crew ? VisionTint::Of(crew->bloodState).a : 0.0f);
    if (seen <= 0) return;
    const OrvAircraft* player = GameManager::player.get();
    // Nearest first, and a label only where no nearer one is already written: a formation
    // far off reads as one distance instead of a smudge of overlapping ones.
    std::vector<Marker> markers = Place(camera->View(), player);
    std::stable_sort(markers.begin(), markers.end(),
                     [](const Marker& a, const Marker& b) { return a.distance < b.distance; });
    std::vector<Vec2> labels;
    const auto drawLabel = [&](const std::string& text, Vec2 at, float width, Color color) {
        for (const Vec2& l : labels)
            if (std::abs(l.x - at.x) < width && std::abs(l.y - at.y) < pixelHeight) return;
        labels.push_back(at);
        render->DrawText({text, at, pixelHeight, color});
    };
    for (Marker m : markers) {
        m.color.a *= seen;
        const std::string text = DistanceText(m.distance);
        const float textWidth = 0.6f * pixelHeight * float(text.size());  // near enough for placing
        ScreenRing dot;
        dot.color = m.color;
        if (m.inView) {
            ScreenRing ring = dot;
            ring.center = m.position;
            ring.radius = ringRadius;
            ring.width = lineWidth;
            render->DrawScreenRing(ring);
            drawLabel(text, {m.position.x + ringRadius + 4, m.position.y - pixelHeight / 2}, textWidth, m.color);
            continue;
        }
        // The arrow: its tip and two rows of dots running back from it, a chevron.
        const Vec2 d = m.direction, side{-d.y, d.x};
        dot.width = 3;
        dot.radius = 0;
        dot.center = m.position;
        render->DrawScreenRing(dot);
        for (int k = 1; k <= 3; ++k) {
            const float back = arrowSize * float(k) / 3;
            const Vec2 base{m.position.x - d.x * back, m.position.y - d.y * back};
            for (float s : {-1.0f, 1.0f}) {
                dot.center = {base.x + side.x * back * 0.6f * s, base.y + side.y * back * 0.6f * s};
                render->DrawScreenRing(dot);
            }
        }
        // The distance behind the arrow, towards the screen's centre.
        const float gap = arrowSize + 0.5f * std::max(textWidth, pixelHeight) + 4;
        const Vec2 at{m.position.x - d.x * gap, m.position.y - d.y * gap};
        drawLabel(text, {at.x - textWidth / 2, at.y - pixelHeight / 2}, textWidth, m.color);
    }
}

}  // namespace propwash
