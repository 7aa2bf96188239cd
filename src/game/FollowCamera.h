#pragma once
// FollowCamera: the external view of the player's aircraft, on the scene's camera
// rig ("Player camera", whose child carries the Camera). Every frame it places the
// rig behind and above GameManager::player, at a distance scaled by the aircraft's
// span, and points it at the aircraft, so the aircraft sits at the screen's centre.
//
// The offset from the aircraft is smoothed (not the position itself, so the view
// does not fall behind a fast aircraft): the rig swings after the aircraft's turns
// instead of shaking with every step. The look axes turn the view around the
// aircraft; the zoom axis brings it nearer or farther; the rig never goes below
// `minHeight` above the terrain or the sea.
//
// Input, read by name when the virtual input has it: "LookX" and "LookY" (-1..1,
// look rates: right and up), "Zoom" (wheel notches this frame, positive nearer).
// It runs on real time, so the player can look around a paused scene.
//
// The view buttons ("View-2" to "View9") switch the player between the aircraft's crew
// (PlayerCamera::SwitchView). In view 0 the rig follows from outside as above; in any
// other it sits at the controlled crew member's head and the look axes turn it about the
// aircraft's own axes, so that a gunner aims by looking (his turret follows the camera's
// forward axis); the bombardier looks through his sight, with its narrow field of view. A stand-in for the camera rig
// with its cockpit and free views.
//
// At start it sets the camera's far clip from the stored "MaxViewRange"; a component
// that manages the range every frame overrides it.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace propwash {

class Camera;
class OrvAircraft;

class FollowCamera final : public Component {
    PROPWASH_COMPONENT(FollowCamera)
public:
    static constexpr float defaultViewRange = 12000;  ///< m, without a "MaxViewRange" setting

    void Reflect(Fields& f) override;
    void OnStart() override;
    void OnFrame() override;

    /// Moves the rig at once to where it settles behind the aircraft, without smoothing
    /// (at start, and when the followed aircraft changes).
    void Snap();

    float yawOffset() const { return yawOffset_; }      ///< degrees, view turned right of the aircraft's heading
    float pitchOffset() const { return pitchOffset_; }  ///< degrees, view raised above the aircraft's path
    float zoom() const { return zoom_; }                ///< distance factor, below 1 nearer

    // Authored.
    float distanceSpans = 1.6f;  ///< behind the aircraft, in wingspans
    float heightSpans = 0.35f;   ///< above the aircraft, in wingspans
    float smoothTime = 0.25f;    ///< s, time constant of the offset's smoothing
    float lookRate = 150;        ///< degrees/s at full deflection of a look axis
    float minLookPitch = -60;    ///< degrees, lowest look offset
    float maxLookPitch = 75;     ///< degrees, highest look offset
    float zoomPerNotch = 0.12f;  ///< fraction of the distance one wheel notch takes off
    float minZoom = 0.4f;        ///< nearest distance factor
    float maxZoom = 4;           ///< farthest distance factor
    float minHeight = 2;         ///< m above the terrain and the sea

private:
    /// The rig's offset from the aircraft (m, world) wanted now.
    Vec3 WantedOffset(const OrvAircraft& aircraft) const;
    /// `position` lifted to minHeight above the ground below it.
    Vec3 AboveGround(Vec3 position) const;
    void ReadInput(float dt);
    void Place(const OrvAircraft& aircraft, Vec3 offset);
    /// Reads the view buttons; on a change of view, points the look where the new seat faces.
    void ReadViews(OrvAircraft& aircraft);
    /// The crew views: the rig at the controlled crew member's head.
    void PlaceInCrew(const OrvAircraft& aircraft);

    float yawOffset_ = 0;    ///< degrees
    float pitchOffset_ = 0;  ///< degrees
    float zoom_ = 1;         ///< factor on the distance, minZoom..maxZoom
    Vec3 offset_;            ///< m, world, the smoothed offset from the aircraft
    Ref<OrvAircraft> followed_;
    Ref<Camera> camera_;       ///< the rig's camera, found at start
    uint32_t groundMask_ = 0;  ///< layers the rig stays above
    float fieldOfView_ = 60;   ///< degrees, the camera's own, outside the bombsight
};

}  // namespace propwash
