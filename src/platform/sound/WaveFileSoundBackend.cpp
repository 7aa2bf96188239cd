#include "platform/sound/WaveFileSoundBackend.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/WaveFile.h"

namespace propwash {
namespace {

/// The clip at a fractional frame, interpolated linearly; past the last frame a loop
/// reads its first frame and a one-off reads silence.
float SampleAt(const SoundClip& clip, double position, bool loop) {
    int length = clip.frames();
    int i = int(position);
    float f = float(position - i);
    float a = clip.Mono(i);
    float b = i + 1 < length ? clip.Mono(i + 1) : (loop ? clip.Mono(0) : 0.0f);
    return a + (b - a) * f;
}

}  // namespace

WaveFileSoundBackend::WaveFileSoundBackend(int sampleRate) : sampleRate_(std::clamp(sampleRate, 8000, 192000)) {}

float WaveFileSoundBackend::SourceGain(const Source& s, Vec3 listenerPosition) const {
    float distance = Distance(PositionOf(s), listenerPosition);
    float spatial = RollOffGain(s.settings.rollOff, s.settings.minDistance, s.settings.maxDistance, distance);
    float blend = s.settings.spatialBlend;
    return s.settings.volume * (1 - blend + blend * spatial) * mixer_.Gain(s.group) * listenerVolume_;
}

float WaveFileSoundBackend::GainOf(SourceId id) const {
    const Source* s = Find(id);
    if (!s) return 0;
    Vec3 lp;
    Quat lr;
    ListenerPose(lp, lr);
    return SourceGain(*s, lp);
}

float WaveFileSoundBackend::DopplerFactor(const Source& s, Vec3 listenerPosition, Vec3 listenerVelocity) const {
    float level = s.settings.dopplerLevel * (s.settings.spatialBlend > 0 ? 1.0f : 0.0f);
    Vec3 toListener = listenerPosition - PositionOf(s);
    float d = toListener.Length();
    if (level <= 0 || d < 1e-3f) return 1;
    Vec3 u = toListener / d;
    float limit = 0.9f * speedOfSound;
    float vs = std::clamp(Dot(s.velocity, u) * level, -limit, limit);        // source towards the listener
    float vl = std::clamp(Dot(listenerVelocity, u) * level, -limit, limit);  // listener away from the source
    return (speedOfSound - vl) / (speedOfSound - vs);
}

bool WaveFileSoundBackend::Mix(Voice& voice, float gain, double step, bool loop, std::size_t first,
                               std::size_t frames) {
    const SoundClip& clip = *voice.clip;
    int length = clip.frames();
    float start = voice.lastGain < 0 ? gain : voice.lastGain;
    voice.lastGain = gain;
    for (std::size_t i = 0; i < frames; ++i) {
        float g = start + (gain - start) * float(i + 1) / float(frames);
        output_[first + i] += g * SampleAt(clip, voice.position, loop);
        voice.position += step;
        if (voice.position >= length) {
            if (!loop) return false;
            voice.position = std::fmod(voice.position, double(length));
        }
    }
    return true;
}

void WaveFileSoundBackend::Update(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    pendingFrames_ += double(dt) * sampleRate_;
    auto frames = std::size_t(pendingFrames_);
    pendingFrames_ -= double(frames);

    Vec3 lp;
    Quat lr;
    ListenerPose(lp, lr);
    Vec3 listenerVelocity = listenerMoved_ ? (lp - lastListenerPosition_) / dt : Vec3{};
    lastListenerPosition_ = lp;
    listenerMoved_ = true;

    std::size_t first = output_.size();
    output_.resize(first + frames, 0.0f);
    for (auto& [id, s] : sources_) {
        Vec3 p = PositionOf(s);
        s.velocity = s.moved ? (p - s.lastPosition) / dt : Vec3{};
        s.lastPosition = p;
        s.moved = true;
        if (s.paused || frames == 0) continue;
        float gain = SourceGain(s, lp);
        double pitch = double(s.settings.pitch) * DopplerFactor(s, lp, listenerVelocity);
        if (s.playing) {
            double step = pitch * s.main.clip->sampleRate / sampleRate_;
            if (!Mix(s.main, gain, step, s.settings.loop, first, frames)) {
                s.playing = false;
                s.main.position = 0;
            }
        }
        std::erase_if(s.oneShots, [&](Voice& v) {
            double step = pitch * v.clip->sampleRate / sampleRate_;
            return !Mix(v, gain * v.volumeScale, step, false, first, frames);
        });
    }
}

bool WaveFileSoundBackend::WriteWav(const std::string& path) const {
    return propwash::WriteWav(path, output_, 1, sampleRate_);
}

}  // namespace propwash
