#pragma once
// A hidden 320x240 window with a GL backend on it, and a small scene built by hand:
// a green ground grid, a red box 10 m ahead, a sun and a camera looking level along
// +z from 1.5 m up. Frames are read back through Capture into
// PROPWASH_BINARY_DIR/render-output/<name>.png, so a person can look at them.
//
// Without a display the tests skip, unless PROPWASH_REQUIRE_DISPLAY=1 (see
// support/Display.h).

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Image.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/window/Window.h"
#include "support/Display.h"

namespace propwash::test {

class GlFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override {
        PROPWASH_NEED_DISPLAY();
        WindowOptions options;
        options.title = "render test";
        options.width = kWidth;
        options.height = kHeight;
        options.hidden = true;
        options.vsync = false;
        options.highDpi = false;
        options.gles = gles;
        std::string error;
        window = Window::Open(options, error);
        ASSERT_TRUE(window) << error;
        backend = GlRenderBackend::Create(window->drawableWidth(), window->drawableHeight(), error);
        ASSERT_TRUE(backend) << error;
        std::filesystem::create_directories(OutputDir());
    }

    void TearDown() override {
        if (window) {
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "GL error left after the test";
        }
        backend.reset();
        window.reset();
    }

    static std::string OutputDir() { return std::string(PROPWASH_BINARY_DIR) + "/render-output"; }

    static MaterialRef Colored(Color color, const std::string& shader = "Standard",
                               BlendMode blend = BlendMode::Opaque) {
        auto m = std::make_shared<Material>();
        m->color = color;
        m->shader = shader;
        m->blend = blend;
        return m;
    }

    /// Ground, box, sun and camera; the sun shines down and to the left from behind the camera.
    void BuildScene(ShadowMode shadows = ShadowMode::Soft) {
        ground = std::make_shared<Mesh>(MeshBuilder::Grid({400, 400}, 40, 40, {}, {-200, -200}));
        RendererDesc g;
        g.mesh = ground;
        g.material = Colored({0.25f, 0.6f, 0.2f});
        g.castShadows = false;
        groundId = backend->CreateRenderer(g);

        box = std::make_shared<Mesh>(MeshBuilder::Box({2, 2, 2}));
        RendererDesc b;
        b.mesh = box;
        b.material = Colored({0.85f, 0.1f, 0.1f});
        b.localToWorld = Mat4::TRS(kBoxCenter, {});
        boxId = backend->CreateRenderer(b);

        LightDesc sun;
        sun.settings.shadows = shadows;
        sun.rotation = Quat::LookRotation(kSunDirection);
        sunId = backend->CreateLight(sun);

        camera.position = {0, 1.5f, 0};
        camera.rotation = Quat::Identity();
        cameraId = backend->CreateCamera(camera);
    }

    /// Draws a frame and reads it back through a PNG named after the test.
    Image Frame(const std::string& name, float dt = 0) {
        backend->RenderFrame(dt);
        std::string path = OutputDir() + "/" + name + ".png";
        EXPECT_TRUE(backend->Capture(path)) << path;
        return ReadPng(path);
    }

public:
    /// The pixel of the captured image at a world point.
    static Color PixelAt(const Image& image, const CameraView& view, Vec3 world) {
        Vec3 s = view.WorldToScreen(world);
        int x = std::clamp(int(s.x), 0, image.width - 1);
        int y = std::clamp(image.height - 1 - int(s.y), 0, image.height - 1);
        return image.Pixel(x, y);
    }

    CameraView View() const { return MakeCameraView(camera, kWidth, kHeight); }

    static constexpr Vec3 kBoxCenter{0, 1, 10};
    static constexpr Vec3 kSunDirection{-1, -1, 0.5f};

protected:
    bool gles = false;  ///< an OpenGL ES 3.0 context, as phones have
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderBackend> backend;
    MeshRef ground;
    MeshRef box;
    CameraDesc camera;
    RendererId groundId;
    RendererId boxId;
    LightId sunId;
    CameraId cameraId;
};

/// The same on an OpenGL ES 3.0 context: the shaders' phone dialect.
class GlesFixture : public GlFixture {
protected:
    void SetUp() override {
        gles = true;
        GlFixture::SetUp();
    }
};

}  // namespace propwash::test
