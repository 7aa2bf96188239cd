#pragma once
// Bullet: one round in flight, a short-lived scene object on the "Bullet" layer. It
// follows the closed-form trajectory of Ballistics, computed once per (re)start as 15
// points 0.2 s apart and only interpolated while it flies. Hits are found by a swept
// trigger: each step one ray cast covers the volume a capsule 2.5 m to 7.5 m ahead of the
// bullet sweeps, against explosion bubbles, the "Default" and the "Terrain" layers. Entering
// another object's bubble starts the hit pass on the "OrvObject" layer (BulletAction):
// penetration or ricochet by each part's material and armour, damage in kJ, explosive
// bursts; touching anything else places a ground impact. A bullet that goes below sea level
// splashes.
//
// Bullets come from their gun's pool: a spent bullet is deactivated and handed back to the
// gun that fired it (or destroyed when that gun is gone), so firing allocates nothing
// once warm.

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "weapons/AmmunitionPreset.h"

namespace propwash {

class Collider;
class Gun;
class LineEffect;
class OrvComplex;
class OrvObject;
class TemplateRef;
struct RaycastHit;

class Bullet final : public Component {
    PROPWASH_COMPONENT(Bullet)
public:
    using BulletPreset = AmmunitionPreset::BulletPreset;

    static constexpr float lifetime = 3.0f;        ///< s spanned by the trajectory table
    static constexpr int points = 15;              ///< trajectory points, lifetime / points = 0.2 s apart
    static constexpr int layer = 10;               ///< "Bullet"
    static constexpr float triggerRadius = 0.08f;  ///< m, the swept capsule's radius
    static constexpr float triggerNear = 2.5f;     ///< m ahead of the bullet where the capsule starts
    static constexpr float triggerFar = 7.5f;      ///< m ahead of the bullet where it ends
    static constexpr float bubbleRange = 35;       ///< m, hit pass after entering a bubble
    static constexpr float groundRange = 15;       ///< m, ray placing a ground impact
    static constexpr double effectLife = 10;       ///< s of game time before an impact effect goes

    void Reflect(Fields& f) override;
    /// The flight, then the swept trigger.
    void OnStep() override;

    /// (Re)starts the trajectory from the current position with velocity `vel` (m/s).
    void InitializeTrajectory(Vec3 vel);
    /// Explosive bullets only: a distance fuze at `dis` m, shortened by up to 10 %.
    void SetFuze(float dis);
    /// The hit pass from `pos` along the forward axis over `range` m on the "OrvObject"
    /// layer, at `relativeSpeed` m/s to what it hits. False when the ray found nothing.
    bool BulletAction(Vec3 pos, float relativeSpeed, float range);
    /// Glances off `hit` at `vel` m/s, or ends (exploding if explosive).
    void Ricochet(const RaycastHit& hit, float vel);
    /// Ends the bullet (once): an explosive one that `explodes`, or any with a fuze, bursts.
    void SelfDestruct(bool explodes);
    /// Prepares a pooled bullet for a new shot: age 0, no fuze, no longer spent.
    void Rearm();
    /// True once the bullet has ended and waits in its pool.
    bool spent() const { return spent_; }

    // Thousands of bullets step scattered on the heap: the fields every step reads come
    // first, so that they share the component's first cache lines.
private:
    bool spent_ = false;
    float restartAge_ = 0;   ///< s, `counter` at the last (re)start: the table's time 0
    Ref<Collider> entered_;  ///< the bubble the capsule touches since it entered it
    /// The collider of `bubbleShotFrom`, looked up again only when that handle changes.
    Ref<GameObject> ownBubbleOf_;
    Ref<Collider> ownBubble_;

public:
    float counter = 0;                       ///< s since the shot
    const AmmunitionPreset* ammo = nullptr;  ///< its ammunition
    const BulletPreset* bullet = nullptr;    ///< its bullet type, inside `ammo`'s belt
    float fuzeDisSquared = 0;                ///< m², squared fuze distance; 0 for none
    float dragCoeff = 0;                     ///< 1/m, quadratic drag constant
    Vec3 previousPos;                        ///< last trajectory point applied
    Vec3 initPosition;                       ///< m, start of the current trajectory
    Vec3 velocity;                           ///< m/s, now
    Vec3 initVelocity;                       ///< m/s, at the start of the current trajectory
    Ref<GameObject> bubbleShotFrom;          ///< the shooter's explosion bubble; never a hit
    Vec3 initVelNormalized;                  ///< its direction
    float initSpeed = 0;                     ///< m/s, its magnitude
    std::array<Vec3, points> worldPos{};     ///< the trajectory every 0.2 s from the last (re)start
    Ref<Gun> gun;                            ///< the gun that fired it, which takes it back
    Ref<OrvObject> shooter;                  ///< the object whose gun fired it; none for a loose gun
    Ref<LineEffect> line;                    ///< tracer line; absent on other types

private:
    /// Leaves the flight: back to the gun's pool, or destroyed without a gun.
    void Remove();
    /// The swept trigger over this step's move from `from` (m, world, before the move).
    void Sweep(Vec3 from);
    /// A clone of `effect` at the given pose, gone after `life` s (kept for good when 0);
    /// nothing when the template is missing.
    GameObject* SpawnEffect(const TemplateRef& effect, Vec3 position, Quat rotation, GameObject* parent, double life);

    Ref<OrvComplex> lastStruck_;  ///< the object this bullet last counted a hit on
};

}  // namespace propwash
