#include "platform/render/ParticleSimulation.h"

#include <algorithm>
#include <cmath>

namespace propwash {
namespace {

constexpr float kGravity = 9.81f;  ///< m/s²

float Life(const ParticleSettings& s) { return std::max(s.lifetime, 1e-4f); }

}  // namespace

ParticleSimulation::ParticleSimulation(uint64_t seed) : random_(seed) {}

void ParticleSimulation::Configure(const ParticleSettings& settings, MeshRef emitMesh) {
    settings_ = settings;
    settings_.maxParticles = std::max(settings_.maxParticles, 0);
    if (emitMesh != mesh_) {
        mesh_ = std::move(emitMesh);
        cumulativeArea_.clear();
        if (mesh_ && mesh_->Validate().empty()) {
            float sum = 0;
            const Mesh& m = *mesh_;
            for (int t = 0; t < m.triangleCount(); ++t) {
                const Vec3& a = m.vertices[m.triangles[3 * t]];
                const Vec3& b = m.vertices[m.triangles[3 * t + 1]];
                const Vec3& c = m.vertices[m.triangles[3 * t + 2]];
                sum += 0.5f * Cross(b - a, c - a).Length();
                cumulativeArea_.push_back(sum);
            }
            if (sum <= 0) cumulativeArea_.clear();
        }
    }
    if (int(particles_.size()) > settings_.maxParticles) particles_.resize(std::size_t(settings_.maxParticles));
}

void ParticleSimulation::Play() {
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    emitDebt_ = 0;
    hasLastPosition_ = false;
}

void ParticleSimulation::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleSimulation::Emit(int count, const Mat4& emitterToWorld) {
    for (int i = 0; i < count && int(particles_.size()) < settings_.maxParticles; ++i) Spawn(emitterToWorld);
}

void ParticleSimulation::Advance(float dt, const Mat4& emitterToWorld) {
    if (!(dt > 0)) return;
    if (idle()) {
        hasLastPosition_ = false;
        playing_ = false;
        return;
    }
    // Age and move what is alive.
    float life = Life(settings_);
    Vec3 gravity{0, -kGravity * settings_.gravityModifier, 0};
    if (!settings_.worldSpace && settings_.gravityModifier != 0 && !particles_.empty())
        gravity = emitterToWorld.Inverse().TransformVector(gravity);
    std::erase_if(particles_, [&](Particle& p) {
        p.age += dt;
        if (p.age >= life) return true;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        return false;
    });
    // Emit for the part of dt inside the cycle.
    if (emitting_) {
        float duration = std::max(settings_.duration, 1e-3f);
        float emitTime = dt;
        time_ += dt;
        if (time_ >= duration) {
            if (settings_.loop) {
                time_ = std::fmod(time_, duration);
            } else {
                emitTime = std::max(0.0f, dt - (time_ - duration));
                time_ = duration;
                emitting_ = false;
            }
        }
        emitDebt_ += std::max(settings_.emissionRate, 0.0f) * emitTime;
        int n = int(emitDebt_);
        emitDebt_ -= float(n);
        const std::size_t first = particles_.size();
        Emit(n, emitterToWorld);
        // Particles born during the step are spread back along the emitter's path since the
        // last one, each as old as its share of the step: a fast emitter (a burning aircraft)
        // leaves a continuous trail instead of one clump a frame. Particles kept in the
        // emitter's frame move with it and have no path.
        if (settings_.worldSpace) {
            const Vec3 here = emitterToWorld.TransformPoint({});
            const std::size_t born = particles_.size() - first;
            if (hasLastPosition_ && born > 0) {
                const Vec3 back = lastPosition_ - here;
                for (std::size_t i = 0; i < born; ++i) {
                    const float behind = 1 - float(i + 1) / float(born);  // 0 for the newest
                    Particle& q = particles_[first + i];
                    q.position += back * behind;
                    q.age = dt * behind;
                }
            }
            lastPosition_ = here;
        }
        hasLastPosition_ = settings_.worldSpace;
    } else {
        hasLastPosition_ = false;
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSimulation::Shift(Vec3 offset) {
    if (!settings_.worldSpace) return;
    lastPosition_ += offset;
    for (Particle& p : particles_) p.position += offset;
}

float ParticleSimulation::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / Life(settings_), 0.0f, 1.0f);
    return settings_.size + (settings_.endSize - settings_.size) * t;
}

Color ParticleSimulation::ColorOf(const Particle& p) const {
    return Lerp(settings_.color, settings_.endColor, std::clamp(p.age / Life(settings_), 0.0f, 1.0f));
}

void ParticleSimulation::PickOnMesh(Vec3& point, Vec3& normal) {
    const Mesh& m = *mesh_;
    float pick = random_.Range(0.0f, cumulativeArea_.back());
    auto it = std::lower_bound(cumulativeArea_.begin(), cumulativeArea_.end(), pick);
    int t = int(std::min<std::ptrdiff_t>(it - cumulativeArea_.begin(), std::ptrdiff_t(cumulativeArea_.size()) - 1));
    const Vec3& a = m.vertices[m.triangles[3 * t]];
    const Vec3& b = m.vertices[m.triangles[3 * t + 1]];
    const Vec3& c = m.vertices[m.triangles[3 * t + 2]];
    // Uniform over the triangle: fold the unit square's far half back onto it.
    float u = random_.Value(), v = random_.Value();
    if (u + v > 1) {
        u = 1 - u;
        v = 1 - v;
    }
    point = a + (b - a) * u + (c - a) * v;
    normal = m.FaceNormal(t);
}

void ParticleSimulation::Spawn(const Mat4& emitterToWorld) {
    Vec3 point, direction{0, 0, 1};
    switch (settings_.shape) {
        case EmitShape::Point:
            break;
        case EmitShape::Sphere:
            point = random_.InsideUnitSphere() * settings_.radius;
            direction = random_.OnUnitSphere();
            break;
        case EmitShape::Cone: {
            Vec2 disc = random_.InsideUnitCircle() * settings_.radius;
            point = {disc.x, disc.y, 0};
            float cosMax = std::cos(std::clamp(settings_.angle, 0.0f, 180.0f) * kDegToRad);
            float cosTheta = random_.Range(cosMax, 1.0f);
            float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
            float phi = random_.Range(0.0f, 2 * kPi);
            direction = {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
            break;
        }
        case EmitShape::Mesh:
            if (!cumulativeArea_.empty()) PickOnMesh(point, direction);
            break;
    }
    float speed = settings_.speed + random_.Range(-settings_.speedSpread, settings_.speedSpread);
    Particle p;
    if (settings_.worldSpace) {
        p.position = emitterToWorld.TransformPoint(point);
        p.velocity = emitterToWorld.TransformVector(direction).Normalized() * speed;
    } else {
        p.position = point;
        p.velocity = direction * speed;
    }
    particles_.push_back(p);
}

}  // namespace propwash
