/*
 * Tests how JSON content turns into render components. The template tests create Assets over a
 * temporary directory, then a Scene that points at those assets and at the fixture's backend, and
 * instantiate a JSON template into it. What was loaded is then read back from the components, the
 * captured log and, after a rendered frame, the backend's counters. The colour test skips the
 * scene and calls the field reader directly.
 */
#include <gtest/gtest.h>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/ParticleEmitter.h"
#include "support/TempDir.h"

namespace propwash {

// Declared by hand in propwash itself. Inside the unnamed namespace below it would name a
// different function with internal linkage, and the call would not link.
void RegisterRenderComponents();

namespace {

// gtest builds a new fixture for each test, so files, captured log and backend counters start
// fresh. Assets and Scene are locals of the test bodies and are destroyed before these members,
// which keeps the backend pointer held in the services valid.
struct RenderContentTest : ::testing::Test {
    test::TempDir dir;
    LogCapture log;
    NullRenderBackend backend;
    // Registration runs again for every test in the process, so it has to tolerate repeated calls.
    // It comes before any template is built because templates name their components by type
    // string.
    RenderContentTest() {
        RegisterRenderComponents();
        Log::SetStderr(false);
        dir.Write("materials/aluminium.json", R"({"shader": "Standard", "color": [0.8, 0.8, 0.85],
                                                  "floats": {"_Glossiness": 0.6}})");
        // Templates refer to this file as "meshes/wheel", without the extension. Its two parts
        // load as one mesh.
        dir.Write("meshes/wheel.json", R"({"parts": [
            {"shape": "Cylinder", "radius": 0.3, "height": 0.15, "segments": 12, "rotation": [0, 0, 90]},
            {"shape": "Sphere", "radius": 0.1, "segments": 8, "rings": 4}]})");
    }
    // The stderr switch outlives the fixture, so it is turned back on for whatever test runs next.
    ~RenderContentTest() override { Log::SetStderr(true); }

    // The services carry plain pointers and own nothing: the Assets passed in must outlive the
    // Scene made from them, hence Assets is declared first in each test.
    SceneServices Services(Assets& assets) {
        SceneServices s;
        s.assets = &assets;
        s.render = &backend;
        return s;
    }
    // "content/test.json" is only a label that starts the logged messages; no such file is
    // written. The context lives just for this call, so errors are checked through the log
    // afterwards.
    GameObject* Build(Assets& assets, Scene& scene, const char* json) {
        LoadContext ctx("content/test.json", &assets);
        return assets.Instantiate(Json::parse(json), scene, nullptr, ctx);
    }
};

TEST_F(RenderContentTest, TemplatesDescribeMeshesAndMaterialsInlineOrByPath) {
    Assets assets(dir.path());
    Scene scene(Services(assets));
    GameObject* o = Build(assets, scene, R"({"name": "Aircraft", "components": [{"type": "Camera", "fieldOfView": 40}],
        "children": [
          {"name": "Wing", "components": [{"type": "MeshRenderer",
              "mesh": {"shape": "Box", "size": [8, 0.2, 1.5]},
              "material": {"shader": "Unlit", "color": [1, 0, 0], "blend": "Transparent"},
              "properties": {"_Damage": 0.25}, "castShadows": false}]},
          {"name": "WheelL", "components": [{"type": "MeshRenderer", "mesh": "meshes/wheel", "material": "materials/aluminium"}]},
          {"name": "WheelR", "components": [{"type": "MeshRenderer", "mesh": "meshes/wheel", "material": "materials/aluminium"}]}
        ]})");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0) << log.Dump();

    auto* wing = o->Find("Wing")->Get<MeshRenderer>();
    ASSERT_TRUE(wing->mesh());
    // A box has six faces of two triangles each, 6 * 2 = 12.
    EXPECT_EQ(wing->mesh()->triangleCount(), 12);
    EXPECT_EQ(wing->material()->shader, "Unlit");
    EXPECT_EQ(wing->material()->color, (Color{1, 0, 0}));
    EXPECT_EQ(wing->material()->blend, BlendMode::Transparent);
    EXPECT_EQ(wing->properties().GetFloat("_Damage"), 0.25f);
    EXPECT_FALSE(wing->castShadows());

    auto* left = o->Find("WheelL")->Get<MeshRenderer>();
    auto* right = o->Find("WheelR")->Get<MeshRenderer>();
    // Compares the handles, not the contents: two equal but separately built meshes would fail
    // here.
    EXPECT_EQ(left->mesh(), right->mesh()) << "an asset is built once and shared";
    EXPECT_EQ(left->material(), right->material());
    EXPECT_EQ(left->material()->floats.GetFloat("_Glossiness"), 0.6f);
    EXPECT_EQ(left->mesh()->name, "meshes/wheel");
    EXPECT_EQ(left->mesh()->Validate(), "");

    GameObject* copy = scene.Clone(*o, {0, 0, 50}, Quat{});
    EXPECT_EQ(copy->Find("Wing")->Get<MeshRenderer>()->mesh(), wing->mesh()) << "clones share the mesh";
    EXPECT_EQ(copy->Get<Camera>()->fieldOfView(), 40);
    backend.RenderFrame(0.02f);
    // The original and its clone each bring one camera and three renderers, giving 2 cameras and 6
    // renderers. Sharing keeps the distinct meshes at 2 (box and wheel) and the materials at 2
    // (the inline red one and aluminium), while draw calls are 2 * 6 = 12.
    RenderStats s = backend.stats();
    EXPECT_EQ(s.renderers, 6);
    EXPECT_EQ(s.meshes, 2);
    EXPECT_EQ(s.materials, 2);
    EXPECT_EQ(s.drawCalls, 2 * 6) << "two cameras, six renderers";
}

TEST_F(RenderContentTest, BadFieldsNameTheirPointerAndKeepTheRest) {
    Assets assets(dir.path());
    Scene scene(Services(assets));
    GameObject* o = Build(assets, scene, R"({"name": "Fx", "components": [
        {"type": "ParticleEmitter", "shape": "Cone2", "color": [1, 0], "lifetime": 3,
         "material": "materials/missing"},
        {"type": "MeshRenderer", "mesh": {"shape": "Sphere", "radius": "big"}}]})");
    // Field errors must not abort the build: the object still arrives with both components.
    ASSERT_NE(o, nullptr);
    // The path after the file label is a JSON pointer with indices from zero, so /components/0 is
    // the emitter and /components/1 the mesh renderer. Nested fields extend it, as in
    // /components/1/mesh/radius.
    EXPECT_TRUE(
        log.Contains("content/test.json: /components/0/shape: unknown value \"Cone2\", expected one of Point, "
                     "Sphere, Cone, Mesh"))
        << log.Dump();
    EXPECT_TRUE(log.Contains("/components/0/color: expected a colour")) << log.Dump();
    EXPECT_TRUE(log.Contains("/components/0/material: material asset \"materials/missing\" could not be loaded"))
        << log.Dump();
    EXPECT_TRUE(log.Contains("/components/1/mesh/radius: expected a number")) << log.Dump();

    auto* fx = o->Get<ParticleEmitter>();
    EXPECT_EQ(fx->settings().lifetime, 3) << "good fields still load";
    // "Cone2" is not matched by prefix to Cone; it is reported as unknown above, and Cone is the
    // value the setting has without a valid one.
    EXPECT_EQ(fx->settings().shape, EmitShape::Cone);
    EXPECT_EQ(fx->settings().color, Color::White());
    auto* r = o->Get<MeshRenderer>();
    ASSERT_TRUE(r->mesh()) << "a bad parameter falls back to its default, the shape is still built";
    EXPECT_EQ(r->mesh()->Validate(), "");
}

TEST_F(RenderContentTest, ColoursReadThreeOrFourChannels) {
    struct Case {
        const char* json;
        bool ok;
        Color expected;
    };
    // Three channels get an alpha of 1. In the last case the first number is valid and the second
    // is not, so a reader that stored channels as it went would leave 0.1 behind instead of white.
    const Case cases[] = {
        {"[0.1, 0.2, 0.3]", true, {0.1f, 0.2f, 0.3f, 1}},
        {"[0.1, 0.2, 0.3, 0.4]", true, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"[0.1, 0.2]", false, Color::White()},
        {"\"red\"", false, Color::White()},
        {"[0.1, \"g\", 0.3]", false, Color::White()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        LoadContext ctx("test", nullptr);
        Color v;
        EXPECT_EQ(FieldTraits<Color>::Read(v, Json::parse(c.json), ctx), c.ok);
        EXPECT_EQ(v, c.expected);
        // A rejected colour counts as one error, however many channels it has, so the caller sees
        // a single message per field.
        EXPECT_EQ(ctx.errors(), c.ok ? 0 : 1);
    }
}

}  // namespace
}  // namespace propwash
