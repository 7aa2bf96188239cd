#pragma once
// GlRenderBackend: the renderer on an OpenGL 3.3 core or OpenGL ES 3.0 context (the
// one current when it is made; it must stay current while the backend lives and
// when it is destroyed).
//
// A frame: particles and trails advance; the sun's shadow map is drawn around the
// main camera (the lowest-depth camera that clears to a colour); every enabled
// camera is drawn, lowest depth first (sky, opaque meshes sorted by texture and
// mesh, then transparent meshes, lines, trails and particles back to front); then
// the queued screen tints, each one quad over the whole frame, the queued screen
// rings over them and the queued screen text over those. Everything is drawn into the backend's own framebuffer
// of the screen's size, which is then copied to the window's. So the last frame
// stays readable after the window swaps, and Capture at another size scales that
// frame on the GPU rather than drawing it again.
//
// Shading: one sun (the first enabled directional light, lowest id first) with
// ambient light from the environment; point lights are kept but give no light
// yet. Materials: colour times vertex colour times texture; "Unlit" and "Particle"
// shaders take no light; per-object "_Glossiness" (0..1) and "_Emission"
// (multiples of the colour) over the material's own floats. Draw counts follow
// the null backend's, except that a mesh outside a camera's view is not drawn
// and not counted, and shadow casters are counted for the one sun that casts.

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/RetainedRenderBackend.h"

namespace propwash {

class GlMeshCache;
class GlProgram;
class GlTextureCache;
class ShadowMap;
struct GlMesh;

struct GlRenderOptions {
    int shadowMapSize = 2048;    ///< texels on a side
    float shadowDistance = 150;  ///< m of the main camera's view that gets shadows
    std::string fontPath;        ///< TrueType file for screen text; empty: DejaVu Sans from the system
};

/// What a material and a renderer's property block come to when drawn.
struct GlSurface {
    const Material* material = nullptr;  ///< the default material when none is given
    unsigned texture = 0;                ///< the material's texture, or the white one
    Color color;
    float glossiness = 0;
    float emission = 0;
    float mode = 0;  ///< 0 lit, 1 unlit, 2 unlit soft disc
    BlendMode blend = BlendMode::Opaque;
    bool doubleSided = false;
};
struct GlRenderer : RendererEntry {
    GlMesh* mesh = nullptr;
    GlSurface surface;
};
struct GlParticles : ParticlesEntry {
    GlSurface surface;
};
struct GlLine : LineEntry {
    GlSurface surface;
};

class GlRenderBackend final : public RetainedRenderBackend<GlRenderer, GlParticles, GlLine> {
public:
    /// Builds the shaders and buffers on the current context for a screen of the given
    /// size in pixels. Null with the reason in `error` (a shader's name and the
    /// driver's log, a framebuffer the driver refuses). Without a font file, text is
    /// not drawn (logged once) but everything else works.
    static std::unique_ptr<GlRenderBackend> Create(int screenWidth, int screenHeight, std::string& error,
                                                   const GlRenderOptions& options = {});
    ~GlRenderBackend() override;

    /// A resized window's drawable size in pixels; sizes below one pixel become one.
    void SetScreenSize(int width, int height);
    /// The framebuffer the frame is copied to at the end of RenderFrame (0: the window's).
    void SetOutputFramebuffer(unsigned framebuffer) { outputFramebuffer_ = framebuffer; }

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }

    RendererId CreateRenderer(const RendererDesc& desc) override;
    void UpdateRenderer(RendererId id, const RendererDesc& desc) override;
    void DestroyRenderer(RendererId id) override;

    ParticlesId CreateParticles(const ParticleDesc& desc) override;
    void UpdateParticles(ParticlesId id, const ParticleDesc& desc) override;
    void DestroyParticles(ParticlesId id) override;

    LineId CreateLine(const LineDesc& desc) override;
    void UpdateLine(LineId id, const LineDesc& desc) override;
    void DestroyLine(LineId id) override;

    void SetEnvironment(const EnvironmentSettings& environment) override;
    EnvironmentSettings environment() const override { return environment_; }
    void DrawText(const ScreenText& text) override;
    void DrawScreenTint(Color tint) override;
    void DrawScreenRing(const ScreenRing& ring) override;

    void RenderFrame(float dt) override;
    /// Reads the last frame back; another size than the screen's is scaled from it.
    bool Capture(const std::string& path, int width = 0, int height = 0) override;

    /// The font of screen text, or nullptr when none could be loaded.
    const Font* font() const { return font_.get(); }

private:
    using Surface = GlSurface;
    using Renderer = GlRenderer;
    using Particles = GlParticles;
    using Line = GlLine;
    /// What a draw item points at.
    enum class DrawKind { Renderer, Particles, Line };
    /// One draw of a camera's pass.
    struct DrawItem {
        const void* instance = nullptr;
        DrawKind kind = DrawKind::Renderer;
        float distance = 0;  ///< m from the camera, for back-to-front order
        Mat4 world;
        uint32_t id = 0;  ///< breaks ties, so the order is the same every frame
    };
    struct FrameBlock;
    struct Uniforms;

    GlRenderBackend();
    bool Init(int width, int height, const GlRenderOptions& options, std::string& error);
    bool EnsureSceneTarget(std::string& error);

    Surface MakeSurface(const MaterialRef& material, const PropertyBlock* properties, DrawKind kind);
    void ReleaseSurface(const MaterialRef& material);

    const LightDesc* Sun() const;
    void FillFrameBlock(FrameBlock& block, const CameraView& view, const LightDesc* sun, bool shadows) const;
    void DrawShadows(const LightDesc& sun, const CameraView& mainView, RenderStats& frame);
    void DrawCamera(const CameraDesc& camera, const LightDesc* sun, bool shadows, RenderStats& frame);
    void DrawSky(const CameraView& view);
    void ApplySurface(const Surface& s, bool mirrored);
    void DrawRenderer(const Renderer& r, const Mat4& world, RenderStats& frame);
    void DrawParticles(const Particles& p, const CameraView& view);
    void DrawLine(const Line& l, const CameraView& view);
    void DrawEffectVertices(const Surface& surface);
    void DrawTints(RenderStats& frame);
    void DrawRings(RenderStats& frame);
    void DrawTexts(RenderStats& frame);
    /// Draws textVertices_ (screen pixels, colour, texture coordinates) as triangles over
    /// the frame with `texture`, blended, without depth.
    void DrawScreenVertices(unsigned texture);

    int width_ = 1;   ///< px
    int height_ = 1;  ///< px
    GlRenderOptions options_;
    EnvironmentSettings environment_;
    unsigned outputFramebuffer_ = 0;

    std::unique_ptr<GlMeshCache> meshes_;
    std::unique_ptr<GlTextureCache> textures_;
    std::unique_ptr<ShadowMap> shadowMap_;
    std::unique_ptr<GlProgram> surfaceProgram_;
    std::unique_ptr<GlProgram> depthProgram_;
    std::unique_ptr<GlProgram> skyProgram_;
    std::unique_ptr<GlProgram> textProgram_;
    std::unique_ptr<GlProgram> tintProgram_;
    std::unique_ptr<Uniforms> uniforms_;
    std::unique_ptr<Font> font_;
    std::shared_ptr<const Material> defaultMaterial_;

    unsigned frameUbo_ = 0;
    unsigned whiteTexture_ = 0;
    unsigned atlasTexture_ = 0;
    unsigned emptyVao_ = 0;
    unsigned effectVao_ = 0;  ///< lines, trails, particles: built on the CPU each frame
    unsigned effectVbo_ = 0;
    unsigned textVao_ = 0;
    unsigned textVbo_ = 0;
    unsigned sceneFramebuffer_ = 0;
    unsigned sceneColor_ = 0;  ///< renderbuffer
    unsigned sceneDepth_ = 0;  ///< renderbuffer
    int sceneWidth_ = 0;       ///< px of the scene framebuffer as made
    int sceneHeight_ = 0;
    Mat4 shadowMatrix_;  ///< world to shadow texture coordinates, this frame

    std::vector<ScreenText> texts_;
    std::vector<Color> tints_;       ///< queued for the next frame, clamped
    std::vector<ScreenRing> rings_;  ///< queued for the next frame, checked

    // Scratch, reused every frame so drawing allocates nothing once warmed up.
    std::vector<DrawItem> opaque_;
    std::vector<DrawItem> blended_;
    std::vector<float> effectVertices_;  ///< position 3, colour 4, uv 2 per vertex
    std::vector<std::pair<float, int>> particleOrder_;
    std::vector<Vec3> linePoints_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<float> textVertices_;  ///< position 2, colour 4, uv 2 per vertex
    std::vector<const CameraDesc*> cameraOrder_;
    bool warnedNoFont_ = false;
};

}  // namespace propwash
