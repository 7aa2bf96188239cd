#pragma once
// CrashEffect: sits in an aircraft's hierarchy and finishes the aircraft off when it meets
// the ground or the sea too fast. Within 10 m of the terrain and sinking faster than
// `verticalVelKph`, it fires once: over land (the component higher than 10 m above sea
// level) a ground explosion as its own child, and, for the aircraft the player watches,
// every airframe of it ripped, so the airframe breaks apart; at the sea (the component at
// 10 m or lower, even over low land) a splash on the surface. Either way the aircraft is
// destroyed, with the terrain or the water as the cause.
//
// It also settles the wreck of its aircraft, however the aircraft was destroyed, so that it
// stops costing physics steps: a splashed wreck turns kinematic at once and sinks and tips
// over (a Fall on its root) until it is sinkDepth under water; any other wreck turns
// kinematic once it has lain (or floated) still near the ground for restTime.

#include "platform/assets/TemplateRef.h"
#include "platform/core/Component.h"

namespace propwash {

class OrvAircraft;

class CrashEffect final : public Component {
    PROPWASH_COMPONENT(CrashEffect)
public:
    static constexpr float crashHeight = 10;      ///< m above the terrain within which contact is checked
    static constexpr float waterHeight = 10;      ///< m of world height at or below which a crash is at sea
    static constexpr float splashHeight = 0.05f;  ///< m above sea level where the splash is spawned
    static constexpr float restSpeed = 0.3f;      ///< m/s and rad/s under which a wreck on land is still
    static constexpr float restTime = 2;          ///< s a wreck on land lies still before it turns kinematic
    static constexpr float sinkDepth = 20;        ///< m under sea level where a sunk wreck stops

    void Reflect(Fields& f) override;
    /// Finds the aircraft among the parents.
    void OnStart() override;
    void OnFrame() override;

    bool crashed() const { return crashed_; }

    float verticalVelKph = 150;   ///< km/h of descent above which a contact is a crash
    TemplateRef groundExplosion;  ///< spawned on land
    TemplateRef waterSplash;      ///< spawned on the sea

private:
    /// Fires the crash when the aircraft meets the ground or the sea too fast; true if it did.
    bool Crash(OrvAircraft& aircraft);
    /// The explosion as the component's child, and the airframe broken up when watched.
    void GroundCrash(OrvAircraft& aircraft);
    /// Sinks a splashed wreck; makes any other cost nothing once it lies still.
    void SettleWreck(OrvAircraft& aircraft);

    Ref<OrvAircraft> aircraft_;
    bool crashed_ = false;
    bool atSea_ = false;    ///< the crash was a splash
    bool settled_ = false;  ///< the wreck is kinematic
    float stillFor_ = 0;    ///< s the wreck on land has been still
};

}  // namespace propwash
