#include "weapons/Bullet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/AVM.h"
#include "crew/CrewMember.h"
#include "crew/GunnerSeat.h"
#include "game/GameManager.h"
#include "game/PlayerCamera.h"
#include "objects/OrvAircraft.h"
#include "objects/OrvComplex.h"
#include "objects/OrvSimple.h"
#include "objects/Part.h"
#include "objects/PartMaterial.h"
#include "platform/assets/TemplateRef.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/LineEffect.h"
#include "platform/sound/SoundSource.h"
#include "weapons/Ballistics.h"
#include "weapons/BulletHits.h"
#include "weapons/Explosion.h"
#include "weapons/Gun.h"
#include "weapons/Turret.h"

namespace propwash {

/// A bullet's type lives inside its ammunition's belt: clones share the pointer and it is
/// never loaded from content.
template <>
struct FieldTraits<const AmmunitionPreset::BulletPreset*> {
    static bool Read(const AmmunitionPreset::BulletPreset*&, const Json&, LoadContext& ctx) {
        ctx.Error("a bullet type is set by its gun, not authored");
        return false;
    }
    static void Write(const AmmunitionPreset::BulletPreset* const& v, Json& out) {
        out = v ? Json(v->name) : Json(nullptr);
    }
    static void Copy(const AmmunitionPreset::BulletPreset*& d, const AmmunitionPreset::BulletPreset* const& s,
                     const CloneMap&) {
        d = s;
    }
};

namespace {

/// The flexible weapon that fired a round, for the battle log: its gunner's seat, else its
/// turret; empty for the pilot's fixed guns.
std::string_view WeaponName(const Gun* gun) {
    if (!gun) return {};
    if (const GunnerSeat* seat = gun->reloader.get()) return seat->gameObject().name();
    if (const Turret* turret = gun->gameObject().GetInParents<Turret>()) return turret->gameObject().name();
    return {};
}

constexpr int kDefaultLayer = 0;
constexpr int kTerrainLayer = 8;
constexpr int kOrvObjectLayer = 9;
constexpr uint32_t kGroundMask = (1u << kDefaultLayer) | (1u << kTerrainLayer);
constexpr uint32_t kSweepMask = kGroundMask | (1u << OrvComplex::bubbleLayer);
constexpr float kSeaLevel = 0;         ///< m
constexpr float kFuzeMinSquared = 50;  ///< m², shorter fuze distances are no fuze
constexpr float kFuzeArmAge = 1;       ///< s of flight before a distance fuze may act
constexpr float kClipVolume = 0.6f;    ///< of a hit heard by the player's aircraft
constexpr float kHoleOffset = 0.05f;   ///< m off the surface, so the hole shows
constexpr float kTracerMaxStart = 30;  ///< m ahead of the bullet where a tracer may start
constexpr float kRicochetRoll = 90;    ///< degrees, either way about the new forward axis
constexpr float kRicochetPitch = 7;    ///< degrees, either way about the new right axis
constexpr int kTracerPoints = 4;

const PartMaterial& DefaultMaterial() {
    static const PartMaterial m;
    return m;
}

}  // namespace

void Bullet::Reflect(Fields& f) {
    f("ammo", ammo)("bullet", bullet)("bubbleShotFrom", bubbleShotFrom)("gun", gun)("shooter", shooter)("line", line);
    f("counter", counter)("fuzeDisSquared", fuzeDisSquared)("worldPos", worldPos)("previousPos", previousPos);
    f("initPosition", initPosition)("velocity", velocity)("initVelocity", initVelocity);
    f("initVelNormalized", initVelNormalized)("initSpeed", initSpeed)("dragCoeff", dragCoeff);
}

void Bullet::OnStep() {
    if (spent_ || !ammo || !bullet) return;
    PhysicsWorld* world = scene().physics();
    const Vec3 gravity = world ? world->gravity() : Ballistics::kGravity;
    counter += Time::fixedDeltaTime;

    // The lifetime counts from the shot; the table from the last (re)start.
    const int age = int(std::floor(counter * points / lifetime));
    if (age + 1 >= points) {
        SelfDestruct(false);
        return;
    }
    const float sinceStart = std::max(0.0f, counter - restartAge_);
    const float scaled = sinceStart * points / lifetime;
    const int a = std::clamp(int(std::floor(scaled)), 0, points - 2);
    const Vec3 p = Lerp(worldPos[size_t(a)], worldPos[size_t(a) + 1], std::clamp(scaled - float(a), 0.0f, 1.0f));
    const Vec3 from = transform().position();
    transform().SetPosition(from + (p - previousPos));
    previousPos = p;
    velocity = Ballistics::BallisticVelocity(initVelocity, sinceStart, dragCoeff, gravity);

    const Vec3 here = transform().position();
    if (here.y < kSeaLevel) {
        const Vec3 surface{here.x, kSeaLevel, here.z};
        transform().SetPosition(surface);
        if (ammo->bulletHits) SpawnEffect(ammo->bulletHits->waterHit, surface, Quat::Identity(), nullptr, effectLife);
        spent_ = true;
        Remove();
        return;
    }
    if (fuzeDisSquared > kFuzeMinSquared && counter > kFuzeArmAge &&
        (here - initPosition).SqrLength() > fuzeDisSquared) {
        SelfDestruct(false);
        return;
    }
    if (world) Sweep(from);
}

void Bullet::Sweep(Vec3 from) {
    // One ray covers what the capsule from triggerNear to triggerFar ahead of the bullet
    // passes through during the move: from its near end before to its far end after.
    PhysicsWorld& world = *scene().physics();
    const Vec3 forward = transform().forward();
    const Vec3 start = from + forward * triggerNear;
    const Vec3 end = transform().position() + forward * triggerFar;
    const Vec3 span = end - start;
    const float length = span.Length();
    if (!(length > 0)) return;
    if (!(ownBubbleOf_ == bubbleShotFrom)) {
        ownBubbleOf_ = bubbleShotFrom;
        GameObject* b = bubbleShotFrom.get();
        ownBubble_ = b ? b->Get<Collider>() : nullptr;
    }
    const Collider* own = ownBubble_.get();
    const Vec3 dir = span / length;
    // A bubble the capsule already touches counts once, as a trigger's entry does: look
    // past it (the ray then starts inside and no longer sees it).
    RaycastHit touch;
    bool found = false, sawEntered = false;
    float skipped = 0;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        if (!world.Raycast(start + dir * skipped, span, length - skipped, touch, kSweepMask, true, own)) break;
        if (touch.collider && touch.collider == entered_.get()) {
            sawEntered = true;
            skipped += touch.distance + 1e-3f;
            if (skipped >= length) break;
            continue;
        }
        touch.distance += skipped;
        found = true;
    }
    if (!sawEntered) entered_.Reset();
    if (!found) return;

    // Where the bullet was when the capsule first touched: its far end reached the point,
    // or the point lay inside the capsule from the start.
    const Vec3 after = transform().position();
    const Vec3 contact = from + dir * std::max(0.0f, touch.distance - (triggerFar - triggerNear));
    transform().SetPosition(contact);
    const float w = initVelocity.Length();

    if (touch.gameObject && touch.gameObject->layer() == OrvComplex::bubbleLayer) {
        entered_ = touch.collider;
        const RigidBody* body = touch.rigidBody;
        const Vec3 bodyVel = body ? body->velocity() : Vec3{};
        const Vec3 centre = touch.gameObject->transform().position();
        const float d = (centre - contact).Length();
        const Vec3 origin = w > 0 ? contact - bodyVel * (d / w) : contact;
        if (!BulletAction(origin, (velocity - bodyVel).Length(), bubbleRange) && !spent_) {
            // Nothing of the object lay on the path: fly on from where the step had taken it.
            transform().SetPosition(after);
        }
        return;
    }

    RaycastHit hit;
    if (!world.Raycast(contact, forward, groundRange, hit, kGroundMask, false)) {
        transform().SetPosition(after);
        return;
    }
    if (hit.collider)
        SpawnEffect(bullet->EnvironmentHit(*hit.collider), hit.point, Quat::LookRotation(hit.normal), nullptr,
                    effectLife);
    if (hit.gameObject)
        if (OrvSimple* simple = hit.gameObject->GetInParents<OrvSimple>(); simple && simple->bulletAffected)
            simple->BulletDamage(Ballistics::KineticEnergy(ammo->mass, w), shooter.get());
    Ricochet(hit, velocity.Length());
}

void Bullet::InitializeTrajectory(Vec3 vel) {
    if (!ammo) return;
    const Vec3 gravity = scene().physics() ? scene().physics()->gravity() : Ballistics::kGravity;
    restartAge_ = counter;
    previousPos = initPosition = transform().position();
    velocity = initVelocity = vel;
    initSpeed = vel.Length();
    initVelNormalized = initSpeed > 0 ? vel / initSpeed : Vec3{};
    // Turn the forward axis onto the flight, keeping the roll the gun gave it.
    if (initSpeed > 0)
        transform().SetRotation(Quat::FromToRotation(transform().forward(), initVelNormalized) *
                                transform().rotation());
    dragCoeff = ammo->DragConstant();
    for (int i = 0; i < points; ++i)
        worldPos[size_t(i)] = Ballistics::BallisticTrajectory(initPosition, initVelocity, float(i) * lifetime / points,
                                                              dragCoeff, gravity);

    if (LineEffect* l = line.get(); l && l->points().size() >= size_t(kTracerPoints)) {
        Random& random = scene().random();
        const float r = random.Range(0.0f, kTracerMaxStart);
        const float len = random.Range(0.1f * ammo->tracerLength, 0.9f * ammo->tracerLength);
        Vec2 side = random.InsideUnitCircle();
        const float sideLength = side.Length();
        side = sideLength > 0 ? side * (random.Range(0.05f, 0.15f) / sideLength) : Vec2{};
        l->SetPoint(0, {0, 0, r});
        l->SetPoint(1, {side.x, side.y, r + len});
        l->SetPoint(2, {0, 0, r + len + 0.3f});
        l->SetPoint(3, {0, 0, r + ammo->tracerLength});
    }
}

void Bullet::SetFuze(float dis) {
    if (!bullet || !bullet->explosive) return;
    const float d = dis * scene().random().Range(0.9f, 1.0f);
    fuzeDisSquared = d * d;
}

bool Bullet::BulletAction(Vec3 pos, float relativeSpeed, float range) {
    PhysicsWorld* world = scene().physics();
    if (!world || !ammo || !bullet) return false;
    const Vec3 forward = transform().forward();
    std::vector<RaycastHit> hits = world->RaycastAll(pos, forward, range, 1u << kOrvObjectLayer);
    // The shooter's own hierarchy is never struck by its own rounds.
    if (GameObject* own = bubbleShotFrom.get()) {
        const Transform* ownRoot = &own->transform().root();
        std::erase_if(
            hits, [&](const RaycastHit& h) { return h.gameObject && &h.gameObject->transform().root() == ownRoot; });
    }
    if (hits.empty()) return false;
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    const RaycastHit& first = hits.front();
    const BulletHits* effects = ammo->bulletHits;
    Random& random = scene().random();

    if (effects && first.gameObject)
        if (CrewMember* crew = PlayerCamera::targetCrew.get())
            if (OrvAircraft* player = crew->aircraft.get();
                player && &player->transform().root() == &first.gameObject->transform().root())
                if (AVM* avm = first.gameObject->transform().root().gameObject().GetInChildren<AVM>())
                    if (SoundSource* source = avm->gameObject().Get<SoundSource>())
                        if (ClipRef clip = effects->GetClip(bullet->explosive, random))
                            source->PlayOneShot(clip, kClipVolume);

    GameObject* struck = first.gameObject;
    SpawnEffect(bullet->AircraftHit(), first.point, Quat::LookRotation(first.normal), struck, effectLife);
    if (effects)
        SpawnEffect(effects->bulletHole, first.point + first.normal * kHoleOffset, Quat::LookRotation(-first.normal),
                    struck, 0);

    if (bullet->explosive) {
        transform().SetPosition(first.point);
        SelfDestruct(true);
    }
    if (effects)
        for (float c = effects->debrisChance; c > 0; c -= 1)
            if (random.Value() < c)
                SpawnEffect(effects->debris, first.point, Quat::LookRotation(first.normal), nullptr, effectLife);

    float energy = Ballistics::KineticEnergy(ammo->mass, relativeSpeed);
    float speed = relativeSpeed;
    const float muzzleEnergy = ammo->KineticEnergy();
    for (const RaycastHit& hit : hits) {
        Part* part = hit.gameObject ? hit.gameObject->GetInParents<Part>() : nullptr;
        if (!part) continue;
        OrvComplex* owner = part->complex.get();
        if (!owner) owner = hit.gameObject->GetInParents<OrvComplex>();
        if (owner && lastStruck_.get() != owner) {
            owner->hitsTaken += 1;
            lastStruck_ = owner;
        }
        const float angle = Ballistics::ImpactAngle(forward, hit.normal);
        if (!part->material) Log::Error(Cat(part->gameObject().name(), " has no part material"));
        const PartMaterial& material = part->material ? *part->material : DefaultMaterial();
        const float armor = random.Range(0.8f, 1.2f) * Ballistics::EffectiveArmor(material.armor, angle);
        const float penetration = Ballistics::PenetrationAt(bullet->penetration, energy, muzzleEnergy);
        if (penetration <= armor) {
            Ricochet(hit, speed);
            return true;
        }
        if (owner) owner->NoteDamage(OrvComplex::DamageCause::Gunfire, shooter.get(), WeaponName(gun.get()));
        part->Damage(energy / 1000, ammo->caliber, bullet->fireMultiplier);
        const float thickness = random.Range(0.8f, 1.2f) * material.totalThickness;
        energy = Ballistics::RemainingEnergy(energy, penetration, armor, thickness);
        if (energy <= 0) {
            SelfDestruct(true);
            return true;
        }
        speed = Ballistics::SpeedFromEnergy(ammo->mass, energy);
    }
    if (!spent_) InitializeTrajectory(forward * speed);
    return true;
}

void Bullet::Ricochet(const RaycastHit& hit, float vel) {
    if (!ammo || !bullet) return;
    if (bullet->explosive) SelfDestruct(true);
    if (spent_) return;
    const Vec3 forward = transform().forward();
    const float angle = Ballistics::ImpactAngle(forward, hit.normal);
    const float chance = Ballistics::RicochetChance(ammo->noRicochetAlpha, ammo->ricochetAlpha, angle);
    Random& random = scene().random();
    if (!(chance >= 1 || chance > random.Value())) {
        SelfDestruct(true);
        return;
    }
    const Vec3 reflected = forward - hit.normal * (2 * Dot(forward, hit.normal));
    Quat rotation = Quat::FromToRotation(forward, reflected) * transform().rotation();
    rotation = rotation * Quat::AngleAxis(random.Range(-kRicochetRoll, kRicochetRoll), Vec3::Forward());
    rotation = rotation * Quat::AngleAxis(random.Range(-kRicochetPitch, kRicochetPitch), Vec3::Right());
    transform().SetPose(hit.point, rotation);
    InitializeTrajectory(transform().forward() * Ballistics::RicochetSpeed(vel, angle));
}

void Bullet::SelfDestruct(bool explodes) {
    if (spent_) return;
    spent_ = true;
    if (ammo && bullet && ((bullet->explosive && explodes) || bullet->fuze)) {
        const Vec3 at = transform().position();
        const float tnt = bullet->tntMass / 1000;
        // Whatever the burst reaches was hurt by the shooter's gunfire.
        for (const Ref<OrvObject>& ref : GameManager::orvObjects)
            if (auto* complex = dynamic_cast<OrvComplex*>(ref.get());
                complex && complex != shooter.get() && complex->ExplosionReaches(at, tnt))
                complex->NoteDamage(OrvComplex::DamageCause::Gunfire, shooter.get(), WeaponName(gun.get()));
        Explosion::ExplosionDamage(at, tnt, ammo->mass, shooter.get());
        if (ammo->bulletHits) SpawnEffect(ammo->bulletHits->explosiveHit, at, Quat::Identity(), nullptr, effectLife);
    }
    Remove();
}

void Bullet::Rearm() {
    spent_ = false;
    counter = 0;
    restartAge_ = 0;
    fuzeDisSquared = 0;
    lastStruck_.Reset();
    entered_.Reset();
}

void Bullet::Remove() {
    if (Gun* g = gun.get()) {
        g->Recycle(*this);
        return;
    }
    scene().Destroy(&gameObject());
}

GameObject* Bullet::SpawnEffect(const TemplateRef& effect, Vec3 position, Quat rotation, GameObject* parent,
                                double life) {
    const GameObject* source = effect.get();
    if (!source) return nullptr;
    GameObject* clone = scene().Clone(*source, position, rotation, parent);
    if (clone && life > 0) scene().Destroy(clone, life);
    return clone;
}

GameObject* AmmunitionPreset::BulletPreset::CreateBullet(Scene& scene) const {
    const AmmunitionPreset* ammo = ammunition;
    std::string ammoName = "Ammunition";
    if (ammo && !ammo->assetPath().empty()) {
        const std::string& path = ammo->assetPath();
        ammoName = path.substr(path.find_last_of('/') + 1);
    }
    GameObject* o = scene.Create(ammoName + " " + name);
    // Built inactive: a template for the gun to clone, never flying itself.
    o->SetActive(false);
    o->SetLayer(Bullet::layer);
    auto* b = o->Add<Bullet>();
    b->ammo = ammo;
    b->bullet = this;
    if (!tracer || !ammo) return o;

    auto* l = o->Add<LineEffect>();
    LineSettings s = l->settings();
    s.mode = LineMode::Line;
    s.worldSpace = false;
    s.startColor = s.endColor = ammo->tracerColor;
    s.startWidth = s.endWidth = ammo->tracerWidth;
    s.castShadows = s.receiveShadows = false;
    l->SetSettings(s);
    if (ammo->tracerMaterial) l->SetMaterial(ammo->tracerMaterial->shared);
    l->SetPoints(std::vector<Vec3>(kTracerPoints));
    b->line = l;

    if (ammo->trailMaterial) {
        GameObject* trailObject = scene.Create("Trail", o);
        auto* trail = trailObject->Add<LineEffect>();
        LineSettings t = trail->settings();
        t.mode = LineMode::Trail;
        t.startColor = Color{0.4f, 0.4f, 0.4f, 0.8f};
        t.endColor = Color{0.4f, 0.4f, 0.4f, 0.45f};
        t.emitting = true;
        t.time = 0.6f;
        t.startWidth = 0.9f;
        t.endWidth = 0.1f;
        t.castShadows = t.receiveShadows = false;
        trail->SetSettings(t);
        trail->SetMaterial(ammo->trailMaterial->shared);
    }
    return o;
}

}  // namespace propwash
