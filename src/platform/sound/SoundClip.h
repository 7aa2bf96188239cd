#pragma once
// SoundClip: PCM audio as float samples, synthesised in code (ToneGenerator) or
// read from a small WAV file (WaveFile.h). Shared as std::shared_ptr<const SoundClip>.

#include <memory>
#include <string>
#include <vector>

namespace propwash {

struct SoundClip {
    int frames() const { return channels > 0 ? int(samples.size() / std::size_t(channels)) : 0; }
    /// s
    double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
    /// The frame's channels averaged; 0 outside the clip.
    float Mono(int frame) const;
    /// A positive rate, one or more channels and whole frames.
    bool valid() const;

    std::string name;        ///< content path or a description, for messages
    int sampleRate = 44100;  ///< frames per second
    int channels = 1;
    std::vector<float> samples;  ///< interleaved by channel, -1..1
};

using ClipRef = std::shared_ptr<const SoundClip>;

}  // namespace propwash
