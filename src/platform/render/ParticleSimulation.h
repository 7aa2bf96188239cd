#pragma once
// ParticleSimulation: the life of one particle system on the CPU (emission,
// motion, ageing), shared by every backend so the headless one knows what the
// drawn one would show. Deterministic for a given seed.

#include <cstdint>
#include <vector>

#include "platform/core/Random.h"
#include "platform/render/Matrix4.h"
#include "platform/render/RenderBackend.h"

namespace propwash {

class ParticleSimulation {
public:
    struct Particle {
        Vec3 position;  ///< m, world or emitter frame (settings.worldSpace)
        Vec3 velocity;  ///< m/s, same frame
        float age = 0;  ///< s
    };

    explicit ParticleSimulation(uint64_t seed = 1);

    /// New settings and emission mesh; live particles are kept.
    void Configure(const ParticleSettings& settings, MeshRef emitMesh);
    void Play();
    void Stop(bool clear);
    /// Emits `count` particles from the shape, the emitter at `emitterToWorld`.
    void Emit(int count, const Mat4& emitterToWorld);
    /// Ages and moves the particles by `dt` s, and emits while playing.
    void Advance(float dt, const Mat4& emitterToWorld);
    /// Moves world-space particles by `offset` (m).
    void Shift(Vec3 offset);

    bool isPlaying() const { return playing_; }
    /// Playing and inside the emission cycle.
    bool isEmitting() const { return emitting_; }
    int count() const { return int(particles_.size()); }
    /// Nothing alive and nothing to emit: advancing it needs no emitter pose.
    bool idle() const { return !emitting_ && particles_.empty(); }
    /// Whether the next Advance reads its emitter pose: in the world's frame to place what it
    /// emits and follow the emitter's path, in the emitter's own frame only to turn gravity
    /// into it for live particles. Otherwise any pose gives the same result.
    bool needsPose() const {
        return settings_.worldSpace ? emitting_ : !particles_.empty() && settings_.gravityModifier != 0;
    }
    const std::vector<Particle>& particles() const { return particles_; }
    const ParticleSettings& settings() const { return settings_; }
    /// s into the current cycle.
    float cycleTime() const { return time_; }

    /// Size (m) and colour of a particle at its age.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

private:
    void Spawn(const Mat4& emitterToWorld);
    void PickOnMesh(Vec3& point, Vec3& normal);

    ParticleSettings settings_;
    MeshRef mesh_;
    std::vector<float> cumulativeArea_;  ///< m², running sum over the mesh's triangles
    Random random_;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0;                ///< s into the cycle
    float emitDebt_ = 0;            ///< particles owed to the emission rate, below one
    Vec3 lastPosition_;             ///< m, world: where the emitter was at the last step's emission
    bool hasLastPosition_ = false;  ///< emitted in the world's frame last step (the path to spread over is known)
    std::vector<Particle> particles_;
};

}  // namespace propwash
