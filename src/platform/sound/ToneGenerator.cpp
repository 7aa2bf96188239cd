#include "platform/sound/ToneGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"

namespace propwash {
namespace {

template <class T>
T Clamped(T v, T lo, T hi, const char* what) {
    if (v >= lo && v <= hi) return v;
    T c = std::isnan(double(v)) ? lo : std::clamp(v, lo, hi);
    Log::Warning(Cat("tone ", what, " ", v, " out of range, using ", c));
    return c;
}

}  // namespace

void ToneSpec::Reflect(Fields& f) {
    f("waveform", waveform)("frequency", frequency)("duration", duration)("amplitude", amplitude);
    f("sampleRate", sampleRate)("seed", seed);
}

SoundClip ToneGenerator::Make(const ToneSpec& tone) {
    int rate = Clamped(tone.sampleRate, 8000, 192000, "sample rate");
    float duration = Clamped(tone.duration, 0.001f, 60.0f, "duration");
    float frequency = Clamped(tone.frequency, 1.0f, float(rate) * 0.5f, "frequency");
    float amplitude = Clamped(tone.amplitude, 0.0f, 1.0f, "amplitude");

    SoundClip clip;
    clip.sampleRate = rate;
    clip.channels = 1;
    int frames = std::max(1, int(std::lround(double(duration) * rate)));
    // Whole cycles over the clip's frames: the sample after the last is the first.
    double cycles = std::max(1.0, std::round(double(frequency) * frames / rate));
    clip.name = Cat("tone ", kWaveformNames[int(tone.waveform)].name, " ", cycles * rate / frames, " Hz");
    clip.samples.resize(std::size_t(frames));
    Random random(tone.seed);
    for (int n = 0; n < frames; ++n) {
        double phase = cycles * n / frames;
        phase -= std::floor(phase);  // 0..1 within the cycle
        double v = 0;
        switch (tone.waveform) {
            case Waveform::Sine:
                v = std::sin(2 * double(kPi) * phase);
                break;
            case Waveform::Saw:
                v = 2 * phase - 1;
                break;
            case Waveform::Square:
                v = phase < 0.5 ? 1 : -1;
                break;
            case Waveform::Noise:
                v = random.Range(-1.0f, 1.0f);
                break;
        }
        clip.samples[std::size_t(n)] = float(v) * amplitude;
    }
    return clip;
}

SoundClip ToneGenerator::Tone(Waveform waveform, float frequency, float duration, float amplitude, int sampleRate) {
    ToneSpec s;
    s.waveform = waveform;
    s.frequency = frequency;
    s.duration = duration;
    s.amplitude = amplitude;
    s.sampleRate = sampleRate;
    return Make(s);
}

}  // namespace propwash
