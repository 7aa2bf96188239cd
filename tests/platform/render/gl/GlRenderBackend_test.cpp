#include "platform/render/gl/GlRenderBackend.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/render/gl/GlFixture.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlShaders.h"

namespace propwash::test {

namespace {

float Luminance(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

bool Between(float v, float a, float b, float slack = 0.03f) {
    return v >= std::min(a, b) - slack && v <= std::max(a, b) + slack;
}

std::string Describe(Color c) { return Cat("(", c.r, ", ", c.g, ", ", c.b, ")"); }

}  // namespace

// ---- the scene ---------------------------------------------------------------------

/// Sky along the top, lit green ground along the bottom, the red box where the
/// camera projects its centre and sky just above it.
void ExpectScene(const Image& image, const CameraView& view, const EnvironmentSettings& env) {
    ASSERT_EQ(image.width, view.pixelWidth);
    ASSERT_EQ(image.height, view.pixelHeight);
    for (int x : {5, image.width / 2, image.width - 5}) {
        Color top = image.Pixel(x, 1);
        EXPECT_TRUE(Between(top.r, env.skyHorizon.r, env.skyZenith.r) &&
                    Between(top.g, env.skyHorizon.g, env.skyZenith.g) &&
                    Between(top.b, env.skyHorizon.b, env.skyZenith.b))
            << "top pixel " << x << " " << Describe(top);
    }
    Color bottom = image.Pixel(image.width / 2, image.height - 3);
    EXPECT_GT(bottom.g, bottom.r + 0.1f) << Describe(bottom);
    EXPECT_GT(bottom.g, bottom.b + 0.1f) << Describe(bottom);
    Color atBox = GlFixture::PixelAt(image, view, GlFixture::kBoxCenter);
    Color aboveBox = GlFixture::PixelAt(image, view, GlFixture::kBoxCenter + Vec3{0, 2.5f, 0});
    EXPECT_GT(atBox.r, atBox.g + 0.4f) << Describe(atBox);
    EXPECT_GT(aboveBox.b, atBox.b + 0.3f) << Describe(aboveBox);
}

TEST_F(GlFixture, SkyAboveGroundBelowAndTheBoxWhereTheCameraProjectsIt) {
    BuildScene();
    ExpectScene(Frame("scene"), View(), backend->environment());
}

TEST_F(GlesFixture, TheSameSceneDrawsOnAnOpenGlEsContext) {
    EXPECT_TRUE(window->gles());
    BuildScene();
    backend->DrawText({"ES", {4, 4}, 16, Color::White()});
    ExpectScene(Frame("scene-gles"), View(), backend->environment());
}

TEST_F(GlFixture, TheBoxMovesWithItsTransformAndHidesFromAMaskThatLeavesItsLayerOut) {
    BuildScene();
    RendererDesc b;
    b.mesh = box;
    b.material = Colored({0.85f, 0.1f, 0.1f});
    Vec3 moved = kBoxCenter + Vec3{3, 0, 0};
    b.localToWorld = Mat4::TRS(moved, {});
    b.layer = 5;
    backend->UpdateRenderer(boxId, b);
    Image image = Frame("box-moved");
    CameraView view = View();
    EXPECT_GT(PixelAt(image, view, moved).r, 0.5f);
    EXPECT_LT(PixelAt(image, view, kBoxCenter + Vec3{-0.5f, 0, 0}).r, 0.5f) << "the box is still at its old place";

    camera.settings.cullingMask = kAllLayers & ~(1u << 5);
    backend->UpdateCamera(cameraId, camera);
    Image masked = Frame("box-masked");
    EXPECT_LT(PixelAt(masked, view, moved).r, 0.5f);
    EXPECT_EQ(backend->stats().drawCalls, 1);  // the ground alone
}

TEST_F(GlFixture, AShadowDarkensTheGroundBesideTheBox) {
    BuildScene(ShadowMode::Soft);
    // A ground point whose path to the sun passes through the box, in the camera's sight.
    Vec3 shaded{-1.5f, 0, 10};
    Vec3 sunlit{-1.5f, 0, 6.0f};
    CameraView view = View();
    Image withShadow = Frame("shadow-soft");
    EXPECT_GT(backend->stats().shadowDrawCalls, 0);

    LightDesc sun = LightDesc{};
    sun.rotation = Quat::LookRotation(kSunDirection);
    sun.settings.shadows = ShadowMode::None;
    backend->UpdateLight(sunId, sun);
    Image without = Frame("shadow-none");
    EXPECT_EQ(backend->stats().shadowDrawCalls, 0);

    float dark = Luminance(PixelAt(withShadow, view, shaded));
    float light = Luminance(PixelAt(without, view, shaded));
    EXPECT_LT(dark, light * 0.75f) << "shadowed " << dark << " unshadowed " << light;
    // Away from the box the ground is the same either way.
    EXPECT_NEAR(Luminance(PixelAt(withShadow, view, sunlit)), Luminance(PixelAt(without, view, sunlit)), 0.03f);
}

TEST_F(GlFixture, HazeFadesFarGroundToTheHorizonColour) {
    BuildScene(ShadowMode::None);
    EnvironmentSettings env;
    env.hazeStart = 5;
    env.viewRange = 12;
    env.skyHorizon = {0.9f, 0.5f, 0.9f, 1};
    backend->SetEnvironment(env);
    Image image = Frame("haze");
    CameraView view = View();
    Color far = PixelAt(image, view, {4, 0, 30});
    Color near = PixelAt(image, view, {0, 0, 2.8f});
    EXPECT_NEAR(far.r, env.skyHorizon.r, 0.03f) << Describe(far);
    EXPECT_NEAR(far.g, env.skyHorizon.g, 0.03f) << Describe(far);
    EXPECT_GT(near.g, near.r) << "near ground is still green " << Describe(near);
}

// ---- lines, trails and particles --------------------------------------------------

TEST_F(GlFixture, ALineShowsItsColourAcrossTheSky) {
    BuildScene();
    LineDesc line;
    line.settings.worldSpace = true;
    line.settings.startWidth = line.settings.endWidth = 0.4f;
    line.settings.startColor = line.settings.endColor = {1, 0, 1, 1};
    line.points = {{-3, 4, 10}, {3, 4, 10}};
    backend->CreateLine(line);
    Image image = Frame("line");
    CameraView view = View();
    for (float x : {-2.0f, 0.0f, 2.0f}) {
        Color c = PixelAt(image, view, {x, 4, 10});
        EXPECT_GT(c.r, 0.9f) << x << " " << Describe(c);
        EXPECT_LT(c.g, 0.1f) << x << " " << Describe(c);
    }
    EXPECT_LT(PixelAt(image, view, {0, 4.6f, 10}).r, 0.9f) << "the ribbon is wider than it should be";
}

// A tracer: a line in its object's frame, drawn where the object is at the frame, not
// where it was when the line was made.
TEST_F(GlFixture, ALocalLineMovesWithItsObject) {
    BuildScene();
    LineDesc line;
    line.settings.startWidth = line.settings.endWidth = 0.4f;
    line.settings.startColor = line.settings.endColor = {1, 0, 1, 1};
    line.points = {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}};
    // Along +x in the world: the object's z axis turned a quarter right.
    line.localToWorld = Mat4::TRS({-4, 5, 10}, Quat::Euler(0, 90, 0));
    LineId id = backend->CreateLine(line);
    CameraView view = View();
    Image before = Frame("line-local-before");
    EXPECT_GT(PixelAt(before, view, {-2, 5, 10}).r, 0.9f);
    line.localToWorld = Mat4::TRS({0, 3, 10}, Quat::Euler(0, 90, 0));
    backend->UpdateLine(id, line);
    Image after = Frame("line-local-after");
    for (Vec3 on : {Vec3{1, 3, 10}, Vec3{3, 3, 10}}) {
        Color c = PixelAt(after, view, on);
        EXPECT_GT(c.r, 0.9f) << on.x << " " << Describe(c);
        EXPECT_LT(c.g, 0.1f) << on.x << " " << Describe(c);
    }
    EXPECT_LT(PixelAt(after, view, {-2, 5, 10}).r, 0.9f) << "still drawn where it was";
}

TEST_F(GlFixture, ATrailFollowsItsObjectAsARibbon) {
    BuildScene();
    LineDesc trail;
    trail.settings.mode = LineMode::Trail;
    trail.settings.time = 10;
    trail.settings.startWidth = trail.settings.endWidth = 0.4f;
    trail.settings.startColor = trail.settings.endColor = {1, 1, 0, 1};
    LineId id = backend->CreateLine(trail);
    for (float x = -3; x <= 3; x += 0.5f) {
        trail.localToWorld = Mat4::TRS({x, 4, 10}, {});
        backend->UpdateLine(id, trail);
        backend->RenderFrame(0.02f);
    }
    EXPECT_GE(backend->LinePointCount(id), 10);
    Image image = Frame("trail");
    Color c = PixelAt(image, View(), {0, 4, 10});
    EXPECT_GT(c.r, 0.9f) << Describe(c);
    EXPECT_GT(c.g, 0.9f) << Describe(c);
    EXPECT_LT(c.b, 0.2f) << Describe(c);
}

TEST_F(GlFixture, ParticleBurstsShowTheirColourAlphaBlendedOrAdded) {
    BuildScene();
    struct Case {
        const char* name;
        BlendMode blend;
        Vec3 at;
    };
    const Case cases[] = {{"alpha", BlendMode::Transparent, {-3, 4, 12}},
                          {"additive", BlendMode::Additive, {3, 4, 12}}};
    for (const Case& c : cases) {
        ParticleDesc p;
        p.settings.shape = EmitShape::Point;
        p.settings.speed = 0;
        p.settings.size = p.settings.endSize = 1.5f;
        p.settings.color = p.settings.endColor = {1, 0.9f, 0, 1};
        p.settings.lifetime = 10;
        p.material = Colored(Color::White(), "Particle", c.blend);
        p.localToWorld = Mat4::TRS(c.at, {});
        ParticlesId id = backend->CreateParticles(p);
        backend->EmitParticles(id, 20);
    }
    Image image = Frame("particles");
    CameraView view = View();
    Color alpha = PixelAt(image, view, cases[0].at);
    EXPECT_NEAR(alpha.r, 1.0f, 0.05f) << Describe(alpha);
    EXPECT_NEAR(alpha.g, 0.9f, 0.05f) << Describe(alpha);
    EXPECT_LT(alpha.b, 0.1f) << Describe(alpha);
    // Added over the sky: red and green saturate, the sky's blue stays.
    Color added = PixelAt(image, view, cases[1].at);
    EXPECT_GT(added.r, 0.95f) << Describe(added);
    EXPECT_GT(added.b, 0.5f) << Describe(added);
    EXPECT_EQ(backend->stats().drawCalls, 4);  // ground, box, two particle systems
}

// ---- text ----------------------------------------------------------------------------

TEST_F(GlFixture, TextDrawsPixelsOfItsColourWhereItIsPlaced) {
    ASSERT_TRUE(backend->font()) << "no font (fonts-dejavu-core installed?)";
    BuildScene();
    backend->DrawText({"HELLO 123", {10, 10}, 32, {1, 0, 1, 1}});
    Image image = Frame("text");
    EXPECT_EQ(backend->stats().texts, 1);
    auto magenta = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                Color c = image.Pixel(x, y);
                n += c.r > 0.9f && c.b > 0.9f && c.g < 0.15f;
            }
        return n;
    };
    Vec2 size = backend->font()->Measure("HELLO 123", 32);
    EXPECT_GT(magenta(10, 10, 10 + int(size.x), 42), 100);
    EXPECT_EQ(magenta(0, 60, kWidth, kHeight), 0) << "text outside its lines";
    // Text lasts one frame.
    Image next = Frame("text-gone");
    EXPECT_EQ(backend->stats().texts, 0);
    EXPECT_EQ(magenta(0, 0, kWidth, kHeight), magenta(0, 0, kWidth, kHeight));
    int left = 0;
    for (int y = 10; y < 42; y++)
        for (int x = 10; x < 10 + int(size.x); x++) {
            Color c = next.Pixel(x, y);
            left += c.r > 0.9f && c.b > 0.9f && c.g < 0.15f;
        }
    EXPECT_EQ(left, 0);
}

// ---- screen tints -------------------------------------------------------------------

// A tint is blended over every pixel of the picture by its alpha, tints stack in the
// order given, and screen text stays on top of them; a tint lasts one frame.
TEST_F(GlFixture, ScreenTintsBlendOverTheWholePictureUnderTheText) {
    BuildScene();
    const Image plain = Frame("tint-none");
    backend->DrawScreenTint({0, 0, 0, 0.5f});
    backend->DrawScreenTint({1, 0, 0, 0.25f});
    if (backend->font()) backend->DrawText({"TEXT", {10, 10}, 32, Color::White()});
    const Image tinted = Frame("tint-half-black-then-red");
    EXPECT_EQ(backend->stats().tints, 2);
    int checked = 0;
    for (int y = 50; y < kHeight; y += 17)
        for (int x = 0; x < kWidth; x += 13) {
            const Color a = plain.Pixel(x, y), b = tinted.Pixel(x, y);
            const Color expected{(a.r * 0.5f) * 0.75f + 0.25f, a.g * 0.5f * 0.75f, a.b * 0.5f * 0.75f};
            ASSERT_NEAR(b.r, expected.r, 0.02f) << x << ", " << y << " " << Describe(a) << " -> " << Describe(b);
            ASSERT_NEAR(b.g, expected.g, 0.02f) << x << ", " << y << " " << Describe(a) << " -> " << Describe(b);
            ASSERT_NEAR(b.b, expected.b, 0.02f) << x << ", " << y << " " << Describe(a) << " -> " << Describe(b);
            ++checked;
        }
    EXPECT_GT(checked, 100);
    if (backend->font()) {
        int white = 0;
        for (int y = 10; y < 42; y++)
            for (int x = 10; x < 90; x++) {
                const Color c = tinted.Pixel(x, y);
                white += c.r > 0.95f && c.g > 0.95f && c.b > 0.95f;
            }
        EXPECT_GT(white, 50) << "the text is under the tint";
    }
    const Image after = Frame("tint-gone");
    EXPECT_EQ(backend->stats().tints, 0);
    const Color a = plain.Pixel(kWidth / 2, kHeight - 3), b = after.Pixel(kWidth / 2, kHeight - 3);
    EXPECT_NEAR(a.g, b.g, 0.01f) << "the tint stayed a second frame";
}

// ---- screen rings --------------------------------------------------------------------

// A ring covers its circle and leaves its middle as it was; a dot fills its middle. Rings
// lie over the tints and last one frame; one with no opacity or a non-finite number is
// dropped.
TEST_F(GlFixture, ScreenRingsDrawTheirCircleOrDotForOneFrame) {
    BuildScene();
    const Image plain = Frame("ring-none");
    const Vec2 centre{160, 100};
    backend->DrawScreenTint({0, 0, 0, 0.5f});
    backend->DrawScreenRing({centre, 40, 3, {0, 1, 0, 1}});
    backend->DrawScreenRing({{60, 60}, 0, 8, {1, 0, 1, 1}});
    backend->DrawScreenRing({{250, 60}, 20, 3, {1, 1, 1, 0}});
    backend->DrawScreenRing({{250, 60}, std::nanf(""), 3, {1, 1, 1, 1}});
    const Image ringed = Frame("ring-and-dot");
    EXPECT_EQ(backend->stats().rings, 2);
    auto green = [](Color c) { return c.g > 0.95f && c.r < 0.1f && c.b < 0.1f; };
    for (Vec2 d : {Vec2{1, 0}, Vec2{0, 1}, Vec2{-0.7071f, 0.7071f}}) {
        const Vec2 on = centre + d * 40;
        EXPECT_TRUE(green(ringed.Pixel(int(on.x), int(on.y))))
            << on.x << ", " << on.y << " " << Describe(ringed.Pixel(int(on.x), int(on.y)));
        const Vec2 off = centre + d * 30;
        EXPECT_FALSE(green(ringed.Pixel(int(off.x), int(off.y)))) << "the ring is filled at " << off.x << ", " << off.y;
    }
    const Color middle = ringed.Pixel(160, 100), wasMiddle = plain.Pixel(160, 100);
    EXPECT_NEAR(middle.b, wasMiddle.b * 0.5f, 0.02f) << "the middle shows the tinted picture";
    const Color dot = ringed.Pixel(60, 60);
    EXPECT_GT(dot.r, 0.95f) << Describe(dot);
    EXPECT_GT(dot.b, 0.95f) << Describe(dot);
    EXPECT_LT(dot.g, 0.05f) << Describe(dot);
    EXPECT_NEAR(ringed.Pixel(250, 40).b, plain.Pixel(250, 40).b * 0.5f, 0.02f) << "a dropped ring drew";

    const Image after = Frame("ring-gone");
    EXPECT_EQ(backend->stats().rings, 0);
    EXPECT_FALSE(green(after.Pixel(200, 100))) << "the ring stayed a second frame";
}

// ---- capture, sizes and errors ------------------------------------------------------

TEST_F(GlFixture, CaptureWritesThePngAtTheRequestedSize) {
    BuildScene();
    backend->RenderFrame(0);
    struct Case {
        int width, height;
        int expectWidth, expectHeight;
    };
    const Case cases[] = {{0, 0, kWidth, kHeight}, {160, 120, 160, 120}, {640, 480, 640, 480}, {100, 300, 100, 300}};
    for (const Case& c : cases) {
        std::string path = Cat(OutputDir(), "/capture-", c.expectWidth, "x", c.expectHeight, ".png");
        ASSERT_TRUE(backend->Capture(path, c.width, c.height));
        Image image = ReadPng(path);
        EXPECT_EQ(image.width, c.expectWidth);
        EXPECT_EQ(image.height, c.expectHeight);
        // Scaled or not, the top is sky and the bottom ground.
        Color top = image.Pixel(image.width / 2, 0), bottom = image.Pixel(image.width / 2, image.height - 1);
        EXPECT_GT(top.b, bottom.b) << c.width << "x" << c.height;
    }
    LogCapture log;
    Log::SetStderr(false);
    EXPECT_FALSE(backend->Capture(OutputDir() + "/too-big.png", kMaxImageSide + 1, 10));
    Log::SetStderr(true);
    EXPECT_EQ(log.Count(LogLevel::Error, "larger than"), 1);
}

TEST_F(GlFixture, AResizedScreenDrawsAndCapturesAtTheNewSize) {
    BuildScene();
    window->SetSize(200, 150);
    backend->SetScreenSize(window->drawableWidth(), window->drawableHeight());
    Image image = Frame("resized");
    EXPECT_EQ(image.width, window->drawableWidth());
    EXPECT_EQ(image.height, window->drawableHeight());
    // The box still sits where the camera of the new size projects it.
    CameraView view = MakeCameraView(camera, image.width, image.height);
    EXPECT_GT(PixelAt(image, view, kBoxCenter).r, 0.5f);
}

TEST_F(GlFixture, ManyFramesWithEveryKindOfInstanceLeaveNoGlError) {
    BuildScene();
    auto textured = std::make_shared<Material>();
    auto checker = std::make_shared<Image>(Image::Solid(8, 8, {1, 1, 1, 1}));
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            if ((x + y) % 2) checker->SetPixel(x, y, {0, 0, 0, 1});
    textured->texture = checker;
    textured->doubleSided = true;
    RendererDesc r;
    r.mesh = std::make_shared<Mesh>(MeshBuilder::Sphere(1));
    r.material = textured;
    r.properties.SetFloat("_Glossiness", 0.8f);
    r.properties.SetFloat("_Emission", 0.2f);
    r.properties.SetFloat("_Unknown", 3);
    r.localToWorld = Mat4::TRS({3, 1, 8}, {}, {-1, 1, 1});  // mirrored
    backend->CreateRenderer(r);
    ParticleDesc p;
    p.settings.emissionRate = 100;
    p.localToWorld = Mat4::TRS({-3, 3, 15}, {});
    ParticlesId ps = backend->CreateParticles(p);
    backend->PlayParticles(ps);
    CameraDesc overlay;
    overlay.settings.depth = 1;
    overlay.settings.clear = ClearMode::DepthOnly;
    overlay.position = camera.position;
    backend->CreateCamera(overlay);
    EnvironmentSettings env;
    backend->SetEnvironment(env);
    for (int i = 0; i < 10; i++) {
        backend->DrawText({"frame", {4, 4}, 12, Color::White()});
        backend->RenderFrame(0.02f);
    }
    RenderStats s = backend->stats();
    EXPECT_EQ(s.camerasDrawn, 2);
    EXPECT_EQ(s.textures, 1);
    EXPECT_GT(s.particles, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    Frame("every-kind");
}

TEST_F(GlFixture, ABrokenShaderIsNamedWithTheDriversMessage) {
    std::string error;
    auto program = GlProgram::Build("Broken", glsl::kDepthVertex, "void main() { this is not a shader; }", error);
    EXPECT_FALSE(program);
    EXPECT_NE(error.find("\"Broken\""), std::string::npos) << error;
    EXPECT_NE(error.find("fragment"), std::string::npos) << error;
    EXPECT_NE(error.find("error"), std::string::npos) << "no driver log in: " << error;

    // A program whose stages disagree compiles but does not link.
    auto unlinked = GlProgram::Build("Mismatch", "out float vA; void main() { vA = 1.0; gl_Position = vec4(0); }",
                                     "in vec3 vA; out vec4 c; void main() { c = vec4(vA, 1.0); }", error);
    EXPECT_FALSE(unlinked);
    EXPECT_NE(error.find("\"Mismatch\" does not link"), std::string::npos) << error;
}

TEST_F(GlFixture, MeshesAndTexturesAreUploadedOncePerDistinctOneAndFreedWithTheirLastUser) {
    GlMeshCache meshes;
    MeshRef cube = std::make_shared<Mesh>(MeshBuilder::Box({1, 1, 1}));
    GlMesh* a = meshes.Acquire(cube);
    GlMesh* b = meshes.Acquire(cube);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->triangleCount, 12);
    EXPECT_NEAR(a->radius, std::sqrt(3.0f) * 0.5f, 1e-4f);
    meshes.Release(cube.get());
    EXPECT_EQ(meshes.size(), 1);
    meshes.Release(cube.get());
    EXPECT_EQ(meshes.size(), 0);

    // An invalid mesh is kept (so releases balance) but has nothing to draw.
    auto bad = std::make_shared<Mesh>();
    bad->vertices = {{0, 0, 0}};
    bad->triangles = {0, 1, 2};
    LogCapture log;
    Log::SetStderr(false);
    GlMesh* invalid = meshes.Acquire(bad);
    Log::SetStderr(true);
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->indexCount, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    meshes.Release(bad.get());

    GlTextureCache textures;
    auto image = std::make_shared<Image>(Image::Solid(4, 4, Color::White()));
    unsigned t1 = textures.Acquire(image), t2 = textures.Acquire(image);
    EXPECT_NE(t1, 0u);
    EXPECT_EQ(t1, t2);
    textures.Release(image.get());
    textures.Release(image.get());
    EXPECT_EQ(textures.size(), 0);
    EXPECT_FALSE(glIsTexture(t1));
}

TEST_F(GlFixture, StatsCountSharedMeshesMaterialsAndTexturesOnce) {
    auto mesh = std::make_shared<Mesh>(MeshBuilder::Box({1, 1, 1}));
    auto material = std::make_shared<Material>();
    material->texture = std::make_shared<Image>(Image::Solid(2, 2, Color::White()));
    std::vector<RendererId> ids;
    for (int i = 0; i < 3; i++) {
        RendererDesc r;
        r.mesh = mesh;
        r.material = material;
        r.localToWorld = Mat4::TRS({float(i) * 2 - 2, 0, 8}, {});
        ids.push_back(backend->CreateRenderer(r));
    }
    CameraDesc c;
    backend->CreateCamera(c);
    backend->RenderFrame(0);
    RenderStats s = backend->stats();
    EXPECT_EQ(s.meshes, 1);
    EXPECT_EQ(s.materials, 1);
    EXPECT_EQ(s.textures, 1);
    EXPECT_EQ(s.drawCalls, 3);
    EXPECT_EQ(s.triangles, 36);
    for (RendererId id : ids) backend->DestroyRenderer(id);
    s = backend->stats();
    EXPECT_EQ(s.meshes, 0);
    EXPECT_EQ(s.textures, 0);
}

TEST_F(GlFixture, MeshesBehindTheCameraAreNotDrawn) {
    BuildScene();
    RendererDesc behind;
    behind.mesh = box;
    behind.localToWorld = Mat4::TRS({0, 1, -10}, {});
    backend->CreateRenderer(behind);
    backend->RenderFrame(0);
    EXPECT_EQ(backend->stats().drawCalls, 2);  // ground and the box ahead
}

// ---- the window ---------------------------------------------------------------------

/// Sets (or, with nullptr, removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(Window, WithoutADisplayOpeningFailsWithAMessageToFlyHeadless) {
    struct Case {
        const char* name;
        const char* videoDriver;  ///< SDL_VIDEODRIVER, or nullptr for none
        bool hidden;
    };
    // A visible window on a machine without a display, or a driver that does not exist.
    const Case cases[] = {{"no display", nullptr, false}, {"unknown driver", "no-such-driver", true}};
    for (const Case& c : cases) {
        ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
        ScopedEnv driver("SDL_VIDEODRIVER", c.videoDriver);
        std::string error;
        WindowOptions options;
        options.hidden = c.hidden;
        auto window = Window::Open(options, error);
        EXPECT_FALSE(window) << c.name;
        EXPECT_NE(error.find("no display found"), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find("propwash run"), std::string::npos) << c.name << ": " << error;
    }
}

TEST(Window, OpensHiddenWithACoreContextOfTheAskedSize) {
    PROPWASH_NEED_DISPLAY();
    WindowOptions options;
    options.width = 320;
    options.height = 240;
    options.hidden = true;
    options.highDpi = false;
    std::string error;
    auto window = Window::Open(options, error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->drawableWidth(), 320);
    EXPECT_EQ(window->drawableHeight(), 240);
    EXPECT_GE(epoxy_gl_version(), window->gles() ? 30 : 33);
    EXPECT_FALSE(window->glVersion().empty());
    int version = window->sizeVersion();
    window->SetSize(400, 300);
    EXPECT_EQ(window->width(), 400);
    EXPECT_EQ(window->drawableWidth(), 400);
    EXPECT_GT(window->sizeVersion(), version);
    window->Swap();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace propwash::test
