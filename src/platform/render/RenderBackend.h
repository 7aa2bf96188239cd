#pragma once
// RenderBackend: what the game asks of a renderer. It is retained: components
// create instances (mesh renderers, particle systems, lines and trails, lights,
// cameras) from descriptions, update them when something changes and destroy
// them when they go. An instance that follows a Transform reads its pose when a
// frame is drawn, so moving objects costs no calls. Meshes, materials and their
// textures are shared by pointer; the backend uploads each distinct one once and
// frees it when no instance uses it any more.
//
// Implementations: NullRenderBackend (headless: counts, draws nothing) and, later,
// the GL backend. The backend must outlive every scene that uses it.
//
// Sections: handles; settings (content-facing, reflected); descriptions; stats;
// the interface.

#include <cstdint>
#include <set>
#include <string>

#include "platform/core/Layers.h"
#include "platform/render/CameraView.h"
#include "platform/render/Material.h"
#include "platform/render/Matrix4.h"
#include "platform/render/Mesh.h"

namespace propwash {

class Transform;

// ---- handles ---------------------------------------------------------------------

/// An instance's id in its backend; 0 is never used.
template <class Tag>
struct RenderId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    constexpr bool operator==(const RenderId&) const = default;
};
using RendererId = RenderId<struct RendererTag>;
using ParticlesId = RenderId<struct ParticlesTag>;
using LineId = RenderId<struct LineTag>;
using LightId = RenderId<struct LightTag>;
using CameraId = RenderId<struct CameraTag>;

// ---- settings ----------------------------------------------------------------------

enum class EmitShape { Point, Sphere, Cone, Mesh };
inline constexpr EnumName<EmitShape> kEmitShapeNames[] = {
    {EmitShape::Point, "Point"}, {EmitShape::Sphere, "Sphere"}, {EmitShape::Cone, "Cone"}, {EmitShape::Mesh, "Mesh"}};
template <>
struct FieldTraits<EmitShape> : NamedEnumTraits<EmitShape, kEmitShapeNames> {};

/// A particle effect's authored behaviour. Directions are in the emitter's frame:
/// Point and Cone emit along +z, Sphere in every direction, Mesh along the normal
/// of a random point of the mesh's surface.
struct ParticleSettings {
    void Reflect(Fields& f);

    float duration = 5;         ///< s, one cycle of emission
    bool loop = true;           ///< cycles repeat while playing
    float lifetime = 1;         ///< s, of each particle
    float speed = 5;            ///< m/s at birth
    float speedSpread = 0;      ///< m/s, uniform either side of speed
    float size = 0.5f;          ///< m at birth
    float endSize = 0.5f;       ///< m at the end of its life
    Color color;                ///< at birth
    Color endColor;             ///< at the end of its life
    float gravityModifier = 0;  ///< multiples of 9.81 m/s², down the world's y axis
    float emissionRate = 10;    ///< particles per second while playing
    int maxParticles = 1000;
    bool worldSpace = true;  ///< particles stay where born rather than moving with the emitter
    EmitShape shape = EmitShape::Cone;
    float radius = 0.1f;  ///< m, of the sphere or the cone's base
    float angle = 25;     ///< degrees, half-angle of the cone
};

enum class LineMode { Line, Trail };
inline constexpr EnumName<LineMode> kLineModeNames[] = {{LineMode::Line, "Line"}, {LineMode::Trail, "Trail"}};
template <>
struct FieldTraits<LineMode> : NamedEnumTraits<LineMode, kLineModeNames> {};

/// A ribbon through points: a line through given points, or a trail that the moving
/// object leaves behind it. Width and colour run from the first point to the last
/// (a trail's first point is its newest, at the object).
struct LineSettings {
    void Reflect(Fields& f);

    LineMode mode = LineMode::Line;
    bool worldSpace = false;  ///< Line: points are world positions, not the object's local ones
    float startWidth = 0.1f;  ///< m
    float endWidth = 0.1f;    ///< m
    Color startColor;
    Color endColor;
    float time = 1;                  ///< s a trail point lasts
    float minVertexDistance = 0.1f;  ///< m the object moves before a trail adds a point
    bool emitting = true;            ///< Trail: adds points as the object moves
    bool castShadows = false;
    bool receiveShadows = false;
};

enum class LightType { Directional, Point };
inline constexpr EnumName<LightType> kLightTypeNames[] = {{LightType::Directional, "Directional"},
                                                          {LightType::Point, "Point"}};
template <>
struct FieldTraits<LightType> : NamedEnumTraits<LightType, kLightTypeNames> {};

enum class ShadowMode { None, Hard, Soft };
inline constexpr EnumName<ShadowMode> kShadowModeNames[] = {
    {ShadowMode::None, "None"}, {ShadowMode::Hard, "Hard"}, {ShadowMode::Soft, "Soft"}};
template <>
struct FieldTraits<ShadowMode> : NamedEnumTraits<ShadowMode, kShadowModeNames> {};

/// A directional light shines along its object's +z (the sun); a point light from its position.
struct LightSettings {
    void Reflect(Fields& f);

    LightType type = LightType::Directional;
    Color color;
    float intensity = 1;  ///< factor on the colour
    float range = 10;     ///< m, point lights
    ShadowMode shadows = ShadowMode::Soft;
    float shadowStrength = 1;  ///< 0..1
};

enum class ClearMode { Color, DepthOnly, Nothing };
inline constexpr EnumName<ClearMode> kClearModeNames[] = {
    {ClearMode::Color, "Color"}, {ClearMode::DepthOnly, "DepthOnly"}, {ClearMode::Nothing, "Nothing"}};
template <>
struct FieldTraits<ClearMode> : NamedEnumTraits<ClearMode, kClearModeNames> {};

struct CameraSettings {
    void Reflect(Fields& f);

    float fieldOfView = 60;             ///< degrees, vertical
    float nearClip = 0.3f;              ///< m
    float farClip = 1000;               ///< m
    float aspect = 0;                   ///< width over height; 0: the screen's
    int depth = 0;                      ///< drawing order: lower first, higher over it
    uint32_t cullingMask = kAllLayers;  ///< layers drawn
    ClearMode clear = ClearMode::Color;
    Color background{0.45f, 0.6f, 0.8f, 1};
};

/// The sky and the air: the sky is a gradient from the horizon colour up to the zenith
/// colour, and haze fades whatever is further than hazeStart into the horizon colour,
/// wholly at viewRange (so the far clip never shows as an edge).
struct EnvironmentSettings {
    void Reflect(Fields& f);

    Color skyZenith{0.22f, 0.42f, 0.78f, 1};
    Color skyHorizon{0.70f, 0.80f, 0.90f, 1};
    Color ambient{0.35f, 0.38f, 0.42f, 1};  ///< light that comes from everywhere
    float hazeStart = 2000;                 ///< m
    float viewRange = 20000;                ///< m, haze complete
};

/// Text drawn over a frame (the debug overlay, later the flight interface).
struct ScreenText {
    std::string text;        ///< UTF-8; '\n' starts a new line
    Vec2 position;           ///< px from the screen's top-left corner to the top-left of the text
    float pixelHeight = 16;  ///< px, a line's height
    Color color;
};

/// A thin ring, or a round dot, over a frame (a gunsight's reticle).
struct ScreenRing {
    Vec2 center;         ///< px from the screen's top-left corner
    float radius = 10;   ///< px to the middle of the ring's line; 0 or less: a dot
    float width = 1.5f;  ///< px, the ring's line, or the dot's diameter
    Color color;
};

// ---- descriptions ------------------------------------------------------------------
// Each instance either follows a Transform (its pose and its object's layer are read
// at draw time; it must stay alive while the instance exists) or, without one,
// stands at a fixed pose on a fixed layer.

struct RendererDesc {
    MeshRef mesh;
    MaterialRef material;      ///< none: the backend's default
    PropertyBlock properties;  ///< per-object values over the material's floats
    const Transform* transform = nullptr;
    Mat4 localToWorld;  ///< used without a transform
    bool visible = true;
    bool castShadows = true;
    bool receiveShadows = true;
    int layer = 0;  ///< 0..31, against the camera's culling mask; without a transform
};

struct ParticleDesc {
    ParticleSettings settings;
    MaterialRef material;
    MeshRef emitMesh;  ///< surface for EmitShape::Mesh, in the emitter's frame
    const Transform* transform = nullptr;
    Mat4 localToWorld;  ///< used without a transform
    int layer = 0;      ///< without a transform
};

struct LineDesc {
    LineSettings settings;
    std::vector<Vec3> points;  ///< m; Line mode only (a trail makes its own)
    MaterialRef material;
    const Transform* transform = nullptr;
    Mat4 localToWorld;  ///< used without a transform
    bool visible = true;
    int layer = 0;  ///< without a transform
};

struct LightDesc {
    LightSettings settings;
    const Transform* transform = nullptr;
    Vec3 position;  ///< m, world; used without a transform
    Quat rotation;  ///< world; used without a transform
    bool enabled = true;
};

struct CameraDesc {
    CameraSettings settings;
    const Transform* transform = nullptr;
    Vec3 position;  ///< m, world; used without a transform
    Quat rotation;  ///< world; used without a transform
    bool enabled = true;
};

/// The projection of a camera on a screen of the given size.
CameraView MakeCameraView(const CameraDesc& camera, int screenWidth, int screenHeight);

/// A screen tint as it is drawn: every channel clamped to 0..1. False when it shows
/// nothing (a non-finite channel, or an alpha of 0 or less), and it is then dropped.
bool UsableScreenTint(Color& tint);
/// A screen ring as it is drawn: the colour clamped to 0..1, the width at least 0.5 px.
/// False when it shows nothing (a non-finite number, or an alpha of 0 or less).
bool UsableScreenRing(ScreenRing& ring);

// ---- stats -------------------------------------------------------------------------

struct RenderStats {
    // The last frame drawn:
    int drawCalls = 0;        ///< every camera's draws of renderers, particle systems and lines
    int shadowDrawCalls = 0;  ///< shadow casters drawn into shadow maps
    int64_t triangles = 0;    ///< mesh triangles drawn (shadow passes not counted)
    int camerasDrawn = 0;
    int texts = 0;  ///< ScreenText items drawn over the frame
    int rings = 0;  ///< ScreenRing items drawn over the frame
    int tints = 0;  ///< screen tints laid over the frame, one full-screen quad each
    // Alive now:
    int meshes = 0;     ///< distinct meshes in use (uploaded once each)
    int materials = 0;  ///< distinct materials in use
    int textures = 0;   ///< distinct textures of those materials
    int renderers = 0;
    int particleSystems = 0;
    int playingParticleSystems = 0;
    int particles = 0;
    int lines = 0;
    int lights = 0;
    int cameras = 0;
    int64_t frames = 0;  ///< frames drawn since the backend was made
};

/// Counts the distinct meshes, materials and textures that a backend's instances use,
/// for the alive-now part of its stats.
class DistinctResources {
public:
    void Add(const Mesh* mesh) {
        if (mesh) meshes_.insert(mesh);
    }
    void Add(const MaterialRef& material);
    /// Writes the counts into stats.meshes, .materials and .textures.
    void WriteTo(RenderStats& stats) const;

private:
    std::set<const Mesh*> meshes_;
    std::set<const Material*> materials_;
    std::set<const Image*> textures_;
};

// ---- the interface -----------------------------------------------------------------

class RenderBackend {
public:
    virtual ~RenderBackend();

    /// The drawing surface in pixels.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;

    virtual RendererId CreateRenderer(const RendererDesc& desc) = 0;
    virtual void UpdateRenderer(RendererId id, const RendererDesc& desc) = 0;
    virtual void DestroyRenderer(RendererId id) = 0;

    /// A particle system starts stopped; Emit works whether it plays or not.
    virtual ParticlesId CreateParticles(const ParticleDesc& desc) = 0;
    /// New settings; live particles are kept.
    virtual void UpdateParticles(ParticlesId id, const ParticleDesc& desc) = 0;
    virtual void DestroyParticles(ParticlesId id) = 0;
    /// Starts emitting from the beginning of a cycle.
    virtual void PlayParticles(ParticlesId id) = 0;
    /// Stops emitting; live particles finish their lives unless `clear`.
    virtual void StopParticles(ParticlesId id, bool clear = false) = 0;
    /// Emits `count` particles now, from the emitter's shape.
    virtual void EmitParticles(ParticlesId id, int count) = 0;
    /// Playing from PlayParticles until StopParticles, or, without loop, until the cycle
    /// has ended and its last particle has died.
    virtual bool IsPlaying(ParticlesId id) const = 0;
    virtual int ParticleCount(ParticlesId id) const = 0;

    virtual LineId CreateLine(const LineDesc& desc) = 0;
    virtual void UpdateLine(LineId id, const LineDesc& desc) = 0;
    virtual void DestroyLine(LineId id) = 0;
    /// Drops a trail's points (a teleported object leaves no streak).
    virtual void ClearTrail(LineId id) = 0;
    /// The points a line or trail has now.
    virtual int LinePointCount(LineId id) const = 0;
    /// Line mode: moves point `index` in place, uploading nothing else (a pooled tracer
    /// laid out afresh for its next shot). An index outside the line is ignored with a
    /// warning.
    virtual void SetLinePoint(LineId id, int index, Vec3 point) = 0;
    /// Shows or hides a line or trail and keeps the instance, so a pooled effect costs
    /// nothing to bring back. A hidden trail neither adds nor ages points.
    virtual void SetLineVisible(LineId id, bool visible) = 0;

    virtual LightId CreateLight(const LightDesc& desc) = 0;
    virtual void UpdateLight(LightId id, const LightDesc& desc) = 0;
    virtual void DestroyLight(LightId id) = 0;

    virtual CameraId CreateCamera(const CameraDesc& desc) = 0;
    virtual void UpdateCamera(CameraId id, const CameraDesc& desc) = 0;
    virtual void DestroyCamera(CameraId id) = 0;

    /// The sky and haze of every camera that clears to a colour.
    virtual void SetEnvironment(const EnvironmentSettings& environment) = 0;
    virtual EnvironmentSettings environment() const = 0;
    /// Draws text over the next frame only; call it every frame the text should show.
    virtual void DrawText(const ScreenText& text) = 0;
    /// Lays a colour over the whole picture of the next frame only, after every camera
    /// and under the screen text: the rgb blended over the frame by the alpha (0 leaves
    /// the picture as it is, 1 covers it). Several in one frame are laid one over the
    /// other in the order given. Channels are clamped to 0..1; a tint with a non-finite
    /// channel or no opacity is dropped. Call it every frame the tint should show.
    virtual void DrawScreenTint(Color tint) = 0;
    /// Draws a ring or a dot over the next frame only, over the tints and under the
    /// screen text. One with a non-finite number or no opacity is dropped. Call it every
    /// frame it should show.
    virtual void DrawScreenRing(const ScreenRing& ring) = 0;
    /// Whether the screen's texts, tints and rings reach anyone's eyes: false where they
    /// are only thrown away (a headless run), so that what exists only to lay them out can
    /// skip the work. They are still accepted either way.
    virtual bool overlaysSeen() const { return true; }

    /// Advances particles and trails by `dt` s of game time (0 while paused), then draws
    /// the frame: shadow maps, then every enabled camera, lowest depth first.
    virtual void RenderFrame(float dt) = 0;
    /// Writes the last frame as a PNG of `width` x `height` pixels (0: the screen's size).
    /// False, logged, when the size is out of range or the file cannot be written.
    virtual bool Capture(const std::string& path, int width = 0, int height = 0) = 0;
    /// Moves every world-space particle and trail point by `offset` (m), so effects stay
    /// put when the world is re-centred on the origin.
    virtual void ShiftOrigin(Vec3 offset) = 0;

    virtual RenderStats stats() const = 0;
};

}  // namespace propwash
