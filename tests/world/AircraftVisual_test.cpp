#include "objects/AircraftVisual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "WorldScene.h"
#include "flight/Airfoil.h"
#include "flight/MainFuselage.h"
#include "flight/Stabilizer.h"
#include "objects/OrvAircraft.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "powerplant/Wheel.h"
#include "weapons/Gun.h"

namespace propwash {
namespace {

/// One aircraft of the real content, tagged with its side, drawn through the headless
/// renderer with a camera looking on.
struct Drawn {
    Drawn(const char* path, const char* side, Vec3 at = {0, 1500, 0}, Quat rotation = Quat::Identity()) {
        w.scene.Create("Camera")->Add<Camera>();
        GameObject* t = w.assets.Template(path);
        if (!t) return;
        object = w.scene.Clone(*t, at, rotation);
        object->SetTag(side);
        visual = object->Add<AircraftVisual>();
        w.Frame();
    }
    /// The renderer on the object at `path` below the aircraft, or nullptr.
    MeshRenderer* RendererAt(const std::string& path) const {
        GameObject* o = object->Find(path);
        return o ? o->Get<MeshRenderer>() : nullptr;
    }
    /// World positions of a renderer's vertices.
    static std::vector<Vec3> WorldVertices(const MeshRenderer& r) {
        std::vector<Vec3> out;
        for (const Vec3& v : r.mesh()->vertices) out.push_back(r.transform().TransformPoint(v));
        return out;
    }
    static bool HasColour(const MeshRenderer& r, Color c) {
        return std::any_of(r.mesh()->colors.begin(), r.mesh()->colors.end(), [&](Color v) {
            return std::fabs(v.r - c.r) < 0.02f && std::fabs(v.g - c.g) < 0.02f && std::fabs(v.b - c.b) < 0.02f;
        });
    }

    test::WorldScene w;
    GameObject* object = nullptr;
    AircraftVisual* visual = nullptr;
};

struct Type {
    const char* name;
    const char* path;
    const char* side;
    int maxDrawCalls;  ///< three of them the wheels, each on its own object so that the gear folds it
};
void PrintTo(const Type& t, std::ostream* os) { *os << t.name; }
const Type types[] = {{"p51d", "aircraft/p51d", "Ally", 11},
                      {"bf109g6", "aircraft/bf109g6", "Axis", 11},
                      {"b25j", "aircraft/b25j", "Ally", 17}};

class EveryAircraft : public ::testing::TestWithParam<Type> {};

TEST_P(EveryAircraft, DrawsEachLiftingPartOnItsOwnObjectInFewDrawCalls) {
    const Type& t = GetParam();
    Drawn d(t.path, t.side);
    ASSERT_NE(d.object, nullptr);
    ASSERT_TRUE(d.visual->built());
    for (Airframe* part : d.object->GetAllInChildren<Airframe>()) {
        // Wheels too: their leg's fold and their suspension move them.
        if (!dynamic_cast<Airfoil*>(part) && !dynamic_cast<Stabilizer*>(part) && !dynamic_cast<Wheel*>(part)) continue;
        auto* r = part->gameObject().Get<MeshRenderer>();
        ASSERT_NE(r, nullptr) << part->gameObject().Path() << " has no renderer of its own";
        ASSERT_TRUE(r->mesh());
        EXPECT_FALSE(r->mesh()->empty());
        EXPECT_EQ(r->mesh()->Validate(), "");
        const RendererDesc* desc = d.w.render.Find(r->rendererId());
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->transform, &part->transform());
    }
    auto* fuselage = d.object->GetInChildren<MainFuselage>();
    ASSERT_NE(fuselage, nullptr);
    ASSERT_NE(fuselage->gameObject().Get<MeshRenderer>(), nullptr);
    EXPECT_FALSE(d.visual->PropellerDiscs().empty());

    const RenderStats stats = d.w.render.stats();
    EXPECT_LE(stats.drawCalls, t.maxDrawCalls);
    EXPECT_EQ(stats.drawCalls, int(d.visual->renderers.size()));
    // The only particle systems are the guns' muzzle flashes, idle until a shot and sharing
    // one material; the skin's paint is in its vertices.
    std::size_t flashes = 0;
    for (Gun* g : d.object->GetAllInChildren<Gun>())
        flashes += g->gameObject().GetAllInChildren<ParticleEmitter>(true).size();
    EXPECT_GT(flashes, 0u) << "an armed type";
    EXPECT_EQ(stats.particleSystems, int(flashes));
    EXPECT_EQ(stats.particles, 0);
    EXPECT_LE(stats.materials, 3) << "one skin material, the discs' and the muzzle flashes'";
}

INSTANTIATE_TEST_SUITE_P(Types, EveryAircraft, ::testing::ValuesIn(types),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AircraftVisual, TheMustangsWingsSpanItsPublishedSpan) {
    // Turned and placed anywhere: the span is measured along the aircraft's own right.
    Drawn d("aircraft/p51d", "Ally", {300, 1200, -40}, Quat::Euler(0, 35, 0));
    ASSERT_NE(d.object, nullptr);
    MeshRenderer* left = d.RendererAt("Left wing");
    MeshRenderer* right = d.RendererAt("Right wing");
    ASSERT_TRUE(left && right);
    const Transform& t = d.object->transform();
    float lo = 1e9f, hi = -1e9f;
    for (MeshRenderer* r : {left, right})
        for (Vec3 p : Drawn::WorldVertices(*r)) {
            float x = t.InverseTransformPoint(p).x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    const float span = 11.28f;  // m, 37 ft 0.25 in
    EXPECT_NEAR(hi - lo, span, 0.03f * span);
    EXPECT_NEAR(lo, -hi, 0.05f) << "the wings are symmetric";
    for (Vec3 p : Drawn::WorldVertices(*left)) EXPECT_LT(t.InverseTransformPoint(p).x, 0.2f);
}

TEST(AircraftVisual, ATornOffSectionIsDrawnWhereItFalls) {
    Drawn d("aircraft/b25j", "Ally");
    ASSERT_NE(d.object, nullptr);
    auto* body = d.object->Get<RigidBody>();
    ASSERT_NE(body, nullptr);
    body->SetVelocity({0, 0, 90});
    auto* section = d.object->Find("Left inner wing/Left outer wing")->Get<Airfoil>();
    ASSERT_NE(section, nullptr);
    MeshRenderer* r = section->gameObject().Get<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    const Mesh* mesh = r->mesh().get();
    const Vec3 mounted = d.object->transform().InverseTransformPoint(section->transform().position());

    section->Rip();
    ASSERT_NE(&section->transform().root(), &d.object->transform()) << "the section is torn off";
    for (int i = 0; i < 100; ++i) d.w.Frame();

    const RendererDesc* desc = d.w.render.Find(r->rendererId());
    ASSERT_NE(desc, nullptr) << "the torn-off section is still drawn";
    EXPECT_TRUE(desc->visible);
    EXPECT_EQ(desc->mesh.get(), mesh);
    EXPECT_EQ(desc->transform, &section->transform()) << "its renderer follows the falling piece";
    // The piece has drifted from where it was mounted, and its mesh went with it.
    const Vec3 piece = section->transform().position();
    EXPECT_GT(Distance(piece, d.object->transform().TransformPoint(mounted)), 1);
    const auto vertices = Drawn::WorldVertices(*r);
    Vec3 centre;
    for (Vec3 v : vertices) centre += v / float(vertices.size());
    EXPECT_LT(Distance(centre, piece), 8) << "the drawn wing is around the piece's object";
    // The aircraft's own renderers carry none of it.
    for (MeshRenderer* own : d.object->GetAllInChildren<MeshRenderer>()) EXPECT_NE(own, r);
}

TEST(AircraftVisual, PaintsTheSidesColoursAndMarkings) {
    const Color roundelBlue{0.10f, 0.16f, 0.42f}, crossBlack{0.06f, 0.06f, 0.06f}, white{0.95f, 0.95f, 0.95f};
    const Color metal{0.72f, 0.73f, 0.75f}, oliveDrab{0.30f, 0.31f, 0.19f};
    const Color greyGreen{0.29f, 0.33f, 0.29f}, splinterGrey{0.41f, 0.42f, 0.44f};

    Drawn ally("aircraft/p51d", "Ally");
    MeshRenderer* wing = ally.RendererAt("Left wing");
    ASSERT_NE(wing, nullptr);
    EXPECT_TRUE(Drawn::HasColour(*wing, roundelBlue));
    EXPECT_TRUE(Drawn::HasColour(*wing, white));
    EXPECT_TRUE(Drawn::HasColour(*wing, metal));
    EXPECT_FALSE(Drawn::HasColour(*wing, crossBlack));
    EXPECT_TRUE(Drawn::HasColour(*ally.RendererAt("Fuselage"), roundelBlue)) << "roundels on the flanks";

    Drawn bomber("aircraft/b25j", "Ally");
    EXPECT_TRUE(Drawn::HasColour(*bomber.RendererAt("Fuselage"), oliveDrab));

    Drawn axis("aircraft/bf109g6", "Axis");
    wing = axis.RendererAt("Right wing");
    ASSERT_NE(wing, nullptr);
    EXPECT_TRUE(Drawn::HasColour(*wing, crossBlack));
    EXPECT_TRUE(Drawn::HasColour(*wing, white));
    EXPECT_FALSE(Drawn::HasColour(*wing, roundelBlue));
    EXPECT_TRUE(Drawn::HasColour(*axis.RendererAt("Fuselage"), greyGreen));
    EXPECT_TRUE(Drawn::HasColour(*axis.RendererAt("Fuselage"), splinterGrey));
}

TEST(AircraftVisual, PropellerDiscsAreTranslucentAndCarryTheirRpm) {
    Drawn d("aircraft/b25j", "Ally");
    auto discs = d.visual->PropellerDiscs();
    ASSERT_EQ(discs.size(), 2u);
    std::set<const GameObject*> objects;
    for (MeshRenderer* r : discs) {
        objects.insert(&r->gameObject());
        const RendererDesc* desc = d.w.render.Find(r->rendererId());
        ASSERT_NE(desc, nullptr);
        EXPECT_TRUE(desc->properties.Has("_Rpm"));
        ASSERT_TRUE(desc->material);
        EXPECT_NE(desc->material->blend, BlendMode::Opaque);
        EXPECT_LT(desc->material->color.a, 1);
        // A disc across the aircraft's axis, clear of the fuselage.
        const Bounds b = r->mesh()->ComputeBounds();
        EXPECT_NEAR(b.size().z, 0, 1e-3f);
        EXPECT_GT(b.size().x, 2.5f);
        EXPECT_LT(std::fabs(r->transform().position().x) - b.size().x / 2, 3.05f);
        EXPECT_GT(std::fabs(r->transform().position().x) - b.size().x / 2, 1.0f) << "the blades clear the fuselage";
    }
    EXPECT_EQ(objects.size(), 2u) << "one disc on each propeller's object";
    discs[0]->SetFloat("_Rpm", 1200);
    EXPECT_FLOAT_EQ(d.w.render.Find(discs[0]->rendererId())->properties.GetFloat("_Rpm"), 1200);
}

TEST(AircraftVisual, ACloneKeepsItsCopiesInsteadOfBuildingTwice) {
    Drawn d("aircraft/p51d", "Ally");
    const int before = d.w.render.stats().renderers;
    GameObject* copy = d.w.scene.Clone(*d.object, {50, 1500, 0}, Quat::Identity());
    d.w.Frame();
    EXPECT_EQ(d.w.render.stats().renderers, 2 * before);
    EXPECT_EQ(copy->GetAllInChildren<MeshRenderer>().size(), d.object->GetAllInChildren<MeshRenderer>().size());
}

}  // namespace
}  // namespace propwash
