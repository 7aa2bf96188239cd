#include "game/Airfield.h"

#include <algorithm>
#include <cmath>

#include "game/AircraftCard.h"
#include "game/GameManager.h"
#include "game/MapTool.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelContact.h"

namespace propwash {
namespace {

/// One wheel as the set-down sees it, in the aircraft's own frame.
struct WheelGeometry {
    Vec3 origin;                                         ///< m, where the contact's ray starts
    Vec3 down;                                           ///< unit, the ray's direction
    float travel = 0, radius = 0, spring = 0, rest = 0;  ///< m, m, N/m, m of compression where the spring is relaxed
};

/// N each wheel carries at rest, the least-squares shares that balance `weight` with no
/// moment about the centre of mass: `arms` are the wheels' horizontal offsets (x, z) from
/// it. Wheels in one line (or fewer than three) share the weight evenly.
std::vector<float> RestingLoads(const std::vector<Vec2>& arms, float weight) {
    const std::size_t n = arms.size();
    std::vector<float> loads(n, n ? weight / float(n) : 0.0f);
    if (n < 3) return loads;
    // Minimum-norm solution of A·F = (W, 0, 0), rows of A: 1, x, z.
    double m[3][3] = {};
    for (const Vec2& a : arms) {
        const double row[3] = {1, a.x, a.y};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] += row[i] * row[j];
    }
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < 1e-6 * m[0][0] * m[0][0] * m[0][0] + 1e-12) return loads;
    // y = M⁻¹·(W, 0, 0): the first column of the inverse, by cofactors.
    const double y0 = weight * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    const double y1 = weight * (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    const double y2 = weight * (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    for (std::size_t k = 0; k < n; ++k)
        loads[k] = float(std::max(0.0, y0 + y1 * arms[k].x + y2 * arms[k].y));  // a wheel cannot pull
    return loads;
}

/// The unit normal, pointing along +y, of the plane that best fits `points` (their own
/// frame); +y when they span no plane.
Vec3 PlaneNormal(const std::vector<Vec3>& points) {
    Vec3 n;
    // Newell's method: robust for any number of points, exact for three.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec3& a = points[i];
        const Vec3& b = points[(i + 1) % points.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    if (n.SqrLength() < 1e-12f) return Vec3::Up();
    n = n.Normalized();
    return n.y < 0 ? n * -1.0f : n;
}

}  // namespace

void Airfield::Reflect(Fields& f) {
    f("airfieldName", airfieldName)("id", id);
    f("length", length).Range(0, 1e5)("width", width).Range(0, 1e4);
    f("places", places).Range(0, 1024)("lineUpDistance", lineUpDistance)("rowSpacing", rowSpacing);
    f("lateralSpacing", lateralSpacing)("echelonStagger", echelonStagger)("spawnType", spawnType);
    f("spawned", spawned);
}

Quat Airfield::PlaceRotation() const {
    Vec3 forward = transform().forward();
    forward.y = 0;
    if (forward.SqrLength() < 1e-12f) return Quat::Identity();
    return Quat::LookRotation(forward.Normalized(), Vec3::Up());
}

Vec3 Airfield::PlacePosition(int k) const {
    const int rows = (std::max(places, 1) + 1) / 2;
    const int row = k / 2, column = k % 2;
    const float along = lineUpDistance + float(rows - 1 - row) * rowSpacing - float(column) * echelonStagger;
    const float across = (column == 0 ? -0.5f : 0.5f) * lateralSpacing;
    const Quat heading = PlaceRotation();
    return transform().position() + heading * Vec3{across, 0, along};
}

std::vector<Ref<OrvAircraft>> Airfield::Spawn(Game::Squadron& squad) {
    std::vector<Ref<OrvAircraft>> group(std::size_t(std::clamp(squad.amount, 0, std::max(places, 0))));
    if (squad.amount <= 0) return group;
    const GameObject* tmpl = squad.aircraftCard ? squad.aircraftCard->aircraft.get() : nullptr;
    if (!tmpl) {
        Log::Error(Cat(squad.aircraftCard ? squad.aircraftCard->assetPath() : std::string("a squadron"),
                       ": the card has no aircraft template; nothing spawned at ", gameObject().Path()));
        return group;
    }
    if (spawned + squad.amount > places)
        Log::Warning(Cat(gameObject().Path(), ": ", places - std::min(spawned, places), " free places for ",
                         squad.amount, " aircraft of squadron ", squad.id, "; the rest are not spawned"));
    const Quat heading = PlaceRotation();
    for (int i = 0; i < squad.amount && spawned < places; ++i) {
        const Vec3 place = PlacePosition(spawned++);
        OrvAircraft* aircraft = GameManager::CloneSquadronAircraft(scene(), *tmpl, place, heading, squad.team);
        if (!aircraft) continue;
        group[std::size_t(i)] = aircraft;
        aircraft->card = squad.aircraftCard;
        aircraft->SpawnInitialization(spawnType);
        SetDownOnWheels(*aircraft, place, heading);
        GameManager::EnterSquadron(*aircraft, i, squad.id, i == 0 && squad.includePlayer);
    }
    return group;
}

void Airfield::SetDownOnWheels(OrvAircraft& aircraft, Vec3 place, Quat rotation) const {
    Transform& t = aircraft.transform();
    t.SetRotation(rotation);

    // The ground under the place.
    float ground = place.y;
    RaycastHit hit;
    const int terrain = scene().layers().NameToLayer("Terrain");
    PhysicsWorld* physics = scene().physics();
    if (physics && terrain >= 0 &&
        physics->Raycast(place + Vec3::Up() * MapTool::maxAltitude, Vec3{0, -1, 0}, 2 * MapTool::maxAltitude, hit,
                         1u << unsigned(terrain)))
        ground = hit.point.y;
    else if (const MapTool* map = GameManager::map.get())
        ground = map->HeightAtPoint(place);

    // The wheels that touch the ground for this body, in the aircraft's frame.
    RigidBody* body = aircraft.gameObject().Get<RigidBody>();
    std::vector<WheelGeometry> wheels;
    for (const WheelContact* c : aircraft.gameObject().GetAllInChildren<WheelContact>()) {
        if (!c->enabled() || !c->gameObject().activeInHierarchy()) continue;
        const Transform& ct = c->transform();
        WheelGeometry w;
        w.origin = t.InverseTransformPoint(ct.position());
        w.down = t.InverseTransformDirection(ct.up() * -1.0f).Normalized();
        w.travel = std::max(c->suspensionDistance, 0.0f);
        w.radius = std::max(c->radius, 1e-3f);
        w.spring = std::max(c->spring, 1.0f);
        w.rest = std::clamp(c->targetPosition, 0.0f, 1.0f) * w.travel;
        wheels.push_back(w);
    }
    if (wheels.empty() || !body) {
        // Nothing to stand on: its lowest point is not known, so it is set on the ground by its origin.
        t.SetPosition({place.x, ground, place.z});
        Log::Warning(Cat(aircraft.gameObject().Path(), ": no wheels to stand on at ", gameObject().Path()));
        return;
    }
    const ObjectData* data = aircraft.data.get();
    const float weight = (data ? data->mass : body->mass) * 9.81f;
    const Vec3 centre = t.InverseTransformPoint(body->worldCenterOfMass());

    // Tilt (no turn) from the heading's frame to the resting attitude; the loads depend on
    // the attitude a little through the lever arms, so it settles in a few rounds.
    Quat tilt = Quat::Identity();
    std::vector<Vec3> bottoms(wheels.size());
    for (int round = 0; round < 4; ++round) {
        std::vector<Vec2> arms;
        const Vec3 cg = tilt * centre;
        for (const WheelGeometry& w : wheels) {
            const Vec3 p = tilt * w.origin - cg;
            arms.push_back({p.x, p.z});
        }
        const std::vector<float> loads = RestingLoads(arms, weight);
        for (std::size_t k = 0; k < wheels.size(); ++k) {
            const WheelGeometry& w = wheels[k];
            const float compression = std::clamp(w.rest + loads[k] / w.spring, 0.0f, w.travel);
            bottoms[k] = w.origin + w.down * (w.travel - compression + w.radius);
        }
        tilt = Quat::FromToRotation(PlaneNormal(bottoms), Vec3::Up());
    }
    float lowest = 1e30f;
    for (const Vec3& b : bottoms) lowest = std::min(lowest, (tilt * b).y);
    t.SetRotation(rotation * tilt);
    t.SetPosition({place.x, ground - lowest, place.z});
    body->SetVelocity({});
    body->SetAngularVelocity({});
}

}  // namespace propwash
