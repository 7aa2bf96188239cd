#include "game/FollowCamera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "crew/BombardierSeat.h"
#include "crew/CrewMember.h"
#include "crew/CrewSeat.h"
#include "game/GameManager.h"
#include "game/PlayerCamera.h"
#include "objects/OrvAircraft.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/settings/Settings.h"

namespace propwash {
namespace {

constexpr float kMaxElevation = 85;    // degrees: the view never looks straight up or down
constexpr float kDefaultSpan = 10;     // m, for an aircraft without a usable span
constexpr float kGroundProbe = 20000;  // m, length of the ray that finds the ground below
constexpr float kProbeStart = 10000;   // m above the rig where that ray starts

}  // namespace

void FollowCamera::Reflect(Fields& f) {
    f("distanceSpans", distanceSpans)("heightSpans", heightSpans)("smoothTime", smoothTime)("lookRate", lookRate)(
        "minLookPitch", minLookPitch)("maxLookPitch", maxLookPitch)("zoomPerNotch", zoomPerNotch)("minZoom", minZoom)(
        "maxZoom", maxZoom)("minHeight", minHeight);
}

void FollowCamera::OnStart() {
    for (const char* name : {"Terrain", "Water"})
        if (int layer = scene().layers().NameToLayer(name); layer >= 0) groundMask_ |= 1u << layer;
    camera_ = gameObject().GetInChildren<Camera>();
    if (Camera* camera = camera_.get()) {
        fieldOfView_ = camera->fieldOfView();
        const Settings* settings = scene().services().settings;
        float range = settings ? settings->GetFloat("MaxViewRange", defaultViewRange) : defaultViewRange;
        camera->SetFarClip(range > 0 ? range : defaultViewRange);
    }
    Snap();
}

void FollowCamera::Snap() {
    OrvAircraft* aircraft = GameManager::player.get();
    followed_ = aircraft;
    if (!aircraft) return;
    offset_ = WantedOffset(*aircraft);
    Place(*aircraft, offset_);
}

void FollowCamera::OnFrame() {
    float dt = scene().time().unscaledDeltaTime;
    ReadInput(dt);
    OrvAircraft* aircraft = GameManager::player.get();
    if (!aircraft) return;  // nothing to follow: the rig stays where it is
    if (followed_ != aircraft) return Snap();
    ReadViews(*aircraft);
    if (PlayerCamera::view != 0) return PlaceInCrew(*aircraft);
    if (Camera* camera = camera_.get(); camera && camera->fieldOfView() != fieldOfView_)
        camera->SetFieldOfView(fieldOfView_);  // back from the sight's narrow view
    Vec3 wanted = WantedOffset(*aircraft);
    float k = smoothTime > 0 ? 1 - std::exp(-dt / smoothTime) : 1;
    offset_ = offset_ + (wanted - offset_) * k;
    Place(*aircraft, offset_);
}

void FollowCamera::ReadInput(float dt) {
    const VirtualInput* input = scene().services().input;
    if (!input) return;
    auto axis = [&](const char* name) { return input->HasAxis(name) ? input->GetAxis(name) : 0.0f; };
    yawOffset_ = std::remainder(yawOffset_ + axis("LookX") * lookRate * dt, 360.0f);
    pitchOffset_ = std::clamp(pitchOffset_ + axis("LookY") * lookRate * dt, minLookPitch, maxLookPitch);
    float notches = axis("Zoom");
    if (notches != 0) {
        float step = std::clamp(zoomPerNotch, 0.0f, 0.9f);
        zoom_ = std::clamp(zoom_ * std::pow(1 - step, notches), minZoom, std::max(minZoom, maxZoom));
    }
}

void FollowCamera::ReadViews(OrvAircraft& aircraft) {
    const VirtualInput* input = scene().services().input;
    if (!input) return;
    static const std::array<std::string, 12> kNames = [] {
        std::array<std::string, 12> names;
        for (int t = -2; t <= 9; ++t) names[std::size_t(t + 2)] = "View" + std::to_string(t);
        return names;
    }();
    for (int t = -2; t <= 9; ++t) {
        if (t == -1 || t == PlayerCamera::view || !input->GetButtonDown(kNames[std::size_t(t + 2)])) continue;
        const int before = PlayerCamera::view;
        if (!PlayerCamera::SwitchView(t, aircraft) || t == 0) continue;
        if (before == 0) yawOffset_ = pitchOffset_ = 0;
        // Look the way the seat faces, in the aircraft's axes.
        const CrewMember* crew = PlayerCamera::targetCrew.get();
        const CrewSeat* seat =
            crew && crew->currentSeat >= 0 && crew->currentSeat < static_cast<int>(crew->seats.size())
                ? crew->seats[static_cast<size_t>(crew->currentSeat)].get()
                : nullptr;
        if (seat) {
            Vec3 f = aircraft.transform().InverseTransformDirection(seat->transform().forward());
            yawOffset_ = std::atan2(f.x, f.z) * kRadToDeg;
            pitchOffset_ = 0;
        }
    }
}

void FollowCamera::PlaceInCrew(const OrvAircraft& aircraft) {
    const CrewMember* crew = PlayerCamera::targetCrew.get();
    const Transform& body = aircraft.transform();
    const GameObject* head = crew ? crew->head.get() : nullptr;
    const Vec3 position = head ? head->transform().position() : body.position();
    Camera* camera = camera_.get();
    if (crew && crew->currentInterface == SeatInterface::Bombardier && aircraft.bombSight) {
        if (camera) camera->SetFieldOfView(aircraft.bombSight->fov);
        return transform().SetPose(position, aircraft.bombSight->transform().rotation());
    }
    if (camera) camera->SetFieldOfView(fieldOfView_);
    const float yaw = yawOffset_ * kDegToRad, pitch = pitchOffset_ * kDegToRad;
    const Vec3 local(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    transform().SetPose(position, Quat::LookRotation(body.TransformDirection(local), body.up()));
}

Vec3 FollowCamera::WantedOffset(const OrvAircraft& aircraft) const {
    float span = aircraft.wingSpan > 0 ? aircraft.wingSpan : kDefaultSpan;
    Vec3 f = aircraft.transform().forward();
    float heading = std::atan2(f.x, f.z) * kRadToDeg;
    float pathPitch = std::asin(std::clamp(f.y, -1.0f, 1.0f)) * kRadToDeg;
    float yaw = (heading + yawOffset_) * kDegToRad;
    float elevation = std::clamp(pathPitch + pitchOffset_, -kMaxElevation, kMaxElevation) * kDegToRad;
    // The direction the camera looks along, from the rig towards the aircraft.
    Vec3 look(std::sin(yaw) * std::cos(elevation), std::sin(elevation), std::cos(yaw) * std::cos(elevation));
    return look * (-distanceSpans * span * zoom_) + Vec3::Up() * (heightSpans * span * zoom_);
}

Vec3 FollowCamera::AboveGround(Vec3 position) const {
    float floor = minHeight;  // the sea is at height 0
    if (PhysicsWorld* physics = scene().physics(); physics && groundMask_) {
        RaycastHit hit;
        Vec3 from(position.x, std::max(position.y, 0.0f) + kProbeStart, position.z);
        if (physics->Raycast(from, Vec3(0, -1, 0), kGroundProbe, hit, groundMask_))
            floor = std::max(floor, hit.point.y + minHeight);
    }
    position.y = std::max(position.y, floor);
    return position;
}

void FollowCamera::Place(const OrvAircraft& aircraft, Vec3 offset) {
    Vec3 target = aircraft.transform().position();
    Vec3 position = AboveGround(target + offset);
    Vec3 toTarget = target - position;
    Quat rotation = toTarget.Length() > 1e-3f ? Quat::LookRotation(toTarget, Vec3::Up()) : transform().rotation();
    transform().SetPose(position, rotation);
}

}  // namespace propwash
