/*
 * Draws the platform's scene with OpenGL: lit meshes, particles, lines, sky and one shadow map,
 * then tints, rings and text in screen pixels. Create builds the GL objects through Init.
 * RenderFrame advances the effects, fills the shadow map, runs DrawCamera for each enabled camera,
 * empties the queued screen drawings and copies the result to the output framebuffer. Everything
 * is first drawn into an offscreen frame, which Capture reads back later. Stored objects hold
 * references in the mesh and texture caches, so creating, updating and destroying them must stay
 * balanced. All GL work needs the context to be current.
 */
#include "platform/render/gl/GlRenderBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/Transform.h"
#include "platform/render/Image.h"
#include "platform/render/InstancePose.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/ShadowMap.h"

namespace propwash {

// Mirrors glsl::kFrameBlock (std140: every member a vec4 or a mat4).
struct GlRenderBackend::FrameBlock {
    // Copied to the GPU byte for byte: two matrices of 64 bytes and eight vectors of 16 make 256
    // bytes with no padding. A new member must also be a multiple of four floats, and must be
    // placed at the same position in the shader block.
    float viewProj[16];
    float shadowMatrix[16];
    float cameraPos[4];
    float sunDir[4];
    float sunColor[4];
    float ambient[4];
    float horizon[4];
    float zenith[4];
    float haze[4];
    float shadowParams[4];
};

// Locations are looked up once in Init, so drawing does no lookups by name. The default of -1 is
// the location that glUniform calls silently ignore, so a uniform the shader compiler dropped does
// no harm.
struct GlRenderBackend::Uniforms {
    int model = -1, normalMatrix = -1, color = -1, params = -1, fadeToBlack = -1;
    int lightMatrix = -1;
    int skyForward = -1, skyRight = -1, skyUp = -1;
    int textScreen = -1;
    int tint = -1;
};

namespace {

// Init ties the "Frame" block of the surface and sky programs to this slot, and RenderFrame
// attaches the buffer to the same slot. Both sides must use this constant.
constexpr unsigned kFrameBinding = 0;
constexpr int kTextureUnit = 0;
constexpr int kShadowUnit = 1;
// These counts serve twice, as the stride in makeStream and as the divisor that turns a float
// count into a vertex count. They must match what the vertex lambdas append: 54 floats, for
// instance, are six effect vertices, or one particle.
constexpr int kEffectFloats = 9;  // position 3, colour 4, uv 2
constexpr int kTextFloats = 8;    // position 2, colour 4, uv 2

// A light attached to a transform follows it as it moves; the rotation stored in the description
// counts only for a light without one.
Quat LightRotation(const LightDesc& d) { return d.transform ? d.transform->rotation() : d.rotation; }

void Put(float* out, Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}
void Put(float* out, Vec3 v, float w) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = w;
}

/// The six planes of a view volume, each (normal, offset) with the inside positive.
struct Frustum {
    // Adding or subtracting one of the first three rows of the matrix to its fourth gives the
    // plane where that clip coordinate equals -w or +w. Planes 0 and 1 bound x, 2 and 3 bound y, 4
    // and 5 bound z.
    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 3; i++)
            for (int sign = 0; sign < 2; sign++) {
                float s = sign ? -1.0f : 1.0f;
                Vec4& p = planes[i * 2 + sign];
                p = {vp(3, 0) + s * vp(i, 0), vp(3, 1) + s * vp(i, 1), vp(3, 2) + s * vp(i, 2),
                     vp(3, 3) + s * vp(i, 3)};
                // Scaling to a unit normal makes the plane equation give a distance in world
                // units, which Overlaps compares directly with a radius. A plane with a zero
                // normal is left as it is, to avoid dividing by zero.
                float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
                if (length > 0) p = {p.x / length, p.y / length, p.z / length, p.w / length};
            }
    }
    // A sphere is rejected only when it lies wholly behind one plane: with radius 2, a centre 1.5
    // behind still passes and one 2.5 behind does not. Near a corner of the volume a sphere that
    // is outside can pass, which costs a draw but never loses a visible object.
    bool Overlaps(Vec3 c, float radius) const {
        for (const Vec4& p : planes)
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
        return true;
    }
    Vec4 planes[6];
};

/// The largest stretch a matrix applies along any of its axes.
float MaxScale(const Mat4& m) {
    // Compares squared column lengths and takes a single root at the end. A scale of (1, 2, 3)
    // gives max(1, 4, 9) = 9 and so 3, which keeps a bounding sphere large enough under uneven
    // scaling.
    float s = 0;
    for (int c = 0; c < 3; c++) s = std::max(s, m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c));
    return std::sqrt(s);
}

/// The matrix that turns mesh normals into world normals (inverse transpose, 3x3).
void NormalMatrix(const Mat4& world, float out[9]) {
    // With uneven scaling the world matrix itself would tilt normals off their surface; the
    // inverse transpose keeps them perpendicular. The result is stored column by column, as
    // glUniformMatrix3fv expects when its transpose flag is GL_FALSE.
    Mat4 n = world.Inverse().Transposed();
    for (int c = 0; c < 3; c++)
        for (int r = 0; r < 3; r++) out[c * 3 + r] = n(r, c);
}

// GL can hold several error flags at once, and each glGetError call returns and clears one, so
// this loops until none is left. The limit of 16 ends the loop even if the driver keeps reporting
// an error, as it may without a usable context.
std::string DrainGlErrors() {
    std::string codes;
    for (int i = 0; i < 16; i++) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", unsigned(e));
        codes = Cat(codes, codes.empty() ? "" : ", ", code);
    }
    return codes;
}

}  // namespace

// ---- creation ---------------------------------------------------------------------

GlRenderBackend::GlRenderBackend() = default;

// The caller gets either a fully set up backend or null with the reason in error. After a failure
// the partly built object is destroyed here, so the destructor has to cope with members that Init
// never reached.
std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(int screenWidth, int screenHeight, std::string& error,
                                                         const GlRenderOptions& options) {
    std::unique_ptr<GlRenderBackend> backend(new GlRenderBackend());
    if (!backend->Init(screenWidth, screenHeight, options, error)) return nullptr;
    return backend;
}

bool GlRenderBackend::Init(int width, int height, const GlRenderOptions& options, std::string& error) {
    options_ = options;
    SetScreenSize(width, height);
    DrainGlErrors();  // whatever came before is not ours

    // The shared block declaration is put in front of each shader stage that reads per-frame data:
    // both surface stages and the sky's fragment stage. The depth, text and tint programs get
    // their few values through plain uniforms instead.
    std::string frame(glsl::kFrameBlock);
    surfaceProgram_ = GlProgram::Build("Surface", frame + std::string(glsl::kSurfaceVertex),
                                       frame + std::string(glsl::kSurfaceFragment), error);
    if (!surfaceProgram_) return false;
    depthProgram_ = GlProgram::Build("ShadowDepth", glsl::kDepthVertex, glsl::kDepthFragment, error);
    if (!depthProgram_) return false;
    skyProgram_ = GlProgram::Build("Sky", glsl::kSkyVertex, frame + std::string(glsl::kSkyFragment), error);
    if (!skyProgram_) return false;
    textProgram_ = GlProgram::Build("Text", glsl::kTextVertex, glsl::kTextFragment, error);
    if (!textProgram_) return false;
    tintProgram_ = GlProgram::Build("ScreenTint", glsl::kTintVertex, glsl::kTintFragment, error);
    if (!tintProgram_) return false;

    surfaceProgram_->BindBlock("Frame", kFrameBinding);
    skyProgram_->BindBlock("Frame", kFrameBinding);
    surfaceProgram_->BindSampler("uTexture", kTextureUnit);
    surfaceProgram_->BindSampler("uShadowMap", kShadowUnit);
    textProgram_->BindSampler("uAtlas", kTextureUnit);
    uniforms_ = std::make_unique<Uniforms>();
    Uniforms& u = *uniforms_;
    u.model = surfaceProgram_->Uniform("uModel");
    u.normalMatrix = surfaceProgram_->Uniform("uNormalMatrix");
    u.color = surfaceProgram_->Uniform("uColor");
    u.params = surfaceProgram_->Uniform("uParams");
    u.fadeToBlack = surfaceProgram_->Uniform("uFadeToBlack");
    u.lightMatrix = depthProgram_->Uniform("uLightMatrix");
    u.skyForward = skyProgram_->Uniform("uForward");
    u.skyRight = skyProgram_->Uniform("uRight");
    u.skyUp = skyProgram_->Uniform("uUp");
    u.textScreen = textProgram_->Uniform("uScreen");
    u.tint = tintProgram_->Uniform("uTint");

    // Only the size is reserved here; FillFrameBlock's result is copied in anew for each camera.
    glGenBuffers(1, &frameUbo_);
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    // A single white texel takes the place of a missing texture. Multiplying by white changes
    // nothing, so untextured surfaces and screen rings can use the same programs as textured ones.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The core profile refuses to draw without a bound vertex array. The sky and the tints use
    // this one, which has no attributes, so their shaders must work out the corners without vertex
    // data.
    glGenVertexArrays(1, &emptyVao_);
    // Describes one interleaved layout: position at location 0, colour at 2, uv at 3. For effects
    // the stride is 36 bytes with the colour at byte 12 and the uv at 28; for text it is 32, 8 and
    // 24. Location 1 gets no array, and DrawEffectVertices supplies a constant for it.
    auto makeStream = [](unsigned& vao, unsigned& vbo, int positionSize, int stride) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        // The buffer has to be bound before the glVertexAttribPointer calls, since each of them
        // records the buffer bound at that moment in the vertex array.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        GLsizei bytes = GLsizei(stride * sizeof(float));
        auto at = [](int floats) { return reinterpret_cast<const void*>(size_t(floats) * sizeof(float)); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, positionSize, GL_FLOAT, GL_FALSE, bytes, at(0));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, bytes, at(positionSize));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, bytes, at(positionSize + 4));
        glBindVertexArray(0);
    };
    makeStream(effectVao_, effectVbo_, 3, kEffectFloats);
    makeStream(textVao_, textVbo_, 2, kTextFloats);

    shadowMap_ = ShadowMap::Create(options_.shadowMapSize, error);
    if (!shadowMap_) return false;
    meshes_ = std::make_unique<GlMeshCache>();
    textures_ = std::make_unique<GlTextureCache>();
    defaultMaterial_ = std::make_shared<Material>();

    // A missing font does not stop the setup: the backend runs on with font_ empty, and DrawTexts
    // throws its queue away. The preset message covers the case where no path was found at all;
    // Load receives the same string for its own failures.
    std::string fontPath = options_.fontPath.empty() ? Font::FindDefault() : options_.fontPath;
    std::string fontError = "font: no DejaVu Sans in the system's font folders";
    if (!fontPath.empty()) font_ = Font::Load(fontPath, fontError);
    if (font_) {
        glGenTextures(1, &atlasTexture_);
        glBindTexture(GL_TEXTURE_2D, atlasTexture_);
        // Atlas rows are one byte per pixel with no padding. With GL's default alignment of 4, a
        // row of 510 pixels would be read as 512 bytes, and each further row would slip sideways.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_->atlasWidth(), font_->atlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font_->atlas().data());
        // GL's default minifying filter expects mipmaps. With only level 0 uploaded the texture
        // would count as incomplete, so this filter must be set for the glyphs to be sampled at
        // all.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        Log::Warning(Cat("render: screen text is not drawn: ", fontError));
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    // Creating the target during setup reports an unusable frame size at once. It comes before the
    // error check so that its GL errors are caught there too.
    if (!EnsureSceneTarget(error)) return false;
    if (std::string codes = DrainGlErrors(); !codes.empty()) {
        error = Cat("render: the driver reported GL errors ", codes, " while the renderer was set up");
        return false;
    }
    return true;
}

// Makes the offscreen frame match the screen size, and returns at once when it already does, so
// RenderFrame can call it every frame. The GL names are created once; a new size only gives the
// same renderbuffers new storage.
bool GlRenderBackend::EnsureSceneTarget(std::string& error) {
    if (sceneFramebuffer_ && sceneWidth_ == width_ && sceneHeight_ == height_) return true;
    if (!sceneFramebuffer_) {
        glGenFramebuffers(1, &sceneFramebuffer_);
        glGenRenderbuffers(1, &sceneColor_);
        glGenRenderbuffers(1, &sceneDepth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // New storage has undefined contents. Clearing it means that a Capture made before the first
    // frame, or just after a resize, reads black instead of leftover memory.
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        glViewport(0, 0, width_, height_);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The output framebuffer is bound again on both paths, before the status is judged, so a
    // failure does not leave the offscreen one bound.
    glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer_);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = Cat("render: the driver cannot draw into a frame of ", width_, " x ", height_,
                    " pixels (framebuffer status ", status, ")");
        return false;
    }
    // The size is recorded only after success, so a size the driver refused is tried again on the
    // next call.
    sceneWidth_ = width_;
    sceneHeight_ = height_;
    return true;
}

// Gives back the cache references held by the stored objects before deleting the backend's own GL
// names. If Init failed early the caches may not exist, but then no object can have been stored
// and the loops do not run. Names still at zero are ignored by the glDelete calls.
GlRenderBackend::~GlRenderBackend() {
    for (auto& [id, r] : renderers_) {
        if (r.desc.mesh) meshes_->Release(r.desc.mesh.get());
        ReleaseSurface(r.desc.material);
    }
    for (auto& [id, p] : particles_) ReleaseSurface(p.desc.material);
    for (auto& [id, l] : lines_) ReleaseSurface(l.desc.material);
    unsigned buffers[] = {frameUbo_, effectVbo_, textVbo_};
    glDeleteBuffers(3, buffers);
    unsigned textures[] = {whiteTexture_, atlasTexture_};
    glDeleteTextures(2, textures);
    unsigned arrays[] = {emptyVao_, effectVao_, textVao_};
    glDeleteVertexArrays(3, arrays);
    if (sceneFramebuffer_) {
        glDeleteFramebuffers(1, &sceneFramebuffer_);
        unsigned renderbuffers[] = {sceneColor_, sceneDepth_};
        glDeleteRenderbuffers(2, renderbuffers);
    }
}

void GlRenderBackend::SetScreenSize(int width, int height) {
    // The lower limit of 1 keeps a window reported as 0 pixels high from giving an empty
    // framebuffer or a division by zero in the aspect ratio. Only the wanted size changes here;
    // the storage follows at the next RenderFrame.
    width_ = std::clamp(width, 1, kMaxImageSide);
    height_ = std::clamp(height, 1, kMaxImageSide);
}

void GlRenderBackend::SetEnvironment(const EnvironmentSettings& environment) { environment_ = environment; }

// ---- surfaces ---------------------------------------------------------------------

GlRenderBackend::Surface GlRenderBackend::MakeSurface(const MaterialRef& material, const PropertyBlock* properties,
                                                      DrawKind kind) {
    // Turns a material into the values needed for drawing, resolved once on create or update
    // rather than per frame. If the material has a texture this takes a cache reference, which
    // ReleaseSurface must later give back for the same material. The surface keeps a plain pointer
    // to the material, so the description holding the reference has to be stored beside it.
    const Material& m = material ? *material : *defaultMaterial_;
    Surface s;
    s.material = &m;
    s.color = m.color;
    s.blend = m.blend;
    // Particle quads and line ribbons are built to face the camera with no care for winding, so
    // they must never be culled.
    s.doubleSided = m.doubleSided || kind != DrawKind::Renderer;
    unsigned texture = material && material->texture ? textures_->Acquire(material->texture) : 0;
    s.texture = texture ? texture : whiteTexture_;
    // A renderer's property block wins over the material, and the material over 0. With
    // _Glossiness 0.5 in the material and 0.8 in the block the result is 0.8; without an entry in
    // the block it is 0.5.
    auto value = [&](const char* name) {
        float v = m.floats.GetFloat(name, 0);
        return properties ? properties->GetFloat(name, v) : v;
    };
    s.glossiness = std::clamp(value("_Glossiness"), 0.0f, 1.0f);
    s.emission = std::max(value("_Emission"), 0.0f);
    bool unlit = m.shader == "Unlit" || m.shader == "Particle" || m.shader == "Line" || kind != DrawKind::Renderer;
    // The mode tells the surface shader how to shade: 0 for lit, 1 for unlit, and 2 for the dots
    // chosen below, which replaces the 1 given to particles here.
    s.mode = unlit ? 1.0f : 0.0f;
    // Particles without a texture are soft round dots rather than squares.
    if (kind == DrawKind::Particles && !texture) s.mode = 2;
    // Without a material the blend would come from the default one; effects are made transparent
    // instead, so the alpha of their colours takes effect.
    if (kind != DrawKind::Renderer && !material) s.blend = BlendMode::Transparent;
    return s;
}

void GlRenderBackend::ReleaseSurface(const MaterialRef& material) {
    // The condition mirrors the one that guards Acquire in MakeSurface. The two must stay alike,
    // or references would leak or be given back twice.
    if (material && material->texture) textures_->Release(material->texture.get());
}

// ---- renderers --------------------------------------------------------------------

RendererId GlRenderBackend::CreateRenderer(const RendererDesc& desc) {
    // The description is stored with the mesh and surface made from it, because Release later
    // needs the same mesh and material to find what was acquired.
    return Insert(renderers_, Renderer{{desc},
                                       meshes_->Acquire(desc.mesh),
                                       MakeSurface(desc.material, &desc.properties, DrawKind::Renderer)});
}

void GlRenderBackend::UpdateRenderer(RendererId id, const RendererDesc& desc) {
    Renderer* r = renderers_.Get(id);
    if (!r) return;
    // Take the new resources before letting go of the old, so shared ones stay uploaded.
    GlMesh* mesh = meshes_->Acquire(desc.mesh);
    // The old references are found through r->desc, so both releases must come before the new
    // description overwrites it.
    Surface surface = MakeSurface(desc.material, &desc.properties, DrawKind::Renderer);
    if (r->desc.mesh) meshes_->Release(r->desc.mesh.get());
    ReleaseSurface(r->desc.material);
    r->desc = desc;
    r->mesh = mesh;
    r->surface = surface;
}

void GlRenderBackend::DestroyRenderer(RendererId id) {
    // The callback gets the renderer while its description is still intact, which is the last
    // chance to give back its mesh and texture references.
    renderers_.Remove(id, [&](Renderer& r) {
        if (r.desc.mesh) meshes_->Release(r.desc.mesh.get());
        ReleaseSurface(r.desc.material);
    });
}

// ---- particles --------------------------------------------------------------------

ParticlesId GlRenderBackend::CreateParticles(const ParticleDesc& desc) {
    // The id is drawn before the entry is added because the simulation takes its value when it is
    // constructed.
    ParticlesId id{NextId()};
    Particles& p = particles_.Add(id, {{desc, ParticleSimulation(id.value)}, {}});
    p.sim.Configure(desc.settings, desc.emitMesh);
    p.surface = MakeSurface(desc.material, nullptr, DrawKind::Particles);
    return id;
}

void GlRenderBackend::UpdateParticles(ParticlesId id, const ParticleDesc& desc) {
    Particles* p = particles_.Get(id);
    if (!p) return;
    // As with renderers, the new surface is made before the old one is released, so a texture used
    // by both is not dropped and uploaded again. The simulation object stays in place and is only
    // configured afresh.
    Surface surface = MakeSurface(desc.material, nullptr, DrawKind::Particles);
    ReleaseSurface(p->desc.material);
    p->desc = desc;
    p->surface = surface;
    p->sim.Configure(desc.settings, desc.emitMesh);
}

void GlRenderBackend::DestroyParticles(ParticlesId id) {
    particles_.Remove(id, [&](Particles& p) { ReleaseSurface(p.desc.material); });
}

// ---- lines and trails -------------------------------------------------------------

LineId GlRenderBackend::CreateLine(const LineDesc& desc) {
    return InsertLine(Line{{desc, {}}, MakeSurface(desc.material, nullptr, DrawKind::Line)});
}

void GlRenderBackend::UpdateLine(LineId id, const LineDesc& desc) {
    Line* l = lines_.Get(id);
    if (!l) return;
    Surface surface = MakeSurface(desc.material, nullptr, DrawKind::Line);
    ReleaseSurface(l->desc.material);
    // Points laid down as a trail are kept while the line stays in trail mode. On leaving that
    // mode they are dropped, so switching back later does not bring the old path back.
    if (desc.settings.mode != LineMode::Trail) l->trail.Clear();
    l->desc = desc;
    l->surface = surface;
    // This has to come after the new description is stored, since it is given the line itself and
    // not the description.
    WakeIfShownTrail(*l);
}

void GlRenderBackend::DestroyLine(LineId id) {
    lines_.Remove(id, [&](Line& l) { ReleaseSurface(l.desc.material); });
}

// ---- frames -----------------------------------------------------------------------

const LightDesc* GlRenderBackend::Sun() const {
    // Only one light acts as the sun: the first enabled directional one in storage order. The
    // pointer leads into lights_, so it is for use within the current frame, before that container
    // changes.
    for (auto& [id, light] : lights_)
        if (light.enabled && light.settings.type == LightType::Directional) return &light;
    return nullptr;
}

// Gathers what the shaders need for one camera. The shadow matrix is whatever DrawShadows last
// stored, so that pass must run first; when shadows is false the mode in haze[3] is 0, and the old
// matrix must not be relied on.
void GlRenderBackend::FillFrameBlock(FrameBlock& b, const CameraView& view, const LightDesc* sun, bool shadows) const {
    Mat4 viewProj = view.ProjectionMatrix() * view.ViewMatrix();
    std::copy_n(viewProj.m, 16, b.viewProj);
    std::copy_n(shadowMatrix_.m, 16, b.shadowMatrix);
    Put(b.cameraPos, view.position, 1);
    if (sun) {
        // The light's forward axis is the way its rays travel; the sign is turned so that the
        // vector points from a surface towards the sun. The fourth component is 1 with a sun and 0
        // without one.
        Put(b.sunDir, -(LightRotation(*sun) * Vec3::Forward()).Normalized(), 1);
        Put(b.sunColor, sun->settings.color * std::max(sun->settings.intensity, 0.0f));
    } else {
        Put(b.sunDir, Vec3::Up(), 0);
        Put(b.sunColor, Color::Clear());
    }
    Put(b.ambient, environment_.ambient);
    Put(b.horizon, environment_.skyHorizon);
    Put(b.zenith, environment_.skyZenith);
    // The lower limit prevents a division by zero or a negative slope when the haze starts at or
    // beyond the view range. A start of 600 and a range of 1000 give a depth of 400, and haze[1]
    // becomes 0.0025.
    float hazeDepth = std::max(environment_.viewRange - environment_.hazeStart, 1e-3f);
    // 0 means no shadows, 1 hard edges and 2 soft ones.
    float mode = shadows && sun ? (sun->settings.shadows == ShadowMode::Soft ? 2.0f : 1.0f) : 0.0f;
    b.haze[0] = environment_.hazeStart;
    b.haze[1] = 1 / hazeDepth;
    b.haze[2] = sun ? std::clamp(sun->settings.shadowStrength, 0.0f, 1.0f) : 0.0f;
    b.haze[3] = mode;
    // One texel of the map, in texture coordinates and (for the normal offset) in metres.
    const Mat4& s = shadowMatrix_;
    // The length of the first row is how far the texture coordinate moves per metre. If the map
    // covers 100 m with 2048 texels, the scale is 0.01, a texel is 1 / (0.01 * 2048) = about 0.049
    // m, and the normal offset of one and a half texels is about 0.073 m.
    float scale = std::sqrt(s(0, 0) * s(0, 0) + s(0, 1) * s(0, 1) + s(0, 2) * s(0, 2));
    float texelMetres = scale > 0 ? 1 / (scale * float(shadowMap_->size())) : 0;
    b.shadowParams[0] = 1 / float(shadowMap_->size());
    b.shadowParams[1] = texelMetres * 1.5f;
    b.shadowParams[2] = 0;
    b.shadowParams[3] = 0;
}

void GlRenderBackend::RenderFrame(float dt) {
    // Effects move once per frame, before any camera draws, so all cameras see the same particles
    // and trails.
    AdvanceEffects(dt);

    RenderStats f;
    f.frames = frame_.frames + 1;
    std::string error;
    // If there is no frame to draw into, the queued screen drawings are still dropped; otherwise
    // they would pile up and all appear in the first frame that works. The frame is counted, with
    // its other statistics at zero.
    if (!EnsureSceneTarget(error)) {
        Log::Error(error);
        texts_.clear();
        tints_.clear();
        rings_.clear();
        frame_ = f;
        return;
    }

    cameraOrder_.clear();
    for (auto& [id, c] : cameras_)
        if (c.enabled) cameraOrder_.push_back(&c);
    // Lowest depth first, creation order among equals; an insertion sort keeps that
    // without the buffer std::stable_sort would allocate every frame.
    for (size_t i = 1; i < cameraOrder_.size(); i++)
        for (size_t j = i; j > 0 && cameraOrder_[j]->settings.depth < cameraOrder_[j - 1]->settings.depth; j--)
            std::swap(cameraOrder_[j], cameraOrder_[j - 1]);

    // A scissor rectangle left on by other code in the same context would cut off the clears and
    // the final blit as well as the draws.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frameUbo_);

    const LightDesc* sun = Sun();
    bool shadows = false;
    // All cameras share one shadow map, fitted to a single view. That is the first camera in draw
    // order that clears to colour, taken as the one showing the scene, or the lowest camera if
    // none does.
    if (sun && sun->settings.shadows != ShadowMode::None && !cameraOrder_.empty()) {
        const CameraDesc* main = cameraOrder_.front();
        for (const CameraDesc* c : cameraOrder_)
            if (c->settings.clear == ClearMode::Color) {
                main = c;
                break;
            }
        DrawShadows(*sun, MakeCameraView(*main, width_, height_), f);
        shadows = true;
    }

    // Set after the shadow pass, which draws into the map with a size of its own.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
    glViewport(0, 0, width_, height_);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowMap_->texture());
    // The texture unit is switched back because ApplySurface binds to whichever unit is active.
    // Left on the shadow unit, the first surface texture would replace the shadow map.
    glActiveTexture(GL_TEXTURE0 + kTextureUnit);
    // With no camera nothing else would clear the frame, and the previous picture would show
    // through under the tints and text.
    if (cameraOrder_.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const CameraDesc* c : cameraOrder_) {
        DrawCamera(*c, sun, shadows, f);
        f.camerasDrawn++;
    }
    // The order sets what covers what: tints colour the finished scene, rings lie over the tints,
    // and text lies on top.
    DrawTints(f);
    DrawRings(f);
    DrawTexts(f);

    // The blit copies the frame without using it up, so Capture can still read the same picture
    // from the scene framebuffer afterwards.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, outputFramebuffer_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer_);
    glBindVertexArray(0);
    frame_ = f;
}

// Draws depth as seen from the sun. It stores shadowMatrix_ for FillFrameBlock and adds its draws
// to a counter of their own. Casters are tested against the light's volume and not the camera's,
// so an object out of view can still throw a shadow into it.
void GlRenderBackend::DrawShadows(const LightDesc& sun, const CameraView& mainView, RenderStats& frame) {
    Vec3 direction = LightRotation(sun) * Vec3::Forward();
    Mat4 lightViewProj = ShadowMap::Fit(mainView, direction, options_.shadowDistance, shadowMap_->size());
    shadowMatrix_ = ShadowMap::TextureMatrix(lightViewProj);
    Frustum frustum(lightViewProj);

    shadowMap_->Begin();
    glUseProgram(depthProgram_->id());
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // open meshes (a wing, a sheet) cast from both sides
    // Pushes the stored depth slightly away from the light, more so on steep slopes. Without it,
    // lit surfaces would shadow themselves in stripes, because the map's texels are coarser than
    // the screen's pixels.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    for (auto& [id, r] : renderers_) {
        // Camera layer masks are not consulted here, since the one map serves all cameras.
        if (!r.desc.visible || !r.desc.castShadows || !r.mesh || !r.mesh->indexCount) continue;
        Mat4 world = InstanceToWorld(r.desc);
        if (!frustum.Overlaps(world.TransformPoint(r.mesh->center), r.mesh->radius * MaxScale(world))) continue;
        Mat4 m = lightViewProj * world;
        glUniformMatrix4fv(uniforms_->lightMatrix, 1, GL_FALSE, m.m);
        glBindVertexArray(r.mesh->vao);
        glDrawElements(GL_TRIANGLES, r.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        frame.shadowDrawCalls++;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderBackend::DrawCamera(const CameraDesc& camera, const LightDesc* sun, bool shadows, RenderStats& frame) {
    CameraView view = MakeCameraView(camera, width_, height_);
    FrameBlock block;
    FillFrameBlock(block, view, sun, shadows);
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
    // Every camera overwrites the same buffer. GL keeps commands in order, so draws issued for an
    // earlier camera still read that camera's values.
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &block);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    // glClear writes depth only while the depth mask is on, so it has to be on before the switch
    // below.
    glDepthMask(GL_TRUE);
    switch (camera.settings.clear) {
        case ClearMode::Color: {
            Color bg = camera.settings.background;
            glClearColor(bg.r, bg.g, bg.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            DrawSky(view);
            break;
        }
        // Keeps the colours drawn so far but forgets their depth, so what this camera draws lies
        // over the earlier cameras' picture whatever the distances. ClearMode::Nothing keeps the
        // depth too, and the new objects are hidden behind nearer old ones.
        case ClearMode::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case ClearMode::Nothing:
            break;
    }

    Mat4 viewProj = view.ProjectionMatrix() * view.ViewMatrix();
    Frustum frustum(viewProj);
    uint32_t mask = camera.settings.cullingMask;
    // The two lists are members so that their memory is reused from camera to camera. Their items
    // hold untyped pointers into the stored objects, which are valid only until those containers
    // change.
    opaque_.clear();
    blended_.clear();
    for (auto& [id, r] : renderers_) {
        if (!r.desc.visible || !r.mesh || !r.mesh->indexCount || !LayerVisible(mask, r.desc)) continue;
        Mat4 world = InstanceToWorld(r.desc);
        Vec3 center = world.TransformPoint(r.mesh->center);
        // The bounding sphere is moved into the world and grown by the largest stretch: a radius
        // of 2 under a scale of (1, 1, 3) is tested as 6.
        if (!frustum.Overlaps(center, r.mesh->radius * MaxScale(world))) continue;
        DrawItem item{&r, DrawKind::Renderer, Distance(center, view.position), world, id};
        (r.surface.blend == BlendMode::Opaque ? opaque_ : blended_).push_back(item);
    }
    for (auto& [id, p] : particles_) {
        if (p.sim.count() == 0 || !LayerVisible(mask, p.desc)) continue;
        Mat4 world = InstanceToWorld(p.desc);
        // Effects are not tested against the view volume. Each is sorted as one piece by its
        // origin, with no regard to how far its particles or points reach from there.
        blended_.push_back({&p, DrawKind::Particles, Distance(world.TransformPoint({}), view.position), world, id});
    }
    for (auto& [id, l] : lines_) {
        // A ribbon needs two points. DrawLine also counts on this, because it may divide by the
        // number of points less one.
        if (!l.desc.visible || LinePointCount(LineId{id}) < 2 || !LayerVisible(mask, l.desc)) continue;
        Mat4 world = InstanceToWorld(l.desc);
        blended_.push_back({&l, DrawKind::Line, Distance(world.TransformPoint({}), view.position), world, id});
    }
    // Opaque draws grouped by texture, material and mesh; blended ones back to front.
    std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        auto& ra = *static_cast<const Renderer*>(a.instance);
        auto& rb = *static_cast<const Renderer*>(b.instance);
        if (ra.surface.texture != rb.surface.texture) return ra.surface.texture < rb.surface.texture;
        if (ra.surface.material != rb.surface.material) return ra.surface.material < rb.surface.material;
        if (ra.mesh != rb.mesh) return ra.mesh < rb.mesh;
        return a.id < b.id;
    });
    std::sort(blended_.begin(), blended_.end(), [](const DrawItem& a, const DrawItem& b) {
        // Farther items come first, so nearer ones blend over them. The id breaks ties; without it
        // two objects at the same distance could swap places between frames and flicker.
        return a.distance != b.distance ? a.distance > b.distance : a.id < b.id;
    });

    // DrawSky leaves its own program in use, and the uniforms set by ApplySurface and the draw
    // methods go to whichever program is current, so the surface program is selected here first.
    glUseProgram(surfaceProgram_->id());
    glEnable(GL_DEPTH_TEST);
    for (const DrawItem& item : opaque_) {
        auto& r = *static_cast<const Renderer*>(item.instance);
        // A negative determinant means the matrix mirrors the mesh: a scale of (-1, 1, 1) gives
        // -1, while (-1, -1, 1) gives 1 and is merely a half turn.
        ApplySurface(r.surface, item.world.Determinant3() < 0);
        DrawRenderer(r, item.world, frame);
    }
    for (const DrawItem& item : blended_) {
        if (item.kind == DrawKind::Renderer) {
            auto& r = *static_cast<const Renderer*>(item.instance);
            ApplySurface(r.surface, item.world.Determinant3() < 0);
            DrawRenderer(r, item.world, frame);
        } else if (item.kind == DrawKind::Particles) {
            auto& p = *static_cast<const Particles*>(item.instance);
            ApplySurface(p.surface, false);
            DrawParticles(p, view);
            frame.drawCalls++;
        } else {
            auto& l = *static_cast<const Line*>(item.instance);
            ApplySurface(l.surface, false);
            DrawLine(l, view);
            frame.drawCalls++;
        }
    }
    // Blended surfaces switch depth writes off and blending on. Both are put back so that the next
    // camera and the next frame's shadow pass do not inherit them.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderBackend::DrawSky(const CameraView& view) {
    // The three vectors span the view: forward plus right and up, scaled to the edges of the
    // screen one unit ahead. A field of view of 60 degrees gives tanY of about 0.577, and at 16:9
    // right is about 1.026 long. The limits keep the tangent finite and above zero.
    float tanY = std::tan(std::clamp(view.fieldOfView, 0.01f, 179.0f) * 0.5f * kDegToRad);
    Vec3 forward = view.rotation * Vec3::Forward();
    Vec3 right = view.rotation * Vec3::Right() * (tanY * view.aspect());
    Vec3 up = view.rotation * Vec3::Up() * tanY;
    glUseProgram(skyProgram_->id());
    glUniform3f(uniforms_->skyForward, forward.x, forward.y, forward.z);
    glUniform3f(uniforms_->skyRight, right.x, right.y, right.z);
    glUniform3f(uniforms_->skyUp, up.x, up.y, up.z);
    // The sky is drawn straight after the clear and writes no depth, so whatever the camera draws
    // next covers it, however far away it is.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    // One triangle large enough to cover the whole screen, with its corners made in the shader.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Sets texture, colour, culling and blending for the next draw. All of these persist in GL, so
// each case sets its full state and relies on nothing the previous surface left. The surface
// program must be in use.
void GlRenderBackend::ApplySurface(const Surface& s, bool mirrored) {
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glUniform4f(uniforms_->color, s.color.r, s.color.g, s.color.b, s.color.a);
    if (s.doubleSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Front faces wind clockwise on screen; a mirroring matrix turns them round.
        glFrontFace(mirrored ? GL_CCW : GL_CW);
    }
    switch (s.blend) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case BlendMode::Transparent:
            glEnable(GL_BLEND);
            // The second pair of factors keeps the alpha already in the frame, so only the colours
            // are mixed. Depth is still tested, but not written, so blended surfaces do not hide
            // one another.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
    }
    glUniform1f(uniforms_->fadeToBlack, s.blend == BlendMode::Additive ? 1.0f : 0.0f);
}

void GlRenderBackend::DrawRenderer(const Renderer& r, const Mat4& world, RenderStats& frame) {
    // ApplySurface must have run for this renderer first; this adds the values that depend on the
    // instance and issues the draw.
    float normal[9];
    NormalMatrix(world, normal);
    glUniformMatrix4fv(uniforms_->model, 1, GL_FALSE, world.m);
    glUniformMatrix3fv(uniforms_->normalMatrix, 1, GL_FALSE, normal);
    glUniform4f(uniforms_->params, r.surface.glossiness, r.surface.emission, r.desc.receiveShadows ? 1.0f : 0.0f,
                r.surface.mode);
    glBindVertexArray(r.mesh->vao);
    glDrawElements(GL_TRIANGLES, r.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    frame.drawCalls++;
    frame.triangles += r.mesh->triangleCount;
}

// Builds two camera-facing triangles per particle on the CPU, already in world space, and hands
// them to DrawEffectVertices. Particles simulated in the emitter's space are moved by its matrix
// here; world-space ones stay where they are when the emitter moves.
void GlRenderBackend::DrawParticles(const Particles& p, const CameraView& view) {
    const auto& list = p.sim.particles();
    Mat4 emitter = InstanceToWorld(p.desc);
    bool world = p.sim.settings().worldSpace;
    Vec3 forward = view.rotation * Vec3::Forward();
    Vec3 right = view.rotation * Vec3::Right();
    Vec3 up = view.rotation * Vec3::Up();

    // Alpha-blended particles are drawn far to near; additive ones in any order.
    particleOrder_.clear();
    for (size_t i = 0; i < list.size(); i++) {
        Vec3 at = world ? list[i].position : emitter.TransformPoint(list[i].position);
        // Depth is measured along the viewing direction and not as a straight distance, which
        // suits quads that all lie parallel to the screen.
        particleOrder_.emplace_back(Dot(at - view.position, forward), int(i));
    }
    if (p.surface.blend != BlendMode::Additive)
        std::sort(particleOrder_.begin(), particleOrder_.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });

    effectVertices_.clear();
    auto vertex = [&](Vec3 pos, Color c, float u, float v) {
        effectVertices_.insert(effectVertices_.end(), {pos.x, pos.y, pos.z, c.r, c.g, c.b, c.a, u, v});
    };
    for (auto& [depth, index] : particleOrder_) {
        const auto& particle = list[size_t(index)];
        Vec3 at = world ? particle.position : emitter.TransformPoint(particle.position);
        float half = p.sim.SizeOf(particle) * 0.5f;
        Color c = p.sim.ColorOf(particle);
        // The camera's own axes, scaled to half the size, reach the four corners: a size of 0.4
        // puts each edge 0.2 from the centre. Corners a and cc are shared by both triangles.
        Vec3 r = right * half, u = up * half;
        Vec3 a = at - r - u, b = at + r - u, cc = at + r + u, d = at - r + u;
        vertex(a, c, 0, 0);
        vertex(cc, c, 1, 1);
        vertex(b, c, 1, 0);
        vertex(a, c, 0, 0);
        vertex(d, c, 0, 1);
        vertex(cc, c, 1, 1);
    }
    DrawEffectVertices(p.surface);
}

// Builds a flat ribbon along the points, in world space, with width and colour running evenly over
// its length.
void GlRenderBackend::DrawLine(const Line& l, const CameraView& view) {
    const LineSettings& s = l.desc.settings;
    linePoints_.clear();
    if (s.mode == LineMode::Trail) {
        const auto& points = l.trail.points();
        // The trail is walked from back to front, so startWidth and startColor belong to the last
        // point in its list.
        for (auto it = points.rbegin(); it != points.rend(); ++it) linePoints_.push_back(it->position);
    } else if (s.worldSpace) {
        linePoints_.assign(l.desc.points.begin(), l.desc.points.end());
    } else {
        Mat4 world = InstanceToWorld(l.desc);
        for (Vec3 p : l.desc.points) linePoints_.push_back(world.TransformPoint(p));
    }
    size_t n = linePoints_.size();
    float total = 0;
    for (size_t i = 1; i < n; i++) total += Distance(linePoints_[i - 1], linePoints_[i]);

    effectVertices_.clear();
    Vec3 cameraRight = view.rotation * Vec3::Right();
    float along = 0;
    Vec3 previousLeft, previousRight;
    Color previousColor;
    float previousT = 0;
    for (size_t i = 0; i < n; i++) {
        if (i > 0) along += Distance(linePoints_[i - 1], linePoints_[i]);
        // The position along the line goes by length, not by index: points at 0, 1 and 4 m give 0,
        // 0.25 and 1. If all points coincide the length is zero and the index is used instead,
        // giving 0, 0.5 and 1 for three points.
        float t = total > 0 ? along / total : float(i) / float(n - 1);
        float half = (s.startWidth + (s.endWidth - s.startWidth) * t) * 0.5f;
        Color color = Lerp(s.startColor, s.endColor, t);
        Vec3 p = linePoints_[i];
        // The direction comes from the neighbours on both sides, which smooths the joints; the
        // first and last points use the one neighbour they have.
        Vec3 tangent = linePoints_[std::min(i + 1, n - 1)] - linePoints_[i > 0 ? i - 1 : 0];
        // The ribbon turns about its own direction to face the camera.
        Vec3 side = Cross(tangent, view.position - p).Normalized();
        // Where the line points straight at the camera, or its neighbouring points coincide, the
        // cross product has no direction. The camera's right axis then keeps the ribbon from
        // collapsing to zero width.
        if (side.SqrLength() == 0) side = cameraRight;
        Vec3 left = p - side * half, right = p + side * half;
        // Each point after the first closes a strip of two triangles with the edge kept from the
        // point before, so n points give 6 * (n - 1) vertices.
        if (i > 0) {
            auto vertex = [&](Vec3 pos, Color c, float u, float v) {
                effectVertices_.insert(effectVertices_.end(), {pos.x, pos.y, pos.z, c.r, c.g, c.b, c.a, u, v});
            };
            vertex(previousLeft, previousColor, previousT, 0);
            vertex(previousRight, previousColor, previousT, 1);
            vertex(right, color, t, 1);
            vertex(previousLeft, previousColor, previousT, 0);
            vertex(right, color, t, 1);
            vertex(left, color, t, 0);
        }
        previousLeft = left;
        previousRight = right;
        previousColor = color;
        previousT = t;
    }
    DrawEffectVertices(l.surface);
}

void GlRenderBackend::DrawEffectVertices(const Surface& surface) {
    if (effectVertices_.empty()) return;
    // Shared end of DrawParticles and DrawLine. Glossiness and shadow receiving are zero for
    // effects, and the matrices are identity because the vertices are already in world space. The
    // surface must have been applied before.
    glUniform4f(uniforms_->params, 0, surface.emission, 0, surface.mode);
    static const Mat4 identity;
    static const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glUniformMatrix4fv(uniforms_->model, 1, GL_FALSE, identity.m);
    glUniformMatrix3fv(uniforms_->normalMatrix, 1, GL_FALSE, identity3);
    glBindVertexArray(effectVao_);
    // The effect vertex array has no data for location 1, so this constant is used for all its
    // vertices.
    glVertexAttrib3f(1, 0, 1, 0);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
    // Giving the buffer new storage each time lets the driver keep the old contents for draws
    // still under way, so several effects can share one buffer in a frame.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(effectVertices_.size() * sizeof(float)), effectVertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(effectVertices_.size() / kEffectFloats));
}

// Screen drawings are only queued here. The next RenderFrame draws and empties the queues, so text
// that should stay visible has to be sent again for each frame.
void GlRenderBackend::DrawText(const ScreenText& text) { texts_.push_back(text); }

void GlRenderBackend::DrawScreenTint(Color tint) {
    if (UsableScreenTint(tint)) tints_.push_back(tint);
}

void GlRenderBackend::DrawTints(RenderStats& frame) {
    if (tints_.empty()) return;
    glViewport(0, 0, width_, height_);
    glUseProgram(tintProgram_->id());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The frame's own alpha stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glBindVertexArray(emptyVao_);
    // Tints are laid over each other in the order they were queued: two with alpha 0.5 leave a
    // quarter of the original picture.
    for (const Color& t : tints_) {
        glUniform4f(uniforms_->tint, t.r, t.g, t.b, t.a);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        frame.tints++;
    }
    tints_.clear();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void GlRenderBackend::DrawScreenRing(const ScreenRing& ring) {
    // The copy that went through the check is the one queued, so any change the check makes to it
    // is kept and the caller's ring is left alone.
    ScreenRing r = ring;
    if (UsableScreenRing(r)) rings_.push_back(r);
}

void GlRenderBackend::DrawRings(RenderStats& frame) {
    if (rings_.empty()) return;
    // Triangles in screen pixels through the text program, on the white texture: a band
    // between two circles for a ring, a fan for a dot.
    textVertices_.clear();
    for (const ScreenRing& r : rings_) {
        const Color c = r.color;
        auto vertex = [&](Vec2 p) { textVertices_.insert(textVertices_.end(), {p.x, p.y, c.r, c.g, c.b, c.a, 0, 0}); };
        // The width is centred on the radius: radius 20 and width 4 give a band from 18 to 22. A
        // radius of zero means a dot, and the width is then its diameter, so width 10 gives an
        // outer radius of 5.
        const float outer = r.radius > 0 ? r.radius + r.width * 0.5f : r.width * 0.5f;
        const float inner = r.radius > 0 ? std::max(r.radius - r.width * 0.5f, 0.0f) : 0.0f;
        // Segments enough that the edge stays smooth: about one per 3 px of circumference.
        const int segments = std::clamp(int(outer * 2 * kPi / 3), 12, 256);
        for (int i = 0; i < segments; i++) {
            const float a0 = 2 * kPi * float(i) / float(segments), a1 = 2 * kPi * float(i + 1) / float(segments);
            const Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
            const Vec2 o0 = r.center + d0 * outer, o1 = r.center + d1 * outer;
            const Vec2 i0 = r.center + d0 * inner, i1 = r.center + d1 * inner;
            vertex(o0);
            vertex(o1);
            vertex(i1);
            // With an inner radius of zero, i0 and i1 are both the centre, so the second triangle
            // would have no area and is left out.
            if (inner > 0) {
                vertex(o0);
                vertex(i1);
                vertex(i0);
            }
        }
        frame.rings++;
    }
    rings_.clear();
    DrawScreenVertices(whiteTexture_);
}

void GlRenderBackend::DrawTexts(RenderStats& frame) {
    if (texts_.empty()) return;
    // The queue is emptied even without a font, so it cannot grow without end, and the flag keeps
    // the warning from being repeated every frame.
    if (!font_) {
        if (!warnedNoFont_) Log::Warning("render: no font, so screen text is not drawn");
        warnedNoFont_ = true;
        texts_.clear();
        return;
    }
    textVertices_.clear();
    for (const ScreenText& t : texts_) {
        glyphs_.clear();
        // The glyph list is cleared for each text because every quad takes the colour of the text
        // being laid out. The quads of all texts are gathered in one buffer and drawn with a
        // single call.
        font_->Layout(t.text, t.position, t.pixelHeight, glyphs_);
        Color c = t.color;
        for (const GlyphQuad& g : glyphs_) {
            auto vertex = [&](float x, float y, float u, float v) {
                textVertices_.insert(textVertices_.end(), {x, y, c.r, c.g, c.b, c.a, u, v});
            };
            vertex(g.min.x, g.min.y, g.uvMin.x, g.uvMin.y);
            vertex(g.max.x, g.min.y, g.uvMax.x, g.uvMin.y);
            vertex(g.max.x, g.max.y, g.uvMax.x, g.uvMax.y);
            vertex(g.min.x, g.min.y, g.uvMin.x, g.uvMin.y);
            vertex(g.max.x, g.max.y, g.uvMax.x, g.uvMax.y);
            vertex(g.min.x, g.max.y, g.uvMin.x, g.uvMax.y);
        }
        frame.texts++;
    }
    texts_.clear();
    // Texts that yield no glyphs, such as empty ones, are counted and removed from the queue but
    // leave nothing to upload.
    if (textVertices_.empty()) return;
    DrawScreenVertices(atlasTexture_);
}

// Draws the pixel-space triangles in textVertices_, which rings and texts share; each caller
// clears and fills the list just before. Only the texture differs between them. Depth testing is
// off, so these shapes lie over the scene, and it is turned on again at the end.
void GlRenderBackend::DrawScreenVertices(unsigned texture) {
    glViewport(0, 0, width_, height_);
    glUseProgram(textProgram_->id());
    glUniform2f(uniforms_->textScreen, float(width_), float(height_));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glActiveTexture(GL_TEXTURE0 + kTextureUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(textVao_);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(textVertices_.size() * sizeof(float)), textVertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(textVertices_.size() / kTextFloats));
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// ---- capture ----------------------------------------------------------------------

bool GlRenderBackend::Capture(const std::string& path, int width, int height) {
    // A size of zero or less means the current screen size. If the screen was resized since the
    // last frame, that differs from the stored frame, and the picture is scaled to the new size.
    if (width <= 0) width = width_;
    if (height <= 0) height = height_;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // The request has to fit both the image writer's limit and the largest renderbuffer the driver
    // allows. It is checked before any GL object is made, so the early return leaves nothing to
    // clean up.
    int limit = std::min(kMaxImageSide, int(maxSize));
    if (width > limit || height > limit) {
        Log::Error(Cat("render: a capture of ", width, " x ", height, " pixels is larger than ", limit, " on a side; ",
                       path, " not written"));
        return false;
    }
    unsigned scaledFramebuffer = 0, scaledColor = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFramebuffer_);
    if (width != sceneWidth_ || height != sceneHeight_) {
        // Another size: the frame scaled by the GPU into a framebuffer of that size.
        glGenFramebuffers(1, &scaledFramebuffer);
        glGenRenderbuffers(1, &scaledColor);
        glBindRenderbuffer(GL_RENDERBUFFER, scaledColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaledFramebuffer);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledColor);
        glBlitFramebuffer(0, 0, sceneWidth_, sceneHeight_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        // From here on the scaled copy is the one being read, so the code below is the same for
        // both cases.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFramebuffer);
    }
    Image image;
    image.width = width;
    image.height = height;
    // The sizes are multiplied as size_t because a large capture could overflow an int.
    image.pixels.resize(size_t(width) * size_t(height) * 4);
    std::vector<uint8_t> rows(image.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    if (scaledFramebuffer) {
        glDeleteFramebuffers(1, &scaledFramebuffer);
        glDeleteRenderbuffers(1, &scaledColor);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer_);
    // GL's rows run from the bottom; the image's from the top. The frame is opaque.
    size_t row = size_t(width) * 4;
    for (int y = 0; y < height; y++) {
        // With a height of 3, image row 0 is copied from GL row 2, row 1 from row 1 and row 2 from
        // row 0.
        std::copy_n(rows.begin() + std::ptrdiff_t(size_t(height - 1 - y) * row), row,
                    image.pixels.begin() + std::ptrdiff_t(size_t(y) * row));
    }
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return WritePng(image, path);
}

}  // namespace propwash
