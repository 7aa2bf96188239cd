#pragma once
// NullRenderBackend: the headless renderer (CI, `propwash run`). It keeps every
// instance as a GL backend would, runs the particle and trail simulations, and
// counts the draw calls, texts, screen tints and rings a frame would make; it draws
// nothing. A capture writes a PNG of the requested size in the first camera's
// background colour, without the texts, tints or rings.

#include <vector>

#include "platform/render/RetainedRenderBackend.h"

namespace propwash {

class NullRenderBackend final : public RetainedRenderBackend<RendererEntry, ParticlesEntry, LineEntry> {
public:
    explicit NullRenderBackend(int screenWidth = 1280, int screenHeight = 720);
    ~NullRenderBackend() override;

    /// A resized window; sizes below one pixel become one.
    void SetScreenSize(int width, int height);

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

    void SetEnvironment(const EnvironmentSettings& environment) override { environment_ = environment; }
    EnvironmentSettings environment() const override { return environment_; }
    void DrawText(const ScreenText& text) override;
    /// The texts queued for the next frame, or (after RenderFrame) drawn in the last one.
    const std::vector<ScreenText>& lastTexts() const { return lastTexts_; }
    void DrawScreenTint(Color tint) override;
    /// The tints queued for the next frame, or (after RenderFrame) laid over the last one,
    /// as they are drawn (clamped).
    const std::vector<Color>& lastTints() const { return lastTints_; }
    void DrawScreenRing(const ScreenRing& ring) override;
    /// The rings queued for the next frame, or (after RenderFrame) drawn in the last one.
    const std::vector<ScreenRing>& lastRings() const { return lastRings_; }

    void RenderFrame(float dt) override;
    /// Counting the draw calls, shadow draws, triangles and cameras of each frame walks
    /// every instance; a run that never reads those counts turns it off, and they then
    /// stay at zero (the rest of the stats are kept as usual). On by default.
    void SetDrawCounting(bool on) { drawCounting_ = on; }
    /// A run whose screen nobody sees says so here (see overlaysSeen); on by default.
    void SetOverlaysSeen(bool seen) { overlaysSeen_ = seen; }
    bool overlaysSeen() const override { return overlaysSeen_; }
    bool Capture(const std::string& path, int width = 0, int height = 0) override;

    /// What the backend holds for an instance, or nullptr (for tests and tools).
    const RendererDesc* Find(RendererId id) const;
    const CameraDesc* Find(CameraId id) const;
    const LightDesc* Find(LightId id) const;
    const ParticleSimulation* Find(ParticlesId id) const;
    const LineDesc* Find(LineId id) const;
    /// A trail's points, or nullptr for a line or an unknown id.
    const TrailSimulation* FindTrail(LineId id) const;

private:
    /// Adds the draws the current instances make to `f`.
    void CountDraws(RenderStats& f) const;

    int width_;
    int height_;
    bool drawCounting_ = true;
    bool overlaysSeen_ = true;
    EnvironmentSettings environment_;
    std::vector<ScreenText> texts_;      ///< queued for the next frame
    std::vector<ScreenText> lastTexts_;  ///< drawn in the last frame
    std::vector<Color> tints_;           ///< queued for the next frame
    std::vector<Color> lastTints_;       ///< laid over the last frame
    std::vector<ScreenRing> rings_;      ///< queued for the next frame
    std::vector<ScreenRing> lastRings_;  ///< drawn in the last frame
};

}  // namespace propwash
