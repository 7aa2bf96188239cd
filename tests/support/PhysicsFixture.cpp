#include "support/PhysicsFixture.h"

#include <algorithm>

#include "platform/physics/HeightfieldCollider.h"

namespace propwash::test {

PhysicsFixture::PhysicsFixture(Ground ground, float size, SceneServices services) : scene_(services, "physics-test") {
    if (scene_.layers().LayerToName(kTerrainLayer).empty()) scene_.layers().SetName(kTerrainLayer, "Terrain");
    if (ground == Ground::None) return;
    ground_ = scene_.Create("Ground");
    ground_->SetLayer(kTerrainLayer);
    if (ground == Ground::Box) {
        auto* box = ground_->Add<BoxCollider>();
        box->size = {size, 10, size};
        box->center = {0, -5, 0};
        return;
    }
    auto* field = ground_->Add<HeightfieldCollider>();
    const float cell = 10;
    int count = std::max(2, int(size / cell) + 1);
    field->cellSize = cell;
    field->origin = {-0.5f * cell * float(count - 1), 0, -0.5f * cell * float(count - 1)};
    field->SetHeights(count, count, std::vector<float>(std::size_t(count) * std::size_t(count), 0.0f));
}

RigidBody* PhysicsFixture::AddBox(Vec3 position, Vec3 size, float mass, std::string name) {
    GameObject* o = scene_.Create(std::move(name));
    o->transform().SetPosition(position);
    o->Add<BoxCollider>()->size = size;
    auto* body = o->Add<RigidBody>();
    body->mass = mass;
    return body;
}

RigidBody* PhysicsFixture::AddSphere(Vec3 position, float radius, float mass, std::string name) {
    GameObject* o = scene_.Create(std::move(name));
    o->transform().SetPosition(position);
    o->Add<SphereCollider>()->radius = radius;
    auto* body = o->Add<RigidBody>();
    body->mass = mass;
    return body;
}

RigidBody* PhysicsFixture::AddCapsule(Vec3 position, float radius, float height, float mass, std::string name) {
    GameObject* o = scene_.Create(std::move(name));
    o->transform().SetPosition(position);
    auto* capsule = o->Add<CapsuleCollider>();
    capsule->radius = radius;
    capsule->height = height;
    auto* body = o->Add<RigidBody>();
    body->mass = mass;
    return body;
}

BoxCollider* PhysicsFixture::AddStaticBox(Vec3 position, Vec3 size, std::string name) {
    GameObject* o = scene_.Create(std::move(name));
    o->transform().SetPosition(position);
    auto* box = o->Add<BoxCollider>();
    box->size = size;
    return box;
}

void PhysicsFixture::Step(int steps) {
    for (int i = 0; i < steps; ++i) scene_.Frame(Time::fixedDeltaTime);
}

int ContactRecorder::CountCollisions(ContactPhase phase) const {
    return int(std::count_if(collisions.begin(), collisions.end(), [&](auto& c) { return c.phase == phase; }));
}

int ContactRecorder::CountTriggers(TriggerPhase phase) const {
    return int(std::count_if(triggers.begin(), triggers.end(), [&](auto& t) { return t.first == phase; }));
}

}  // namespace propwash::test
