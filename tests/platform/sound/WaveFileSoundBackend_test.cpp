/*
 * Mixes generated clips into a sample buffer and measures the result: frequency for pitch and
 * Doppler, RMS or peak for gain, and the largest step between neighbouring samples for clicks. The
 * usual path is to fill in settings, create a source, play it, and call Update, which appends the
 * samples that are then measured. Cases in a table get a fresh backend, so output from one cannot
 * leak into the next.
 */
#include "platform/sound/WaveFileSoundBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/sound/ToneGenerator.h"
#include "platform/sound/WaveFile.h"
#include "support/Signal.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

using test::MeasuredFrequency;
using test::Rms;

// At this rate a 441 Hz sine takes exactly 100 samples per cycle, and a one-second clip holds 441
// whole cycles, so it loops without a break.
constexpr int kRate = 44100;

/// Runs the backend for `seconds` in steps of one 60 Hz frame.
void Advance(WaveFileSoundBackend& b, float seconds) {
    // The small margin stops a time that rounding left just short of the end from adding an extra
    // frame.
    for (float t = 0; t < seconds - 1e-6f; t += 1.0f / 60) b.Update(1.0f / 60);
}

ClipRef Sine(float frequency, float seconds = 1, float amplitude = 0.5f) {
    return std::make_shared<const SoundClip>(ToneGenerator::Tone(Waveform::Sine, frequency, seconds, amplitude, kRate));
}

SourceSettings Looping(ClipRef clip) {
    SourceSettings s;
    s.clip = std::move(clip);
    s.loop = true;
    return s;
}

TEST(WaveFileSoundBackendTest, PitchScalesTheFrequency) {
    for (float pitch : {0.5f, 1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(pitch);
        WaveFileSoundBackend b(kRate);
        SourceSettings s = Looping(Sine(441));
        s.pitch = pitch;
        b.Play(b.CreateSource(s));
        Advance(b, 1);
        const auto& out = b.samples();
        // Sixty frames of 735 samples make 44100; one sample less is allowed for rounding of the
        // frame time.
        ASSERT_GE(out.size(), std::size_t(kRate) - 1);
        EXPECT_NEAR(MeasuredFrequency(out, 0, out.size(), kRate) / 441.0, pitch, 0.005);
    }
}

TEST(WaveFileSoundBackendTest, TwiceAsFarIsQuieterByTheRollOff) {
    struct Case {
        const char* what;
        RollOff model;
        float minDistance, maxDistance, near, far;
        float nearGain, farGain;  // written out from the models' formulas
    };
    // Logarithmic gain is minDistance / distance, with the distance held between the two limits:
    // 40 counts as 30 in the second case, giving 2 / 30. Linear gain falls evenly from minimum to
    // maximum, so 25 of 100 leaves 0.75. In the last case both distances lie inside the minimum
    // and the gain stays 1.
    const Case cases[] = {
        {"logarithmic", RollOff::Logarithmic, 1, 500, 10, 20, 1 / 10.0f, 1 / 20.0f},
        {"logarithmic held past max", RollOff::Logarithmic, 2, 30, 20, 40, 2 / 20.0f, 2 / 30.0f},
        {"linear", RollOff::Linear, 0, 100, 25, 50, 0.75f, 0.5f},
        {"inside min distance", RollOff::Logarithmic, 300, 2000, 100, 200, 1, 1},
    };
    // A sine's RMS is its amplitude over the square root of two, here about 0.354.
    const double clipRms = 0.5 / std::sqrt(2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double rms[2];
        for (int k = 0; k < 2; ++k) {
            WaveFileSoundBackend b(kRate);
            SourceSettings s = Looping(Sine(441));
            s.spatialBlend = 1;
            s.rollOff = c.model;
            s.minDistance = c.minDistance;
            s.maxDistance = c.maxDistance;
            // No listener is set, so the expected distances are measured from the origin.
            s.position = {0, 0, k == 0 ? c.near : c.far};
            b.Play(b.CreateSource(s));
            Advance(b, 0.5f);
            rms[k] = Rms(b.samples(), 0, b.samples().size());
        }
        EXPECT_NEAR(rms[0], clipRms * c.nearGain, clipRms * c.nearGain * 0.01);
        EXPECT_NEAR(rms[1], clipRms * c.farGain, clipRms * c.farGain * 0.01);
    }
}

TEST(WaveFileSoundBackendTest, TwoDimensionalSourcesIgnoreDistance) {
    WaveFileSoundBackend b(kRate);
    SourceSettings s = Looping(Sine(441));
    s.position = {0, 0, 1000};
    s.spatialBlend = 0;
    SourceId flat = b.CreateSource(s);
    s.spatialBlend = 0.5f;
    SourceId half = b.CreateSource(s);
    EXPECT_FLOAT_EQ(b.GainOf(flat), 1);
    // The blend mixes the flat gain of 1 with the roll-off gain. At 1000 the distance is held at
    // 500, giving 1 / 500 = 0.002, so half and half comes to 0.501.
    EXPECT_FLOAT_EQ(b.GainOf(half), 0.5f * (1 + RollOffGain(RollOff::Logarithmic, 1, 500, 1000)));
}

TEST(WaveFileSoundBackendTest, LoopsRunThroughTheSeamWithoutAClick) {
    auto clip = test::SteepSeamLoop(kRate);
    // Steps that are not a simple fraction of the clip land at many places inside
    // its last sample over the passes.
    for (float pitch : {1.0f, 0.77f, 1.618f, 3.1f}) {
        SCOPED_TRACE(pitch);
        WaveFileSoundBackend b(kRate);
        SourceSettings s = Looping(clip);
        s.pitch = pitch;
        SourceId id = b.CreateSource(s);
        b.Play(id);
        Advance(b, 0.6f);  // six or more passes through the seam
        EXPECT_TRUE(b.IsPlaying(id));
        const auto& out = b.samples();
        // A click would show as a step larger than the wave itself can make. At pitch 1 the limit
        // is about 0.0142 per sample, and it grows with pitch because the clip is crossed faster.
        double maxStep = 2 * M_PI * 100 * pitch / kRate;  // the sine's steepest slope per sample
        float worst = 0;
        for (std::size_t i = 1; i < out.size(); ++i) worst = std::max(worst, std::fabs(out[i] - out[i - 1]));
        EXPECT_LE(worst, maxStep * 1.05);
        // Silence would also pass the step check, so the level of the second half is measured too.
        EXPECT_NEAR(Rms(out, out.size() / 2, out.size()), 1 / std::sqrt(2.0), 0.01) << "still sounding";
    }
}

TEST(WaveFileSoundBackendTest, OneShotsEndAndVolumeChangesRamp) {
    WaveFileSoundBackend b(kRate);
    SourceSettings s;
    s.clip = Sine(441, 0.1f);
    SourceId id = b.CreateSource(s);
    // Play is not called, so only the one-shot sounds. Its scale of 0.5 on an amplitude of 0.5
    // gives a peak of 0.25.
    b.PlayOneShot(id, Sine(441, 0.1f), 0.5f);
    Advance(b, 0.2f);
    EXPECT_EQ(b.stats().oneShots, 0);
    const auto& out = b.samples();
    EXPECT_NEAR(Rms(out, 0, kRate / 10), 0.25 / std::sqrt(2.0), 0.01) << "played once at half volume";
    EXPECT_LT(Rms(out, kRate / 10 + 10, out.size()), 1e-6) << "then silence";

    // Empties the buffer so that the step scan below covers only the looping source.
    b.ClearOutput();
    SourceId loud = b.CreateSource(Looping(Sine(441)));
    b.Play(loud);
    Advance(b, 0.1f);
    // By now 44.1 cycles have played, which leaves the sine near 0.29. Cutting to zero in one
    // sample would make a step of about that size, far above the limit of roughly 0.035.
    b.SetVolume(loud, 0);
    Advance(b, 0.1f);
    const auto& out2 = b.samples();
    float worst = 0;
    for (std::size_t i = 1; i < out2.size(); ++i) worst = std::max(worst, std::fabs(out2[i] - out2[i - 1]));
    EXPECT_LE(worst, 0.5 * 2 * M_PI * 441 / kRate * 1.1) << "the volume falls across a frame, not in one sample";
}

TEST(WaveFileSoundBackendTest, MixerGroupsScaleByTheirDecibels) {
    struct Case {
        float groupDb, masterDb;
        double expectedGain;
    };
    // Gain is 10^(dB / 20), and group and master multiply, so their decibels add: -6 and -6 make
    // -12 dB, or 0.251, while 6 and -6 cancel. At -80 dB the gain is 0.0001, which the tolerance
    // treats as silence.
    const Case cases[] = {
        {0, 0, 1}, {-6, 0, 0.501}, {-6, -6, 0.251}, {-20, 0, 0.1}, {-80, 0, 0}, {6, -6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.groupDb << " dB in a group, " << c.masterDb << " dB master");
        WaveFileSoundBackend b(kRate);
        ASSERT_TRUE(b.mixer().AddGroup("Engines"));
        // The parameter name is the group's name followed by "Volume", so the group is added
        // first.
        ASSERT_TRUE(b.mixer().SetFloat("EnginesVolume", c.groupDb));
        ASSERT_TRUE(b.mixer().SetFloat("MasterVolume", c.masterDb));
        SourceSettings s = Looping(Sine(441));
        s.group = "Engines";
        b.Play(b.CreateSource(s));
        Advance(b, 0.25f);
        const auto& out = b.samples();
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        EXPECT_NEAR(peak / 0.5, c.expectedGain, 0.005);
    }
}

TEST(WaveFileSoundBackendTest, ListenerVolumeScalesEverything) {
    WaveFileSoundBackend b(kRate);
    b.Play(b.CreateSource(Looping(Sine(441))));
    // Set before the first Update, so the whole run is expected at a fifth of the usual level.
    b.SetListenerVolume(0.2f);
    Advance(b, 0.25f);
    EXPECT_NEAR(Rms(b.samples(), 0, b.samples().size()), 0.2 * 0.5 / std::sqrt(2.0), 0.002);
}

TEST(WaveFileSoundBackendTest, AnApproachingSourceSoundsHigher) {
    // Closing at a tenth of the speed of sound raises the pitch by 1 / (1 - 0.1).
    WaveFileSoundBackend b(kRate);
    SourceSettings s = Looping(Sine(441));
    s.spatialBlend = 1;
    s.minDistance = 10000;  // no fade, so only the pitch changes
    s.maxDistance = 20000;
    s.position = {0, 0, 1000};
    SourceId id = b.CreateSource(s);
    b.Play(id);
    const float dt = 1.0f / 60, speed = WaveFileSoundBackend::speedOfSound * 0.1f;
    for (int i = 0; i < 60; ++i) {
        // Only the position changes between updates, so the backend has to work out the closing
        // speed from successive positions. Each new position is passed on before the frame is
        // mixed.
        s.position.z -= speed * dt;
        b.UpdateSource(id, s);
        b.Update(dt);
    }
    const auto& out = b.samples();
    // The first quarter is skipped so that the start of the movement does not affect the
    // measurement. The expected frequency is 441 / 0.9 = 490 Hz.
    EXPECT_NEAR(MeasuredFrequency(out, out.size() / 4, out.size(), kRate), 441 / 0.9, 1.5);
}

TEST(WaveFileSoundBackendTest, WritesWhatItMixedAsSixteenBitPcm) {
    test::TempDir dir;
    WaveFileSoundBackend b(22050);
    b.Play(b.CreateSource(Looping(Sine(441))));
    b.Update(0.1f);
    ASSERT_TRUE(b.WriteWav(dir.File("out.wav")));
    std::optional<SoundClip> back = ReadWav(dir.File("out.wav"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sampleRate, 22050);
    EXPECT_EQ(back->channels, 1);
    ASSERT_EQ(back->samples.size(), b.samples().size());
    // The tolerance is one and a half 16-bit steps. ASSERT stops at the first bad sample instead
    // of reporting thousands, and the size check above keeps the indexing in range.
    for (std::size_t i = 0; i < back->samples.size(); ++i) ASSERT_NEAR(back->samples[i], b.samples()[i], 1.5 / 32767);
}

}  // namespace
}  // namespace propwash
