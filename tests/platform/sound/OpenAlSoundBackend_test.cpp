/*
 * Renders sound through OpenAL into memory and measures the samples, so pitch, loudness, direction
 * and silence are checked as they would be heard. The fixture opens a loopback backend, whose time
 * advances only when Render is called. Its Run helper moves things, calls Update and then renders,
 * once per frame. Most tests create a source, run it for a fraction of a second and compare a
 * frequency, RMS or peak with a reference, skipping the first samples where OpenAL is still
 * gliding to a new gain. The last test alone opens the machine's default device.
 */
#include "platform/sound/OpenAlSoundBackend.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/core/Log.h"
#include "platform/sound/ToneGenerator.h"
#include "support/Signal.h"

namespace propwash {
namespace {

using test::MeasuredFrequency;
using test::Rms;

constexpr int kClipRate = 44100;  // clips are recorded at a rate other than the device's, so AL resamples
constexpr int kFrameRate = 60;    // Updates per second

struct Stereo {
    std::vector<float> left, right;
    std::size_t size() const { return left.size(); }
    // The mean of both channels. Sound in opposite phase left and right cancels to zero here,
    // which the downmix test relies on.
    std::vector<float> Mid() const {
        std::vector<float> m(left.size());
        for (std::size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (left[i] + right[i]);
        return m;
    }
};

double Rms(const std::vector<float>& s) { return Rms(s, 0, s.size()); }

// `from` lets a caller leave out the onset, where a gain change is still settling.
float Peak(const std::vector<float>& s, std::size_t from = 0) {
    float p = 0;
    for (std::size_t i = from; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// The tests mostly use 441 Hz: at the clip rate that is exactly 100 samples per period, and one
// second holds 441 whole periods, so a loop joins up without a jump.
ClipRef Sine(float frequency, float seconds = 1, float amplitude = 0.5f) {
    return std::make_shared<const SoundClip>(
        ToneGenerator::Tone(Waveform::Sine, frequency, seconds, amplitude, kClipRate));
}

SourceSettings Looping(ClipRef clip) {
    SourceSettings s;
    s.clip = std::move(clip);
    s.loop = true;
    return s;
}

/// Live AL objects of one kind, counted by asking OpenAL about every name it could
/// have handed out, so the count does not rely on the backend's own bookkeeping.
int LiveAl(ALboolean (*is)(ALuint)) {
    // Names from 4096 up would go uncounted. The scan starts at 1 because name 0 stands for
    // OpenAL's NULL buffer, which is not something the backend created.
    int n = 0;
    for (ALuint name = 1; name < 4096; ++name)
        if (is(name)) n++;
    return n;
}

class OpenAlSoundBackendTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no test has to check for a missing
        // backend.
        if (!OpenAlSoundBackend::LoopbackSupported())
            GTEST_SKIP() << "this OpenAL library has no ALC_SOFT_loopback, so nothing can be rendered to check";
        b = OpenAlSoundBackend::OpenLoopback();
        ASSERT_TRUE(b);
        rate = b->sampleRate();
    }

    /// Runs `seconds` of 60 Hz frames and returns what was heard: each frame calls
    /// `each(frame)` (to move things), then Update, then renders the frame.
    Stereo Run(float seconds, const std::function<void(int)>& each = {}) {
        Stereo out;
        int frames = int(std::lround(seconds * kFrameRate));
        for (int f = 0; f < frames; ++f) {
            if (each) each(f);
            // Update comes before Render so that the changes made by `each` are passed on to
            // OpenAL in time for this frame's samples.
            b->Update(1.0f / kFrameRate);
            std::vector<float> block = b->Render(rate / kFrameRate);
            // The block interleaves left and right, and the i + 1 bound keeps the second read
            // inside it.
            for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
                out.left.push_back(block[i]);
                out.right.push_back(block[i + 1]);
            }
        }
        return out;
    }

    std::unique_ptr<OpenAlSoundBackend> b;
    int rate = 0;
};

TEST_F(OpenAlSoundBackendTest, PitchScalesTheFrequency) {
    for (float pitch : {0.5f, 1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE(pitch);
        SourceSettings s = Looping(Sine(441));
        s.pitch = pitch;
        SourceId id = b->CreateSource(s);
        b->Play(id);
        std::vector<float> out = Run(0.5f).Mid();
        EXPECT_NEAR(MeasuredFrequency(out, 0, out.size(), rate) / 441.0, pitch, 0.005);
        // The backend lives through the whole loop, so a source left behind would keep sounding
        // and spoil the next measurement.
        b->DestroySource(id);
    }
}

TEST_F(OpenAlSoundBackendTest, BothRenderFormatsMixTheSame) {
    // Two loopback backends are now open side by side. The fixture's one is used after this one
    // was opened, so the calls must still reach the right context.
    auto pcm = OpenAlSoundBackend::OpenLoopback(OpenAlSoundBackend::RenderFormat::Int16);
    ASSERT_TRUE(pcm);
    std::vector<float> heard[2];
    OpenAlSoundBackend* backends[2] = {b.get(), pcm.get()};
    for (int k = 0; k < 2; ++k) {
        OpenAlSoundBackend& backend = *backends[k];
        backend.Play(backend.CreateSource(Looping(Sine(441))));
        backend.Update(0.1f);
        heard[k] = backend.Render(4800);
    }
    ASSERT_EQ(heard[0].size(), heard[1].size());
    // Two silent results would also match, so this first makes sure that something was heard.
    EXPECT_GT(Peak(heard[0]), 0.1f);
    // The tolerance is four steps of a 16-bit sample, which leaves room for rounding in the
    // integer format.
    for (std::size_t i = 0; i < heard[0].size(); ++i) ASSERT_NEAR(heard[0][i], heard[1][i], 4.0 / 32768) << i;
}

TEST_F(OpenAlSoundBackendTest, TwiceAsFarIsQuieterByTheRollOff) {
    struct Case {
        const char* what;
        RollOff model;
        float blend, minDistance, maxDistance, near, far;
        float nearGain, farGain;  // written out from the models' formulas
    };
    // Logarithmic is min / distance with the distance held at max, so 40 m with a maximum of 30
    // gives 2 / 30. Linear is (max - distance) / (max - min), so 25 m between 10 and 40 gives 0.5.
    // A blend mixes that with full volume: half of 1 plus half of 0.1 is 0.55.
    const Case cases[] = {
        {"logarithmic", RollOff::Logarithmic, 1, 1, 500, 10, 20, 1 / 10.0f, 1 / 20.0f},
        {"logarithmic held past max", RollOff::Logarithmic, 1, 2, 30, 20, 40, 2 / 20.0f, 2 / 30.0f},
        {"linear", RollOff::Linear, 1, 0, 100, 25, 50, 0.75f, 0.5f},
        {"linear past max", RollOff::Linear, 1, 10, 40, 25, 50, 0.5f, 0},
        {"inside min distance", RollOff::Logarithmic, 1, 300, 2000, 100, 200, 1, 1},
        {"half blended", RollOff::Logarithmic, 0.5f, 1, 500, 10, 20, 0.5f * (1 + 0.1f), 0.5f * (1 + 0.05f)},
    };
    // Every source stands straight ahead, so panning is the same for all and the
    // reference (a source well inside its minimum distance) is heard at gain 1.
    auto heardAt = [&](RollOff model, float blend, float minDistance, float maxDistance, float distance) {
        SourceSettings s = Looping(Sine(441));
        s.spatialBlend = blend;
        s.rollOff = model;
        s.minDistance = minDistance;
        s.maxDistance = maxDistance;
        s.position = {0, 0, distance};
        SourceId id = b->CreateSource(s);
        b->Play(id);
        // Measures from 0.05 s to 0.25 s, after the onset. Dividing by a reference taken in the
        // same way cancels the clip's own level and the panning.
        double rms = Rms(Run(0.25f).Mid(), std::size_t(rate / 20), std::size_t(rate / 4));
        b->DestroySource(id);
        return rms;
    };
    const double reference = heardAt(RollOff::Logarithmic, 1, 1000, 2000, 10);
    ASSERT_GT(reference, 0.05);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double nearGain = heardAt(c.model, c.blend, c.minDistance, c.maxDistance, c.near) / reference;
        double farGain = heardAt(c.model, c.blend, c.minDistance, c.maxDistance, c.far) / reference;
        // The small constant keeps the check usable where the expected gain is 0 and one percent
        // of it would allow no error at all.
        EXPECT_NEAR(nearGain, c.nearGain, 0.01 * c.nearGain + 1e-4);
        EXPECT_NEAR(farGain, c.farGain, 0.01 * c.farGain + 1e-4);
    }
}

// Looping leaves the spatial blend at its default, which makes the source two-dimensional. Moving
// it 5000 m away while it plays must then leave its level unchanged.
TEST_F(OpenAlSoundBackendTest, TwoDimensionalSourcesIgnoreDistance) {
    SourceSettings s = Looping(Sine(441));
    SourceId id = b->CreateSource(s);
    b->Play(id);
    double close = Rms(Run(0.2f).Mid());
    s.position = {0, 0, 5000};
    b->UpdateSource(id, s);
    double far = Rms(Run(0.2f).Mid());
    EXPECT_GT(close, 0.1);
    EXPECT_NEAR(far / close, 1, 0.01);
}

TEST_F(OpenAlSoundBackendTest, HeardOnTheSideItStandsOn) {
    // Our frame is left-handed and OpenAL's right-handed: a listener turned 90 degrees
    // to face +x has +z on its left. Without the conversion it would hear it on the right.
    struct Case {
        const char* what;
        float listenerYaw;  // degrees about y
        Vec3 listener, source;
        bool right;
    };
    const Case cases[] = {
        {"right of a listener facing +z", 0, {}, {10, 0, 0}, true},
        {"left of a listener facing +z", 0, {}, {-10, 0, 0}, false},
        {"+z, listener facing +x", 90, {}, {0, 0, 10}, false},
        {"-z, listener facing +x", 90, {}, {0, 0, -10}, true},
        {"+z, listener facing -x", -90, {}, {0, 0, 10}, true},
        {"right of a listener standing elsewhere", 0, {100, 0, 50}, {110, 0, 50}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b->SetListenerPose(c.listener, Quat::Euler(0, c.listenerYaw, 0));
        SourceSettings s = Looping(Sine(441));
        s.spatialBlend = 1;
        s.minDistance = 100;  // no fade, only direction
        s.position = c.source;
        SourceId id = b->CreateSource(s);
        b->Play(id);
        Stereo out = Run(0.2f);
        double left = Rms(out.left), right = Rms(out.right);
        // Asks for at least twice the level on the expected side, so the check depends on
        // direction and not on the exact panning law.
        EXPECT_GT(c.right ? right : left, 2 * (c.right ? left : right)) << "left " << left << ", right " << right;
        b->DestroySource(id);
    }
}

TEST_F(OpenAlSoundBackendTest, LoopsRunThroughTheSeamWithoutAClick) {
    auto clip = test::SteepSeamLoop(kClipRate);
    for (float pitch : {1.0f, 0.77f, 1.618f, 3.1f}) {
        SCOPED_TRACE(pitch);
        SourceSettings s = Looping(clip);
        s.pitch = pitch;
        SourceId id = b->CreateSource(s);
        b->Play(id);
        std::vector<float> out = Run(0.6f).Mid();  // six or more passes through the seam
        EXPECT_TRUE(b->IsPlaying(id));
        // The first samples are the start of the wave, a step of its own.
        const std::size_t from = 64;
        float peak = Peak(out, from);
        ASSERT_GT(peak, 0.1f);
        // A sine of frequency f and peak p changes by at most 2 * pi * f / rate * p per sample. At
        // pitch 1, a rate of 48000 and a peak of 0.5 that is about 0.0065. A gap or a repeated
        // sample at the seam would make a larger step.
        double maxStep = 2 * M_PI * 100 * pitch / rate * peak;  // the sine's steepest slope per sample
        float worst = 0;
        for (std::size_t i = from; i < out.size(); ++i) worst = std::max(worst, std::fabs(out[i] - out[i - 1]));
        EXPECT_LE(worst, maxStep * 1.05);
        // Silence has no steps either, so the smoothness check needs this one beside it. A steady
        // sine has an RMS of its peak divided by the square root of 2, and the second half of the
        // run must still show it.
        EXPECT_NEAR(Rms(out, out.size() / 2, out.size()), peak / std::sqrt(2.0), 0.01 * peak) << "still sounding";
        b->DestroySource(id);
    }
}

TEST_F(OpenAlSoundBackendTest, GainsMultiplyThroughGroupsAndTheListener) {
    struct Case {
        float groupDb, masterDb, listenerVolume, volume;
        double expectedGain;
    };
    // Decibels add where gains multiply: -6 and -6 make -12 dB, or 0.251. The row with +6 and -6
    // must come out at 1, so a group's gain above 1 may not be cut off before the master is
    // applied.
    const Case cases[] = {
        {0, 0, 1, 1, 1},  {-6, 0, 1, 1, 0.501}, {-6, -6, 1, 1, 0.251}, {-20, 0, 1, 1, 0.1},     {-80, 0, 1, 1, 0},
        {6, -6, 1, 1, 1}, {6, 0, 1, 1, 1.995},  {0, 0, 0.2f, 1, 0.2},  {-6, 0, 1, 0.5f, 0.251},
    };
    ASSERT_TRUE(b->mixer().AddGroup("Engines"));
    // A low amplitude leaves headroom: the +6 dB case nearly doubles 0.25 to about 0.5, which
    // still fits below full scale without clipping.
    SourceSettings s = Looping(Sine(441, 1, 0.25f));
    s.group = "Engines";
    SourceId id = b->CreateSource(s);
    b->Play(id);
    const float reference = Peak(Run(0.1f).Mid(), std::size_t(rate / 50));
    ASSERT_GT(reference, 0.05f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.groupDb << " dB group, " << c.masterDb << " dB master, listener "
                                        << c.listenerVolume << ", volume " << c.volume);
        // Each case sets all four levels, so nothing carries over from the one before.
        ASSERT_TRUE(b->mixer().SetFloat("EnginesVolume", c.groupDb));
        ASSERT_TRUE(b->mixer().SetFloat("MasterVolume", c.masterDb));
        b->SetListenerVolume(c.listenerVolume);
        b->SetVolume(id, c.volume);
        Run(0.05f);  // OpenAL glides to a new gain; let it settle
        EXPECT_NEAR(Peak(Run(0.1f).Mid()) / reference, c.expectedGain, 0.005 + 0.005 * c.expectedGain);
    }
}

TEST_F(OpenAlSoundBackendTest, MotionShiftsThePitch) {
    // At a tenth of the speed of sound: closing raises the pitch by 1 / (1 - 0.1),
    // the listener closing raises it by 1 + 0.1; moving together shifts nothing.
    const float v = OpenAlSoundBackend::speedOfSound * 0.1f, dt = 1.0f / kFrameRate;
    struct Case {
        const char* what;
        Vec3 sourceVelocity, listenerVelocity;  // m/s; the source starts 1000 m ahead
        float dopplerLevel, blend;
        double factor;
    };
    // The source stands ahead on +z, so a velocity of -v brings it closer. When both move at v,
    // the listener's 1.1 and the receding source's 1 / 1.1 cancel to 1. Sideways motion hardly
    // changes the distance from 1000 m, so it leaves the pitch alone within the tolerance.
    const Case cases[] = {
        {"source approaching", {0, 0, -v}, {}, 1, 1, 1 / 0.9},
        {"source receding", {0, 0, v}, {}, 1, 1, 1 / 1.1},
        {"listener approaching", {}, {0, 0, v}, 1, 1, 1.1},
        {"moving together", {0, 0, v}, {0, 0, v}, 1, 1, 1},
        {"moving together, no Doppler", {0, 0, v}, {0, 0, v}, 0, 1, 1},
        {"approaching, no Doppler", {0, 0, -v}, {}, 0, 1, 1},
        {"crossing sideways", {v, 0, 0}, {}, 1, 1, 1},
        {"2-D source approaching", {0, 0, -v}, {}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceSettings s = Looping(Sine(441));
        s.spatialBlend = c.blend;
        s.dopplerLevel = c.dopplerLevel;
        s.minDistance = 10000;  // no fade, so only the pitch changes
        s.maxDistance = 20000;
        s.position = {0, 0, 1000};
        Vec3 listener;
        // The listener goes back to the origin, as the case before may have moved it.
        b->SetListenerPose(listener, Quat::Identity());
        SourceId id = b->CreateSource(s);
        b->Play(id);
        // No velocity is handed to the backend, just new positions in each frame, so the Doppler
        // shift has to come from how far things moved between updates.
        std::vector<float> out = Run(1, [&](int) {
                                     s.position += c.sourceVelocity * dt;
                                     b->UpdateSource(id, s);
                                     listener += c.listenerVelocity * dt;
                                     b->SetListenerPose(listener, Quat::Identity());
                                 }).Mid();
        // The first quarter is left out, since the motion has to be noticed before the pitch can
        // follow it.
        EXPECT_NEAR(MeasuredFrequency(out, out.size() / 4, out.size(), rate) / 441, c.factor, 0.004);
        b->DestroySource(id);
    }
}

TEST_F(OpenAlSoundBackendTest, StereoClipsAreDownmixedForThreeDSources) {
    // Channels in opposite phase: the mono downmix is silence, the stereo clip is not.
    auto clip = std::make_shared<SoundClip>();
    clip->sampleRate = kClipRate;
    clip->channels = 2;
    SoundClip tone = ToneGenerator::Tone(Waveform::Sine, 441, 1, 0.5f, kClipRate);
    // Each frame holds v on the left and -v on the right, so their mean is exactly 0.
    for (float v : tone.samples) {
        clip->samples.push_back(v);
        clip->samples.push_back(-v);
    }
    SourceSettings s = Looping(clip);
    s.position = {0, 0, 5};
    SourceId id = b->CreateSource(s);
    b->Play(id);
    Stereo flat = Run(0.2f);
    EXPECT_GT(Rms(flat.left), 0.1) << "2-D keeps both channels";
    EXPECT_GT(Rms(flat.right), 0.1);
    // The channels cancel in the mean only if they are still separate and opposite, so this shows
    // that neither side got a mixture.
    EXPECT_LT(Rms(flat.Mid()), 0.01) << "each on its own side";

    s.spatialBlend = 1;  // while playing: it carries on from the mono buffer
    b->UpdateSource(id, s);
    Stereo spatial = Run(0.2f);
    // Going from stereo to mono means changing to another buffer in the middle of playback, and
    // the source must still count as playing afterwards.
    EXPECT_TRUE(b->IsPlaying(id));
    // The first 0.05 s may still hold the end of the stereo sound, so silence is required after
    // that.
    EXPECT_LT(Rms(spatial.left, std::size_t(rate / 20), spatial.size()), 1e-4);
    EXPECT_LT(Rms(spatial.right, std::size_t(rate / 20), spatial.size()), 1e-4);

    s.spatialBlend = 0;
    b->UpdateSource(id, s);
    EXPECT_GT(Rms(Run(0.2f).left, std::size_t(rate / 20), std::size_t(rate / 5)), 0.1) << "back in stereo";
}

TEST_F(OpenAlSoundBackendTest, PlaybackStateFollowsWhatWasRendered) {
    SourceSettings s;
    s.clip = Sine(441, 0.5f);
    SourceId id = b->CreateSource(s);
    b->Play(id, 0.1);
    Run(0.2f);
    EXPECT_TRUE(b->IsPlaying(id));
    // Started at 0.1 s and rendered for 0.2 s. The tolerance of 0.02 is a little more than one
    // frame of 1/60 s.
    EXPECT_NEAR(b->Time(id), 0.3, 0.02);

    b->Pause(id, true);
    EXPECT_FALSE(b->IsPlaying(id));
    std::vector<float> paused = Run(0.1f).Mid();
    EXPECT_LT(Peak(paused, std::size_t(rate / 100)), 1e-4f);
    EXPECT_NEAR(b->Time(id), 0.3, 0.02) << "held while paused";

    b->Pause(id, false);
    // Moves a voice that is already running again: 0.05 + 0.1 gives the 0.15 expected below.
    b->SetTime(id, 0.05);
    Run(0.1f);
    EXPECT_NEAR(b->Time(id), 0.15, 0.02);

    // 0.15 + 0.4 runs past the end of the 0.5 s clip, so the source must stop by itself and rewind
    // to 0.
    Run(0.4f);
    EXPECT_FALSE(b->IsPlaying(id)) << "a clip that does not loop ends";
    EXPECT_EQ(b->Time(id), 0);
    EXPECT_EQ(b->stats().playing, 0);

    b->Play(id);
    Run(0.1f);
    b->Stop(id);
    EXPECT_FALSE(b->IsPlaying(id));
    EXPECT_EQ(b->Time(id), 0);
    EXPECT_LT(Peak(Run(0.1f).Mid(), std::size_t(rate / 100)), 1e-4f) << "stopped is silent";
}

TEST_F(OpenAlSoundBackendTest, OneShotsPlayOnceAtTheirScale) {
    SourceSettings s;
    s.clip = Sine(441, 1);
    SourceId id = b->CreateSource(s);
    b->Play(id);
    // The same tone at full scale through the main voice, as the reference for the half-volume
    // one-shot.
    const double whole = Rms(Run(0.1f).Mid(), std::size_t(rate / 50), std::size_t(rate / 10));
    b->Stop(id);
    b->PlayOneShot(id, Sine(441, 0.1f), 0.5f);
    EXPECT_EQ(b->stats().oneShots, 1);
    std::vector<float> out = Run(0.2f).Mid();
    // The window from 0.02 s to 0.083 s lies inside the 0.1 s one-shot. The silence check starts
    // at 0.125 s, after it has ended.
    EXPECT_NEAR(Rms(out, std::size_t(rate / 50), std::size_t(rate / 12)) / whole, 0.5, 0.01) << "at half volume";
    EXPECT_LT(Rms(out, std::size_t(rate / 8), out.size()), 1e-4) << "then silence";
    EXPECT_EQ(b->stats().oneShots, 0);

    // More one-shots than voices: the newest take over the oldest.
    for (int i = 0; i < 2 * OpenAlSoundBackend::oneShotVoices; ++i) b->PlayOneShot(id, Sine(441, 0.5f));
    // Twice as many were started as there are voices, and the count stops at the size of the pool
    // because no extra sources are created.
    EXPECT_EQ(b->stats().oneShots, OpenAlSoundBackend::oneShotVoices);
    b->Stop(id);
    EXPECT_EQ(b->stats().oneShots, 0);
}

TEST_F(OpenAlSoundBackendTest, ClipsUploadOnceAndEverythingIsFreed) {
    LogCapture log;
    Log::SetStderr(false);
    // alGetError returns the pending error and clears it, so the check at the end of each round
    // covers just the calls made since the one before.
    ASSERT_EQ(alGetError(), AL_NO_ERROR);
    // The voices for one-shots exist from the moment the backend opens. They are the baseline that
    // the source counts must return to.
    const int poolSources = LiveAl(alIsSource);
    EXPECT_EQ(poolSources, OpenAlSoundBackend::oneShotVoices);
    EXPECT_EQ(LiveAl(alIsBuffer), 0);

    // The second round starts from what the first left behind, so a leaked source or buffer shows
    // up in its counts.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto stereo = std::make_shared<SoundClip>(*Sine(441));
        stereo->channels = 2;  // the same samples read as half as many stereo frames
        ClipRef mono = Sine(441), shot = Sine(882, 0.05f);
        // A weak pointer does not keep the clip alive, so it can show when the backend's last
        // reference is gone.
        std::weak_ptr<const SoundClip> watch = mono;

        struct Use {
            // Held by reference so that the table takes no share in `mono`. A copy would keep the
            // clip alive to the end of the round, and the expiry check would fail.
            const ClipRef& clip;
            float blend;
        };
        const Use uses[] = {{mono, 0}, {mono, 1}, {mono, 0.5f}, {stereo, 0}, {stereo, 1}};
        std::vector<SourceId> ids;
        for (const Use& u : uses) {
            SourceSettings s = Looping(u.clip);
            s.spatialBlend = u.blend;
            ids.push_back(b->CreateSource(s));
            b->Play(ids.back());
        }
        EXPECT_EQ(LiveAl(alIsSource), poolSources + 5);
        // Five sources share three buffers: one for the mono clip whatever its blend, one for the
        // stereo clip and one for its downmix.
        EXPECT_EQ(LiveAl(alIsBuffer), 3) << "a mono clip once; a stereo clip as stereo and as its downmix";

        b->PlayOneShot(ids[1], shot);
        b->PlayOneShot(ids[2], shot);
        // Both one-shots use the same clip, so they add one buffer and not two.
        EXPECT_EQ(LiveAl(alIsBuffer), 4);
        Run(0.1f);
        EXPECT_EQ(LiveAl(alIsBuffer), 3) << "the one-shots' clip goes when they end";

        b->UpdateSource(ids[0], Looping(shot));  // a new clip for one source
        // Source 0 now holds the buffer of `shot`, while sources 1 and 2 still use the mono one,
        // so nothing is freed yet.
        EXPECT_EQ(LiveAl(alIsBuffer), 4);
        for (SourceId id : ids) b->DestroySource(id);
        b->DestroySource(ids[0]);  // twice: refused with a warning
        b->Play(ids[1]);
        mono.reset();
        EXPECT_TRUE(watch.expired()) << "the backend let go of the clip";
        EXPECT_EQ(LiveAl(alIsSource), poolSources);
        // `shot` is still alive in this scope, so a buffer goes when its last source does, not
        // when the clip itself is destroyed.
        EXPECT_EQ(LiveAl(alIsBuffer), 0);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
    // Destroying a source twice and playing a destroyed one give two warnings per round, over two
    // rounds.
    EXPECT_EQ(log.Count(LogLevel::Warning, "unknown source"), 4);
    Log::SetStderr(true);
}

TEST_F(OpenAlSoundBackendTest, BadNumbersAreRefusedBeforeOpenAlSeesThem) {
    LogCapture log;
    Log::SetStderr(false);
    // Comparisons with NaN are false, so a plain range check or clamp can let it through. It has
    // to be tested for explicitly.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SourceSettings s = Looping(Sine(441));
    s.pitch = 100;  // clamped to the top of the range
    s.spatialBlend = 1;
    s.minDistance = 100;
    s.position = {0, 0, 10};
    SourceId id = b->CreateSource(s);
    b->Play(id);
    // Lets the good values take hold first, so there is a sound for the bad ones to disturb.
    Run(0.1f);
    s.position = {nan, 0, 10};
    b->UpdateSource(id, s);
    b->SetVolume(id, nan);
    b->SetListenerPose({0, nan, 0}, Quat::Identity());
    std::vector<float> out = Run(0.3f).Mid();
    Log::SetStderr(true);
    // The pitch of 100 was clamped to 8, so the tone is heard at 441 * 8 = 3528 Hz. The refused
    // NaNs left the last good values in use.
    EXPECT_NEAR(MeasuredFrequency(out, 0, out.size(), rate) / 441, 8, 0.05) << "still heard, at pitch 8";
    EXPECT_GT(Rms(out), 0.05);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(log.Count(LogLevel::Error, "OpenAL error"), 0) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "non-finite position"), 1) << "once, not every frame\n" << log.Dump();
}

TEST_F(OpenAlSoundBackendTest, TheStartupToneIsASoftShortSine) {
    SourceId id = PlayStartupTone(*b);
    ASSERT_TRUE(b->IsPlaying(id));
    std::vector<float> out = Run(0.3f).Mid();
    // 0.2 s, the length the tone should have. The frequency is measured inside it, and silence is
    // expected from 50 samples after it.
    const auto end = std::size_t(rate / 5);
    EXPECT_NEAR(MeasuredFrequency(out, 0, end, rate), 660, 3);
    EXPECT_GT(Peak(out), 0.02f);
    EXPECT_LE(Peak(out), 0.25f) << "soft";
    EXPECT_LT(Peak(out, end + 50), 1e-4f) << "and short";
    // The tone ends by itself, but its source remains until the caller destroys it.
    EXPECT_FALSE(b->IsPlaying(id));
    b->DestroySource(id);
}

TEST(OpenAlSoundBackendOpenTest, TheDefaultDeviceOrASilentStandIn) {
    LogCapture log;
    Log::SetStderr(false);
    // Whether the machine has an audio device or not, a usable backend must come back, so the test
    // passes on both kinds and then checks the log that fits the one it got.
    std::unique_ptr<SoundBackend> backend = OpenAlSoundBackend::OpenDefault();
    Log::SetStderr(true);
    ASSERT_TRUE(backend);
    SourceSettings s;
    s.clip = Sine(441, 0.1f);
    SourceId id = backend->CreateSource(s);
    backend->Play(id);
    EXPECT_TRUE(backend->IsPlaying(id)) << "the game can run on whichever it got";
    backend->DestroySource(id);
    if (dynamic_cast<OpenAlSoundBackend*>(backend.get())) {
        EXPECT_EQ(log.Count(LogLevel::Warning), 0) << log.Dump();
    } else {
        // One warning in total, which has to match both fragments below, so the text in
        // parentheses and the notice that sound is off belong to a single message.
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::Warning, "no audio device ("), 1) << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::Warning, "); sound is off"), 1) << log.Dump();
    }
}

}  // namespace
}  // namespace propwash
