#include "platform/render/NullRenderBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineEffect.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/ParticleSimulation.h"
#include "support/Approx.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

/// A live scene drawing into a null backend, with one camera at the origin.
struct RenderScene {
    NullRenderBackend backend{640, 480};
    Scene scene{Services(backend)};
    Camera* camera = scene.Create("Camera")->Add<Camera>();
    MeshRef box = std::make_shared<const Mesh>(MeshBuilder::Box({1, 1, 1}));
    MaterialRef grey = std::make_shared<const Material>();

    static SceneServices Services(NullRenderBackend& b) {
        SceneServices s;
        s.render = &b;
        return s;
    }
    MeshRenderer* AddRenderer(const char* name, MeshRef mesh = {}, MaterialRef material = {}) {
        auto* r = scene.Create(name)->Add<MeshRenderer>();
        r->SetMesh(mesh ? mesh : box);
        r->SetMaterial(material ? material : grey);
        return r;
    }
    RenderStats Frame(float dt = 0.02f) {
        backend.RenderFrame(dt);
        return backend.stats();
    }
};

TEST(NullRenderBackendTest, DrawCountingOffLeavesDrawCountsAtZeroAndKeepsTheRest) {
    RenderScene rs;
    rs.AddRenderer("A");
    rs.AddRenderer("B");
    rs.backend.SetDrawCounting(false);
    rs.backend.DrawText(ScreenText{});
    RenderStats s = rs.Frame();
    EXPECT_EQ(s.drawCalls, 0);
    EXPECT_EQ(s.triangles, 0);
    EXPECT_EQ(s.camerasDrawn, 0);
    EXPECT_EQ(s.frames, 1);
    EXPECT_EQ(s.texts, 1);
    EXPECT_EQ(s.renderers, 2);
    EXPECT_EQ(s.cameras, 1);

    rs.backend.SetDrawCounting(true);
    s = rs.Frame();
    EXPECT_EQ(s.drawCalls, 2);
    EXPECT_EQ(s.camerasDrawn, 1);
    EXPECT_EQ(s.frames, 2);
}

TEST(NullRenderBackendTest, CountsDrawCallsOfEnabledRenderersOnly) {
    RenderScene rs;
    MeshRenderer* a = rs.AddRenderer("A");
    MeshRenderer* b = rs.AddRenderer("B");
    MeshRenderer* c = rs.AddRenderer("C");
    EXPECT_EQ(rs.Frame().drawCalls, 3);
    EXPECT_EQ(rs.backend.stats().triangles, 36);

    b->SetEnabled(false);
    c->gameObject().SetActive(false);
    RenderStats s = rs.Frame();
    EXPECT_EQ(s.drawCalls, 1);
    EXPECT_EQ(s.renderers, 3) << "hidden renderers keep their instance";

    b->SetEnabled(true);
    c->gameObject().SetActive(true);
    EXPECT_EQ(rs.Frame().drawCalls, 3);

    rs.scene.Destroy(&a->gameObject());
    rs.scene.Frame(0.02f);
    s = rs.Frame();
    EXPECT_EQ(s.drawCalls, 2);
    EXPECT_EQ(s.renderers, 2) << "destroying the object frees its instance";

    rs.camera->SetEnabled(false);
    EXPECT_EQ(rs.Frame().drawCalls, 0) << "no camera, nothing drawn";
    EXPECT_EQ(rs.backend.stats().cameras, 0);
}

TEST(NullRenderBackendTest, SharedMeshesAndMaterialsAreKeptOnce) {
    RenderScene rs;
    auto textured = std::make_shared<Material>();
    textured->texture = std::make_shared<const Image>(Image::Solid(4, 4, Color::White()));
    for (int i = 0; i < 10; ++i) rs.AddRenderer("Tuft");
    MeshRenderer* own = rs.AddRenderer("Own", std::make_shared<const Mesh>(MeshBuilder::Sphere(1)), textured);
    RenderStats s = rs.Frame();
    EXPECT_EQ(s.renderers, 11);
    EXPECT_EQ(s.drawCalls, 11);
    EXPECT_EQ(s.meshes, 2);
    EXPECT_EQ(s.materials, 2);
    EXPECT_EQ(s.textures, 1);

    own->SetMesh(rs.box);
    own->SetMaterial(rs.grey);
    s = rs.backend.stats();
    EXPECT_EQ(s.meshes, 1) << "a mesh no instance uses is freed";
    EXPECT_EQ(s.materials, 1);
    EXPECT_EQ(s.textures, 0);
}

TEST(NullRenderBackendTest, CamerasDrawTheirLayersAndShadowsOnlyCasters) {
    RenderScene rs;
    MeshRenderer* ground = rs.AddRenderer("Ground");
    MeshRenderer* overlay = rs.AddRenderer("Overlay");
    overlay->gameObject().SetLayer(5);
    ground->SetCastShadows(false);

    CameraSettings main = rs.camera->settings();
    main.cullingMask = kAllLayers & ~(1u << 5);
    rs.camera->SetSettings(main);
    EXPECT_EQ(rs.Frame().drawCalls, 1) << "the overlay's layer is culled";

    auto* second = rs.scene.Create("Overlay camera")->Add<Camera>();
    CameraSettings only5 = second->settings();
    only5.cullingMask = 1u << 5;
    only5.depth = 1;
    second->SetSettings(only5);
    RenderStats s = rs.Frame();
    EXPECT_EQ(s.drawCalls, 2);
    EXPECT_EQ(s.camerasDrawn, 2);
    EXPECT_EQ(s.shadowDrawCalls, 0) << "no light yet";

    auto* sun = rs.scene.Create("Sun")->Add<Light>();
    EXPECT_EQ(rs.Frame().shadowDrawCalls, 1) << "the ground casts no shadow";
    sun->SetShadows(ShadowMode::None);
    EXPECT_EQ(rs.Frame().shadowDrawCalls, 0);
}

TEST(NullRenderBackendTest, RenderersReachTheBackendWithTheirObjectAndValues) {
    RenderScene rs;
    MeshRenderer* disc = rs.AddRenderer("Disc");
    disc->gameObject().transform().SetPosition({1, 2, 3});
    disc->SetFloat("_Rpm", 1200);
    disc->SetFloat("_CameraAngle", 45);
    disc->SetFloat("_Rpm", 1500);
    const RendererDesc* d = rs.backend.Find(disc->rendererId());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->properties.GetFloat("_Rpm"), 1500);
    EXPECT_EQ(d->properties.GetFloat("_CameraAngle"), 45);
    EXPECT_EQ(d->properties.entries().size(), 2u);
    ASSERT_EQ(d->transform, &disc->gameObject().transform());
    EXPECT_NEAR3(LocalToWorldMatrix(*d->transform).TransformPoint({}), Vec3(1, 2, 3), 1e-6f);
}

struct PngHeader {
    bool signature = false;
    uint32_t width = 0, height = 0;
};

PngHeader ReadPngHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    in.read(reinterpret_cast<char*>(b), 24);
    PngHeader h;
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    h.signature = in.gcount() == 24 && std::equal(sig, sig + 8, b) && std::equal(b + 12, b + 16, "IHDR");
    auto be = [&](int o) {
        return uint32_t(b[o]) << 24 | uint32_t(b[o + 1]) << 16 | uint32_t(b[o + 2]) << 8 | b[o + 3];
    };
    h.width = be(16);
    h.height = be(20);
    return h;
}

TEST(NullRenderBackendTest, CaptureWritesAPngOfTheRequestedSize) {
    RenderScene rs;
    test::TempDir dir;
    struct Case {
        int width, height;
        uint32_t expectedWidth, expectedHeight;
    };
    for (Case c : {Case{1024, 768, 1024, 768}, Case{1, 1, 1, 1}, Case{0, 0, 640, 480}, Case{33, 7, 33, 7}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::string file = dir.File("Capture" + std::to_string(c.width) + ".png");
        ASSERT_TRUE(rs.backend.Capture(file, c.width, c.height));
        PngHeader h = ReadPngHeader(file);
        EXPECT_TRUE(h.signature);
        EXPECT_EQ(h.width, c.expectedWidth);
        EXPECT_EQ(h.height, c.expectedHeight);
    }
    LogCapture log;
    Log::SetStderr(false);
    EXPECT_FALSE(rs.backend.Capture(dir.File("huge.png"), kMaxImageSide + 1, 10));
    EXPECT_FALSE(rs.backend.Capture(dir.File("missing/folder/x.png"), 4, 4));
    Log::SetStderr(true);
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << log.Dump();
}

// Screen tints last one frame, are counted as drawn, clamped, and dropped when they
// would show nothing or carry a non-finite channel.
TEST(NullRenderBackendTest, ScreenTintsLastOneFrameAndAreCleanedUp) {
    RenderScene rs;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rs.backend.DrawScreenTint({0, 0, 0, 0.5f});
    rs.backend.DrawScreenTint({2, -1, 0.5f, 1.5f});
    rs.backend.DrawScreenTint({1, 1, 1, 0});
    rs.backend.DrawScreenTint({nan, 0, 0, 1});
    rs.backend.DrawScreenTint({0, 0, 0, nan});
    EXPECT_EQ(rs.Frame().tints, 2);
    ASSERT_EQ(rs.backend.lastTints().size(), 2u);
    EXPECT_EQ(rs.backend.lastTints()[0], (Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(rs.backend.lastTints()[1], (Color{1, 0, 0.5f, 1})) << "channels clamped to 0..1";
    EXPECT_EQ(rs.Frame().tints, 0) << "a tint lasts one frame";
    EXPECT_TRUE(rs.backend.lastTints().empty());
}

// Screen rings likewise: one frame, counted, the colour clamped and the line kept
// visible; one with a non-finite number or no opacity is dropped.
TEST(NullRenderBackendTest, ScreenRingsLastOneFrameAndBadOnesAreDropped) {
    RenderScene rs;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rs.backend.DrawScreenRing({{640, 360}, 15, 1.5f, {1, 0.5f, 0, 1}});
    rs.backend.DrawScreenRing({{640, 360}, 0, 0, {2, 0, 0, 1}});
    rs.backend.DrawScreenRing({{640, 360}, 15, 1.5f, {1, 1, 1, 0}});
    rs.backend.DrawScreenRing({{nan, 360}, 15, 1.5f, {1, 1, 1, 1}});
    rs.backend.DrawScreenRing({{640, 360}, 15, nan, {1, 1, 1, 1}});
    EXPECT_EQ(rs.Frame().rings, 2);
    ASSERT_EQ(rs.backend.lastRings().size(), 2u);
    EXPECT_EQ(rs.backend.lastRings()[0].radius, 15);
    EXPECT_EQ(rs.backend.lastRings()[1].color, (Color{1, 0, 0, 1})) << "channels clamped to 0..1";
    EXPECT_EQ(rs.backend.lastRings()[1].width, 0.5f) << "a dot of no size still shows";
    EXPECT_EQ(rs.Frame().rings, 0) << "a ring lasts one frame";
    EXPECT_TRUE(rs.backend.lastRings().empty());
}

TEST(NullRenderBackendTest, ParticleSystemsPlayTheirCycleAndDieOut) {
    RenderScene rs;
    auto* fx = rs.scene.Create("Smoke")->Add<ParticleEmitter>();
    ParticleSettings s;
    s.loop = false;
    s.duration = 1;
    s.lifetime = 0.5f;
    s.emissionRate = 100;
    fx->SetSettings(s);
    fx->Play();
    EXPECT_TRUE(fx->isPlaying());
    for (int i = 0; i < 50; ++i) rs.Frame(0.02f);  // 1 s: the whole cycle
    EXPECT_NEAR(fx->particleCount(), 50, 2) << "the last half second's particles are alive";
    EXPECT_TRUE(fx->isPlaying()) << "still playing while particles live";
    EXPECT_EQ(rs.backend.stats().playingParticleSystems, 1);
    EXPECT_EQ(rs.backend.stats().drawCalls, 1);
    for (int i = 0; i < 30; ++i) rs.Frame(0.02f);
    EXPECT_EQ(fx->particleCount(), 0);
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_EQ(rs.Frame().drawCalls, 0);

    // Emit works on a stopped system, up to the maximum.
    s.maxParticles = 8;
    fx->SetSettings(s);
    fx->Emit(5);
    fx->Emit(5);
    EXPECT_EQ(fx->particleCount(), 8);
    EXPECT_FALSE(fx->isPlaying());

    fx->SetEnabled(false);
    EXPECT_EQ(rs.backend.stats().particleSystems, 0);
}

// A fast emitter (smoke from a burning aircraft) spreads each step's particles back along
// the way it came, each aged by its share of the step, instead of dropping one clump a step.
TEST(ParticleSimulationTest, AMovingEmitterLeavesItsParticlesAlongItsPath) {
    ParticleSettings settings;
    settings.worldSpace = true;
    settings.shape = EmitShape::Point;
    settings.speed = 0;
    settings.lifetime = 10;
    settings.emissionRate = 500;  // 10 a step of 0.02 s
    ParticleSimulation sim;
    sim.Configure(settings, nullptr);
    sim.Play();
    sim.Advance(0.02f, Mat4::TRS({0, 0, 0}, Quat::Identity()));
    const int before = sim.count();
    sim.Advance(0.02f, Mat4::TRS({10, 0, 0}, Quat::Identity()));  // 10 m in one step
    ASSERT_EQ(sim.count() - before, 10);
    for (int i = 0; i < 10; ++i) {
        const auto& p = sim.particles()[std::size_t(before + i)];
        EXPECT_NEAR(p.position.x, float(i + 1), 1e-4f) << "particle " << i;
        EXPECT_NEAR(p.age, 0.02f * (1 - float(i + 1) / 10), 1e-6f);
    }

    // After a stop, or in the emitter's own frame, nothing is spread: there is no path.
    sim.Stop(true);
    sim.Play();
    sim.Advance(0.02f, Mat4::TRS({50, 0, 0}, Quat::Identity()));
    for (const auto& p : sim.particles()) EXPECT_NEAR(p.position.x, 50, 1e-4f);
}

// The backend composes an emitter's pose only when the system says it reads it, so a
// system given the identity whenever it needs no pose must live exactly as one given its
// real, moving and turning pose every step.
TEST(ParticleSimulationTest, APoseItDoesNotNeedChangesNothing) {
    struct Case {
        const char* name;
        bool worldSpace;
        float gravityModifier;
        float emissionRate;  ///< per second while playing; 0 for bursts only
    };
    const Case cases[] = {
        {"smoke in the world", true, 0.5f, 200},
        {"sparks in the emitter's frame, falling", false, 1, 200},
        {"muzzle flash: bursts in the emitter's frame", false, 0, 0},
        {"bursts in the world", true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSettings settings;
        settings.worldSpace = c.worldSpace;
        settings.gravityModifier = c.gravityModifier;
        settings.emissionRate = c.emissionRate;
        settings.lifetime = 0.3f;
        settings.duration = 0.5f;
        ParticleSimulation posed(11), lazy(11);
        posed.Configure(settings, nullptr);
        lazy.Configure(settings, nullptr);
        posed.Play();
        lazy.Play();
        for (int step = 0; step < 60; ++step) {
            const float t = 0.02f * float(step);
            const Mat4 pose = Mat4::TRS({100 * t, 5, -30 * t}, Quat::Euler({20 * t, 90 * t, 45}));
            if (step % 7 == 3) {  // a shot: the backend gives a burst its real pose
                posed.Emit(2, pose);
                lazy.Emit(2, pose);
            }
            if (step == 40) {
                posed.Stop(false);
                lazy.Stop(false);
            }
            posed.Advance(0.02f, pose);
            lazy.Advance(0.02f, lazy.needsPose() ? pose : Mat4::Identity());
            ASSERT_EQ(posed.count(), lazy.count()) << "step " << step;
            ASSERT_EQ(posed.isPlaying(), lazy.isPlaying()) << "step " << step;
            ASSERT_EQ(posed.cycleTime(), lazy.cycleTime()) << "step " << step;
            for (std::size_t i = 0; i < posed.particles().size(); ++i) {
                const auto& a = posed.particles()[i];
                const auto& b = lazy.particles()[i];
                ASSERT_EQ(a.position, b.position) << "step " << step << ", particle " << i;
                ASSERT_EQ(a.velocity, b.velocity) << "step " << step << ", particle " << i;
                ASSERT_EQ(a.age, b.age) << "step " << step << ", particle " << i;
            }
        }
        EXPECT_FALSE(lazy.isPlaying()) << "stopped, and its particles have died out";
    }
}

// A frame advances only the systems with something to do: one that died out must come
// back when it is played or fed again, and dropping one from the middle of the playing
// ones must leave the rest running.
TEST(NullRenderBackendTest, EffectsThatDiedOutComeBackAndTheRestRunOn) {
    RenderScene rs;
    ParticleSettings s;
    s.loop = true;
    s.lifetime = 0.2f;
    s.emissionRate = 100;
    std::vector<ParticleEmitter*> fx;
    for (const char* name : {"Left", "Middle", "Right"}) {
        fx.push_back(rs.scene.Create(name)->Add<ParticleEmitter>());
        fx.back()->SetSettings(s);
        fx.back()->Play();
    }
    for (int i = 0; i < 20; ++i) rs.Frame();
    fx[0]->SetEnabled(false);  // its system is destroyed
    fx[1]->Stop();
    for (int i = 0; i < 20; ++i) rs.Frame();
    EXPECT_EQ(fx[1]->particleCount(), 0) << "stopped: its particles died out";
    EXPECT_FALSE(fx[1]->isPlaying());
    EXPECT_NEAR(fx[2]->particleCount(), 20, 2) << "still emitting: 100/s living 0.2 s";

    fx[1]->Emit(5);
    rs.Frame();
    EXPECT_EQ(fx[1]->particleCount(), 5);
    for (int i = 0; i < 10; ++i) rs.Frame();
    EXPECT_EQ(fx[1]->particleCount(), 0) << "a burst on a stopped system ages and dies";
    fx[1]->Play();
    for (int i = 0; i < 10; ++i) rs.Frame();
    EXPECT_TRUE(fx[1]->isPlaying());
    EXPECT_NEAR(fx[1]->particleCount(), 20, 2) << "played again, it emits again";
    EXPECT_NEAR(fx[2]->particleCount(), 20, 2);
}

// A trail lays points only while it is one and shown: a line turned into a trail starts
// laying them, and a trail turned back into a line stops.
TEST(NullRenderBackendTest, ALineTurnedIntoATrailLaysPointsAndBackStops) {
    RenderScene rs;
    GameObject* piece = rs.scene.Create("Piece");
    auto* line = piece->Add<LineEffect>();
    line->SetPoints({{0, 0, 0}, {0, 0, 1}});
    auto fly = [&](float from) {
        for (int i = 0; i < 10; ++i) {
            piece->transform().SetPosition({from + 0.5f * float(i), 0, 0});
            rs.Frame(0.01f);
        }
    };
    fly(0);
    EXPECT_EQ(rs.backend.FindTrail(line->lineId()), nullptr);
    LineSettings s = line->settings();
    s.mode = LineMode::Trail;
    s.time = 10;
    line->SetSettings(s);
    fly(10);
    const TrailSimulation* t = rs.backend.FindTrail(line->lineId());
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->points().size(), 10u);
    EXPECT_NEAR(t->points().front().position.x, 10, 1e-4f);

    s.mode = LineMode::Line;
    line->SetSettings(s);
    fly(20);
    s.mode = LineMode::Trail;
    line->SetSettings(s);
    rs.Frame(0.01f);
    t = rs.backend.FindTrail(line->lineId());
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->points().size(), 1u) << "nothing laid while it was a line";
    EXPECT_NEAR(t->points().front().position.x, 24.5f, 1e-4f);
}

TEST(NullRenderBackendTest, StoppingAnEffectLetsItsParticlesFinishUnlessCleared) {
    RenderScene rs;
    auto* fx = rs.scene.Create("Fire")->Add<ParticleEmitter>();  // plays on awake, looping
    for (int i = 0; i < 10; ++i) rs.Frame(0.02f);
    int alive = fx->particleCount();
    EXPECT_GT(alive, 0);
    fx->Stop();
    EXPECT_FALSE(fx->isPlaying());
    rs.Frame(0.02f);
    EXPECT_EQ(fx->particleCount(), alive) << "no new particles, the old ones live on";
    fx->Stop(true);
    EXPECT_EQ(fx->particleCount(), 0);
}

TEST(NullRenderBackendTest, MeshShapedEmittersEmitFromTheMeshSurface) {
    RenderScene rs;
    GameObject* engine = rs.scene.Create("Engine");
    engine->transform().SetPosition({100, 0, 0});
    auto* exhaust = engine->Add<ParticleEmitter>();
    // A flat 2 m square two metres ahead of the engine, facing +z.
    auto plate = std::make_shared<Mesh>(MeshBuilder::Grid({2, 2}, 2, 2, {}, {-1, -1}));
    for (Vec3& v : plate->vertices) v = {v.x, v.z, 2};
    exhaust->SetEmitMesh(plate);
    exhaust->Emit(200);
    const ParticleSimulation* sim = rs.backend.Find(exhaust->particlesId());
    ASSERT_NE(sim, nullptr);
    ASSERT_EQ(sim->count(), 200);
    for (const auto& p : sim->particles()) {
        EXPECT_NEAR(p.position.z, 2, 1e-4f);
        EXPECT_LE(std::fabs(p.position.x - 100), 1.0001f);
        EXPECT_LE(std::fabs(p.position.y), 1.0001f);
        EXPECT_NEAR(std::fabs(p.velocity.Normalized().z), 1, 1e-4f) << "along the surface normal";
    }
}

TEST(NullRenderBackendTest, TrailsKeepPointsForTheirTimeAndShiftWithTheOrigin) {
    RenderScene rs;
    GameObject* bullet = rs.scene.Create("Bullet");
    auto* trail = bullet->Add<LineEffect>();
    LineSettings s;
    s.mode = LineMode::Trail;
    s.time = 0.5f;
    s.minVertexDistance = 0.05f;
    trail->SetSettings(s);
    for (int i = 1; i <= 100; ++i) {  // 10 m/s along x for 1 s
        bullet->transform().SetPosition({0.1f * float(i), 0, 0});
        rs.Frame(0.01f);
    }
    const TrailSimulation* t = rs.backend.FindTrail(trail->lineId());
    ASSERT_NE(t, nullptr);
    float length = t->points().back().position.x - t->points().front().position.x;
    EXPECT_NEAR(length, 5, 0.15f) << "half a second of flight";
    EXPECT_EQ(rs.backend.stats().drawCalls, 1);

    rs.backend.ShiftOrigin({-10, 0, 0});
    EXPECT_NEAR(t->points().back().position.x, 0, 1e-4f);
    trail->Clear();
    EXPECT_EQ(trail->pointCount(), 0);

    auto* tracer = rs.scene.Create("Tracer")->Add<LineEffect>();
    tracer->SetPoints({{0, 0, 0}});
    EXPECT_EQ(rs.Frame().drawCalls, 0) << "one point is not a line";
    tracer->SetPoints({{0, 0, 0}, {0, 0, 20}});
    EXPECT_EQ(rs.Frame().drawCalls, 1);
}

// A pooled tracer: deactivated it is hidden but keeps its instance, and comes back as
// the same one; a point set on it moves in the renderer; destroying it frees it.
TEST(NullRenderBackendTest, ADisabledLineKeepsItsInstanceAndATrailStartsAfresh) {
    RenderScene rs;
    GameObject* round = rs.scene.Create("Round");
    auto* tracer = round->Add<LineEffect>();
    tracer->SetPoints({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    const LineId id = tracer->lineId();
    EXPECT_EQ(rs.Frame().drawCalls, 1);
    round->SetActive(false);
    RenderStats hidden = rs.Frame();
    EXPECT_EQ(hidden.drawCalls, 0);
    EXPECT_EQ(hidden.lines, 1) << "the instance is kept";
    tracer->SetPoint(1, {0.1f, 0, 6});
    round->SetActive(true);
    EXPECT_EQ(tracer->lineId(), id);
    EXPECT_EQ(rs.Frame().drawCalls, 1);
    const LineDesc* d = rs.backend.Find(id);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->points[1], (Vec3{0.1f, 0, 6}));
    rs.scene.Destroy(round);
    rs.scene.Frame(0.02f);
    EXPECT_EQ(rs.Frame().lines, 0);

    // A smoke trail switched off and on again starts afresh, with nothing laid while off.
    GameObject* piece = rs.scene.Create("Piece");
    auto* smoke = piece->Add<LineEffect>();
    LineSettings s;
    s.mode = LineMode::Trail;
    s.time = 10;
    s.minVertexDistance = 0.05f;
    smoke->SetSettings(s);
    auto fly = [&](float from) {
        for (int i = 0; i < 20; ++i) {
            piece->transform().SetPosition({from + 0.1f * float(i), 0, 0});
            rs.Frame(0.01f);
        }
    };
    fly(0);
    EXPECT_GT(smoke->pointCount(), 10);
    piece->SetActive(false);
    fly(10);
    EXPECT_EQ(smoke->pointCount(), 0) << "laid while hidden";
    piece->SetActive(true);
    fly(20);
    const TrailSimulation* t = rs.backend.FindTrail(smoke->lineId());
    ASSERT_NE(t, nullptr);
    EXPECT_GE(t->points().front().position.x, 20 - 1e-3f) << "nothing from before it was switched off";
}

TEST(NullRenderBackendTest, UnknownIdsAreLoggedNotFatal) {
    NullRenderBackend backend;
    LogCapture log;
    Log::SetStderr(false);
    backend.UpdateRenderer(RendererId{42}, {});
    backend.DestroyCamera(CameraId{7});
    backend.PlayParticles(ParticlesId{3});
    Log::SetStderr(true);
    EXPECT_EQ(log.Count(LogLevel::Warning, "no "), 3) << log.Dump();
    EXPECT_FALSE(backend.IsPlaying(ParticlesId{3}));
}

}  // namespace
}  // namespace propwash
