#include "objects/Fall.h"

#include <algorithm>

#include "flight/math/Mathv.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"

namespace propwash {

void Fall::Reflect(Fields& f) {
    f("verticalSpeed", verticalSpeed).Range(0, 1e4)("verticalAcceleration", verticalAcceleration).Range(0, 1e4);
    f("rotateSpeed", rotateSpeed).Range(0, 1e4)("rotateAcceleration", rotateAcceleration).Range(0, 1e4);
}

void Fall::OnStart() {
    currentVspeed_ = 0;
    currentRspeed_ = 0;
    angle_ = 0;
    rotateAround_ = Quat::AngleAxis(scene().random().Range(0.0f, 360.0f), Vec3::Up()) * Vec3::Forward();
    defaultRot_ = transform().rotation();
}

void Fall::OnFrame() {
    const float dt = scene().time().deltaTime;
    if (!(dt > 0)) return;
    currentVspeed_ = Mathv::MoveTowards(currentVspeed_, verticalSpeed, verticalAcceleration * dt);
    transform().SetPosition(transform().position() - Vec3::Up() * (currentVspeed_ * dt));
    currentRspeed_ = Mathv::MoveTowards(currentRspeed_, rotateSpeed, rotateAcceleration * dt);
    angle_ = std::min(angle_ + currentRspeed_ * dt, maxAngle);
    transform().SetRotation((defaultRot_ * Quat::AngleAxis(angle_, rotateAround_)).Normalized());
}

}  // namespace propwash
