#pragma once
// Fall: makes a scene object sink and tip over, the end of a wreck (a destroyed
// building's piece, an aircraft gone into the sea). From the moment it becomes active it
// sinks straight down ever faster up to `verticalSpeed`, and tips about a horizontal axis
// drawn at random up to 90°. The sinking does not stop by itself: the object is expected
// to be removed, or the component switched off, once it is out of sight.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace propwash {

class Fall final : public Component {
    PROPWASH_COMPONENT(Fall)
public:
    static constexpr float maxAngle = 90;  ///< degrees, where the tipping stops

    void Reflect(Fields& f) override;
    /// Speeds at 0, the tipping axis drawn, the rotation before the fall kept.
    void OnStart() override;
    void OnFrame() override;

    float angle() const { return angle_; }  ///< degrees tipped so far

    float verticalSpeed = 1;         ///< m/s, final sinking speed
    float verticalAcceleration = 1;  ///< m/s², how fast the sinking speed is reached
    float rotateSpeed = 5;           ///< degrees/s, final tipping speed
    float rotateAcceleration = 5;    ///< degrees/s², how fast the tipping speed is reached

private:
    float currentVspeed_ = 0;     ///< m/s
    float currentRspeed_ = 0;     ///< degrees/s
    float angle_ = 0;             ///< degrees, at most maxAngle
    Vec3 rotateAround_{0, 0, 1};  ///< horizontal tipping axis, in the object's own frame
    Quat defaultRot_;             ///< the rotation before the fall
};

}  // namespace propwash
