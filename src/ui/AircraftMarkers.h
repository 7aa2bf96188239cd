#pragma once
// AircraftMarkers: helps the player find the fight. Over every other aircraft that is
// not destroyed it draws a small ring where the main camera sees it, with its distance
// from the player's aircraft ("850 m", "1.2 km"); an aircraft out of view gets an arrow
// on the screen's edge pointing towards it, with its distance beside it. Friends (the
// player's side) are blue, the player's own squadron green, the others red; without a
// player aircraft, Ally counts as the player's side. They fade as the g-load greys the
// player's sight, and are gone when it blacks out. Where no one sees the screen (a
// headless run) nothing is laid out.
//
// A stand-in drawn with the renderer's screen rings and text, until the flight
// interface's markers replace it.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Color.h"

namespace propwash {

class OrvAircraft;
struct CameraView;

class AircraftMarkers final : public Component {
    PROPWASH_COMPONENT(AircraftMarkers)
public:
    /// Where one aircraft's marker goes this frame.
    struct Marker {
        const OrvAircraft* aircraft = nullptr;
        bool inView = false;  ///< a ring over the aircraft; otherwise an arrow on the edge
        Vec2 position;        ///< px from the top-left corner: the aircraft, or the arrow's tip
        Vec2 direction;       ///< unit, on the screen (y down): from the centre towards the aircraft
        float distance = 0;   ///< m from the player's aircraft (or the camera without one)
        Color color;
    };

    void Reflect(Fields& f) override;
    void OnFrame() override;

    /// The markers for every registered aircraft but `player` and the destroyed ones,
    /// seen through `view`; arrows keep `edgeMargin` px inside the screen's edges.
    std::vector<Marker> Place(const CameraView& view, const OrvAircraft* player) const;
    /// "850 m" below a kilometre, "1.2 km" from there on.
    static std::string DistanceText(float metres);

    // Authored.
    bool visible = true;
    float ringRadius = 7;    ///< px
    float lineWidth = 1.5f;  ///< px, the ring's line
    float arrowSize = 14;    ///< px from the arrow's tip to its back
    float edgeMargin = 28;   ///< px between an arrow's tip and the screen's edge
    float pixelHeight = 14;  ///< px, the distance text's line height
    Color friendColor{0.35f, 0.6f, 1, 0.9f};
    Color squadronColor{0.35f, 0.9f, 0.4f, 0.9f};
    Color foeColor{1, 0.3f, 0.25f, 0.9f};
};

}  // namespace propwash
