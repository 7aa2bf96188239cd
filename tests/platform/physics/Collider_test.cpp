#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Log.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "support/Approx.h"
#include "support/PhysicsFixture.h"

namespace propwash {
namespace {

using test::PhysicsFixture;

RaycastHit CastDown(PhysicsWorld& w, float x, float z, float from = 50) {
    RaycastHit hit;
    EXPECT_TRUE(w.Raycast({x, from, z}, {0, -1, 0}, 200, hit)) << "no hit at " << x << ", " << z;
    return hit;
}

/// An aircraft-like hierarchy: the body on the root, colliders on two children.
struct Plane {
    GameObject* root;
    GameObject* wing;
    GameObject* tail;
    RigidBody* body;
};

Plane MakePlane(Scene& s) {
    Plane p;
    p.root = s.Create("Plane");
    p.root->transform().SetPosition({0, 10, 0});
    p.body = p.root->Add<RigidBody>();
    p.body->mass = 100;
    p.body->useGravity = false;
    p.wing = s.Create("Wing", p.root);
    p.wing->transform().SetLocalPosition({3, 0, 0});
    p.wing->Add<BoxCollider>()->size = {4, 0.2f, 1};
    p.tail = s.Create("Tail", p.root);
    p.tail->transform().SetLocalPosition({0, 0, -4});
    p.tail->Add<SphereCollider>()->radius = 0.5f;
    return p;
}

TEST(Colliders, ChildCollidersFormOneBodyAndRayHitsNameTheChild) {
    PhysicsFixture f(PhysicsFixture::Ground::None);
    Plane p = MakePlane(f.scene());
    f.Step(1);
    EXPECT_EQ(f.physics().bodyCount(), 1);
    EXPECT_EQ(f.physics().colliderCount(), 2);
    EXPECT_EQ(p.wing->Get<BoxCollider>()->attachedRigidBody(), p.body);

    RaycastHit wingHit = CastDown(f.physics(), 3, 0);
    EXPECT_EQ(wingHit.collider, p.wing->Get<BoxCollider>());
    EXPECT_EQ(wingHit.gameObject, p.wing);
    EXPECT_EQ(wingHit.rigidBody, p.body);
    EXPECT_NEAR(wingHit.point.y, 10.1f, 1e-3f);
    EXPECT_NEAR3(wingHit.normal, Vec3(0, 1, 0), 1e-4f);

    RaycastHit tailHit = CastDown(f.physics(), 0, -4);
    EXPECT_EQ(tailHit.collider, p.tail->Get<SphereCollider>());
    EXPECT_NEAR(tailHit.point.y, 10.5f, 1e-3f);

    // The colliders move with the body.
    p.body->SetVelocity({0, 0, 10});
    f.Step(10);
    EXPECT_EQ(CastDown(f.physics(), 3, 2).collider, p.wing->Get<BoxCollider>());
}

TEST(Colliders, GameCodeMovesReachTheWorldAtTheNextStep) {
    // What game code moves, and where a ray must then find the collider.
    struct Case {
        const char* what;
        bool moveParent;  ///< move a collider-less object above the collider, not its own
        bool onBody;      ///< the collider is part of a body's compound
    };
    for (const Case c : {Case{"a static collider", false, false}, Case{"the parent of a static collider", true, false},
                         Case{"a compound child", false, true}, Case{"a hinge above a compound child", true, true}}) {
        SCOPED_TRACE(c.what);
        PhysicsFixture f(PhysicsFixture::Ground::None);
        GameObject* root = f.scene().Create("Root");
        root->transform().SetPosition({0, 10, 0});
        if (c.onBody) {
            auto* body = root->Add<RigidBody>();
            body->useGravity = false;
            root->Add<SphereCollider>()->radius = 0.2f;  // keeps the body's own shape at the origin
        }
        GameObject* hinge = f.scene().Create("Hinge", root);
        GameObject* part = f.scene().Create("Part", hinge);
        part->Add<BoxCollider>()->size = {1, 1, 1};
        GameObject* other = f.scene().Create("Other", root);  // moved and destroyed before the sync
        other->transform().SetLocalPosition({0, 0, 20});
        f.Step(1);
        EXPECT_EQ(CastDown(f.physics(), 0, 0).gameObject, part);

        (c.moveParent ? hinge : part)->transform().SetLocalPosition({5, 0, 0});
        other->transform().SetLocalPosition({0, 0, 30});
        f.scene().Destroy(other);
        f.scene().Frame(0);  // destruction without a step
        f.Step(1);
        RaycastHit hit = CastDown(f.physics(), 5, 0);
        EXPECT_EQ(hit.gameObject, part);
        EXPECT_NEAR(hit.point.y, 10.5f, 1e-3f);
        RaycastHit none;
        EXPECT_TRUE(!f.physics().Raycast({0, 50, 0}, {0, -1, 0}, 200, none) || none.gameObject != part)
            << "nothing of the part is left where it was";
    }
}

// The walk over moved objects passes over subtrees that hold no collider, so an empty object
// that gains one below it by re-parenting must carry it when it moves.
TEST(Colliders, AnEmptyObjectMovesWhatWasReparentedBelowIt) {
    struct Case {
        const char* what;
        bool viaHolder;  ///< the collider comes with an empty holder re-parented in its place
        bool keepWorld;
    };
    for (const Case c : {Case{"the collider, keeping its world pose", false, true},
                         Case{"the collider, keeping its local pose", false, false},
                         Case{"the collider's empty holder, keeping its world pose", true, true}}) {
        SCOPED_TRACE(c.what);
        PhysicsFixture f(PhysicsFixture::Ground::None);
        GameObject* mount = f.scene().Create("Mount");
        mount->transform().SetPosition({0, 10, 0});
        GameObject* holder = f.scene().Create("Holder");
        GameObject* part = f.scene().Create("Part", holder);
        part->transform().SetPosition({0, 10, 0});
        part->Add<BoxCollider>()->size = {1, 1, 1};
        f.Step(1);
        EXPECT_EQ(CastDown(f.physics(), 0, 0).gameObject, part);

        (c.viaHolder ? holder : part)->transform().SetParent(&mount->transform(), c.keepWorld);
        f.Step(1);
        mount->transform().SetPosition({5, 10, 0});
        f.Step(1);
        RaycastHit hit = CastDown(f.physics(), 5, 0);
        EXPECT_EQ(hit.gameObject, part);
        EXPECT_NEAR(hit.point.y, c.keepWorld ? 10.5f : 20.5f, 1e-3f);
    }
}

TEST(Colliders, RippedPartLeavesTheCompoundAndBecomesItsOwnBody) {
    PhysicsFixture f(PhysicsFixture::Ground::None);
    Plane p = MakePlane(f.scene());
    f.Step(1);
    EXPECT_NEAR3(p.body->centerOfMass, Vec3(3 * 0.8f / (0.8f + 0.5236f), 0, -4 * 0.5236f / (0.8f + 0.5236f)), 1e-3f);

    p.wing->transform().SetParent(nullptr);
    RigidBody* piece = p.wing->Add<RigidBody>();
    piece->mass = 20;
    p.body->ResetCenterOfMass();
    f.Step(1);

    EXPECT_EQ(f.physics().bodyCount(), 2);
    EXPECT_EQ(CastDown(f.physics(), 3, 0).rigidBody, piece);
    EXPECT_EQ(CastDown(f.physics(), 0, -4).rigidBody, p.body);
    EXPECT_NEAR3(p.body->centerOfMass, Vec3(0, 0, -4), 1e-4f);  // only the tail is left
    // The piece falls on its own; the aircraft (no gravity here) does not.
    f.Step(10);
    EXPECT_LT(p.wing->transform().position().y, 10.0f);
    EXPECT_NEAR(p.root->transform().position().y, 10, 1e-5f);
}

TEST(Colliders, AddingDisablingAndEditingCollidersAtRunTime) {
    PhysicsFixture f(PhysicsFixture::Ground::None);
    Plane p = MakePlane(f.scene());
    f.Step(1);
    RaycastHit hit;

    // A collider added mid-frame is seen by the next ray cast.
    GameObject* fin = f.scene().Create("Fin", p.root);
    fin->transform().SetLocalPosition({0, 1, -4});
    auto* finBox = fin->Add<BoxCollider>();
    finBox->size = {0.2f, 1, 1};
    EXPECT_EQ(CastDown(f.physics(), 0, -4).collider, finBox);

    p.tail->Get<SphereCollider>()->SetEnabled(false);
    finBox->SetEnabled(false);
    EXPECT_FALSE(f.physics().Raycast({0, 50, -4}, {0, -1, 0}, 100, hit));

    // Editing a field rebuilds the shape before the next step.
    p.wing->Get<BoxCollider>()->size = {4, 2, 1};
    f.Step(1);
    EXPECT_NEAR(CastDown(f.physics(), 3, 0).point.y, 11, 1e-3f);

    // A control surface moved by game code moves its collider within the body.
    p.wing->transform().SetLocalPosition({3, 0, 5});
    f.Step(1);
    EXPECT_FALSE(f.physics().Raycast({3, 50, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(CastDown(f.physics(), 3, 5).collider, p.wing->Get<BoxCollider>());
}

TEST(Colliders, EveryShapingFieldEditIsNoticedByTheNextRayCast) {
    // Each case: a collider at the origin, one edit, and the top a downward ray meets
    // before and after (NaN: the solid ray on layer 0 misses).
    struct Case {
        const char* what;
        std::function<Collider*(GameObject&)> make;
        std::function<void(Collider&)> edit;
        float topBefore, topAfter;
    };
    const float miss = std::nanf("");
    auto box = [](GameObject& o) -> Collider* { return o.Add<BoxCollider>(); };
    auto sphere = [](GameObject& o) -> Collider* { return o.Add<SphereCollider>(); };
    auto capsule = [](GameObject& o) -> Collider* {
        auto* c = o.Add<CapsuleCollider>();
        c->axis = 0;  // lying along x: its top is its radius
        return c;
    };
    const Case cases[] = {
        {"box size", box,
         [](Collider& c) {
             static_cast<BoxCollider&>(c).size = {1, 4, 1};
         },
         0.5f, 2},
        {"box centre", box,
         [](Collider& c) {
             c.center = {0, 1, 0};
         },
         0.5f, 1.5f},
        {"box trigger", box, [](Collider& c) { c.isTrigger = true; }, 0.5f, miss},
        {"box layer", box, [](Collider& c) { c.gameObject().SetLayer(3); }, 0.5f, miss},
        {"sphere radius", sphere, [](Collider& c) { static_cast<SphereCollider&>(c).radius = 1; }, 0.5f, 1},
        {"sphere centre", sphere,
         [](Collider& c) {
             c.center = {0, -1, 0};
         },
         0.5f, -0.5f},
        {"sphere layer", sphere, [](Collider& c) { c.gameObject().SetLayer(3); }, 0.5f, miss},
        {"capsule radius", capsule, [](Collider& c) { static_cast<CapsuleCollider&>(c).radius = 0.8f; }, 0.5f, 0.8f},
        {"capsule axis", capsule, [](Collider& c) { static_cast<CapsuleCollider&>(c).axis = 1; }, 0.5f, 1},
        {"capsule height", capsule,
         [](Collider& c) {
             auto& cap = static_cast<CapsuleCollider&>(c);
             cap.axis = 1;
             cap.height = 4;
         },
         0.5f, 2},
        {"capsule trigger", capsule, [](Collider& c) { c.isTrigger = true; }, 0.5f, miss},
    };
    auto top = [](PhysicsWorld& w) {
        RaycastHit hit;
        return w.Raycast({0, 50, 0}, {0, -1, 0}, 100, hit, 1u << 0) ? hit.point.y : std::nanf("");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsFixture f(PhysicsFixture::Ground::None);
        GameObject* o = f.scene().Create("Shape");
        Collider* col = c.make(*o);
        f.Step(1);
        EXPECT_NEAR(top(f.physics()), c.topBefore, 1e-3f);
        c.edit(*col);
        // Seen by a ray cast after the sync game code asks for, and still after a step.
        f.physics().SyncTransforms();
        for (int i = 0; i < 2; ++i) {
            float y = top(f.physics());
            if (std::isnan(c.topAfter))
                EXPECT_TRUE(std::isnan(y)) << y;
            else
                EXPECT_NEAR(y, c.topAfter, 1e-3f);
            f.Step(1);
        }
    }
}

TEST(Colliders, ABodysBoundsFollowAChildMovedOutsideThem) {
    // Moved between steps: the ray cast after the sync finds the wing at its new place.
    {
        PhysicsFixture f(PhysicsFixture::Ground::None);
        Plane p = MakePlane(f.scene());
        f.Step(1);
        p.wing->transform().SetLocalPosition({20, 0, 0});
        f.physics().SyncTransforms();
        EXPECT_EQ(CastDown(f.physics(), 20, 0).collider, p.wing->Get<BoxCollider>());
    }
    // Moved on a sleeping body, which the step leaves asleep: the same after the step.
    {
        PhysicsFixture f;
        RigidBody* crate = f.AddBox({0, 0.5f, 0}, {1, 1, 1}, 10);
        GameObject* lid = f.scene().Create("Lid", &crate->gameObject());
        auto* lidBox = lid->Add<BoxCollider>();
        lidBox->size = {1, 0.1f, 1};
        lid->transform().SetLocalPosition({0, 0.55f, 0});
        f.Step(200);
        ASSERT_TRUE(crate->IsSleeping());
        lid->transform().SetLocalPosition({6, 0.55f, 0});
        f.Step(1);
        EXPECT_TRUE(crate->IsSleeping());
        EXPECT_EQ(CastDown(f.physics(), 6, 0).collider, lidBox);
    }
}

TEST(Colliders, ScaleAndCentreShapeTheCollider) {
    PhysicsFixture f(PhysicsFixture::Ground::None);
    GameObject* o = f.scene().Create("Scaled");
    o->transform().SetPosition({0, 5, 0});
    o->transform().SetLocalScale({2, 3, 2});
    auto* box = o->Add<BoxCollider>();
    box->size = {1, 1, 1};
    box->center = {0, 1, 0};
    // Centre at 5 + 3·1 = 8, half height 1.5: top at 9.5.
    EXPECT_NEAR(CastDown(f.physics(), 0.9f, 0).point.y, 9.5f, 1e-3f);
    RaycastHit hit;
    EXPECT_FALSE(f.physics().Raycast({1.1f, 50, 0}, {0, -1, 0}, 100, hit));
}

float TerrainHeight(int ix, int iz) {
    return 3 * std::sin(0.7f * float(ix)) + 2 * std::cos(0.45f * float(iz)) + 0.1f * float(ix);
}

TEST(Colliders, HeightfieldRayHitsLandOnTheGrid) {
    PhysicsFixture f(PhysicsFixture::Ground::None);
    GameObject* terrain = f.scene().Create("Terrain");
    terrain->transform().SetPosition({100, -20, 50});
    auto* field = terrain->Add<HeightfieldCollider>();
    const int nx = 33, nz = 21;
    std::vector<float> h;
    for (int iz = 0; iz < nz; ++iz)
        for (int ix = 0; ix < nx; ++ix) h.push_back(TerrainHeight(ix, iz));
    field->cellSize = 2.5f;
    field->origin = {-40, 1, -25};
    field->SetHeights(nx, nz, h);
    auto world = [&](float ix, float iz) { return Vec3{100 - 40 + ix * 2.5f, 0, 50 - 25 + iz * 2.5f}; };

    // At grid points the hit is the authored height.
    struct Point {
        int ix, iz;
    };
    for (Point g : {Point{0, 0}, Point{5, 7}, Point{17, 3}, Point{31, 19}, Point{0, 19}}) {
        Vec3 p = world(float(g.ix), float(g.iz));
        float expected = -20 + 1 + TerrainHeight(g.ix, g.iz);
        EXPECT_NEAR(CastDown(f.physics(), p.x, p.z).point.y, expected, 2e-3f) << g.ix << ", " << g.iz;
    }
    // Inside a cell the hit lies between the cell's corner heights.
    for (Point g : {Point{3, 4}, Point{20, 10}, Point{30, 18}}) {
        Vec3 p = world(float(g.ix) + 0.37f, float(g.iz) + 0.61f);
        float corners[] = {TerrainHeight(g.ix, g.iz), TerrainHeight(g.ix + 1, g.iz), TerrainHeight(g.ix, g.iz + 1),
                           TerrainHeight(g.ix + 1, g.iz + 1)};
        float y = CastDown(f.physics(), p.x, p.z).point.y + 20 - 1;
        EXPECT_GE(y, *std::min_element(std::begin(corners), std::end(corners)) - 1e-3f);
        EXPECT_LE(y, *std::max_element(std::begin(corners), std::end(corners)) + 1e-3f);
    }
    // Outside the grid there is nothing.
    RaycastHit hit;
    EXPECT_FALSE(f.physics().Raycast({0, 50, 0}, {0, -1, 0}, 200, hit));

    // A body lands on it and stays on its surface.
    terrain->SetLayer(PhysicsFixture::kTerrainLayer);
    Vec3 spot = world(10, 10);
    RigidBody* ball = f.AddSphere({spot.x, 20, spot.z}, 0.5f, 1);
    f.Step(200);
    Vec3 p = ball->transform().position();
    ASSERT_TRUE(f.physics().Raycast(p + Vec3{0, 30, 0}, {0, -1, 0}, 100, hit, 1u << PhysicsFixture::kTerrainLayer));
    EXPECT_GT(p.y - hit.point.y, 0.45f);
    EXPECT_LT(p.y - hit.point.y, 0.75f);  // a sphere on a slope sits higher above the point below it
}

TEST(Colliders, StaticMeshCollidesAsTrianglesAndConvexMeshMovesWithItsBody) {
    PhysicsFixture f(PhysicsFixture::Ground::None);
    GameObject* ramp = f.scene().Create("Ramp");
    auto* mesh = ramp->Add<MeshCollider>();
    // A 10 m square at y = 0 rising to y = 5 along +x.
    mesh->SetMesh({{0, 0, 0}, {10, 5, 0}, {10, 5, 10}, {0, 0, 10}}, {0, 1, 2, 0, 2, 3});
    EXPECT_NEAR(CastDown(f.physics(), 4, 5).point.y, 2, 1e-3f);

    GameObject* rock = f.scene().Create("Rock");
    rock->transform().SetPosition({5, 20, 5});
    auto* hull = rock->Add<MeshCollider>();
    hull->convex = true;
    hull->SetMesh({{-1, -1, -1}, {1, -1, -1}, {0, 1, 0}, {0, -1, 1}}, {});
    auto* body = rock->Add<RigidBody>();
    body->mass = 50;
    f.Step(100);
    // It slid down the slope and stayed on it.
    Vec3 p = rock->transform().position();
    EXPECT_LT(p.x, 5.0f);
    EXPECT_GT(p.y, 0.5f * p.x - 0.1f);
}

TEST(Colliders, BadShapeDataIsLoggedAndTakesNoPart) {
    Log::SetStderr(false);
    LogCapture log;
    PhysicsFixture f(PhysicsFixture::Ground::None);
    GameObject* t = f.scene().Create("BrokenTerrain");
    auto* field = t->Add<HeightfieldCollider>();
    field->SetHeights(4, 4, std::vector<float>(10, 0.0f));
    GameObject* body = f.scene().Create("Cart");
    body->Add<RigidBody>();
    GameObject* under = f.scene().Create("Ground", body);
    under->Add<HeightfieldCollider>()->SetHeights(2, 2, {0, 0, 0, 0});
    f.Step(2);
    Log::SetStderr(true);
    EXPECT_EQ(log.Count(LogLevel::Error, "BrokenTerrain: HeightfieldCollider needs countX"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "Cart/Ground: HeightfieldCollider is static terrain"), 1) << log.Dump();
    RaycastHit hit;
    EXPECT_FALSE(f.physics().Raycast({0.5f, 10, 0.5f}, {0, -1, 0}, 20, hit));

    // Fixing the data brings it in.
    field->SetHeights(4, 4, std::vector<float>(16, 0.0f));
    f.Step(1);
    EXPECT_TRUE(f.physics().Raycast({0.5f, 10, 0.5f}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider, field);
}

}  // namespace
}  // namespace propwash
