/*
 * Checks the backend that keeps the playback state of sources without making any sound. Time moves
 * only through Update, so the tests step it by hand and compare positions, playing flags and
 * one-shot counts with worked-out values. A source has one main voice and any number of
 * overlapping one-shots, and both advance at the source's pitch.
 */
#include "platform/sound/NullSoundBackend.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/sound/ToneGenerator.h"

namespace propwash {
namespace {

// Nothing here listens to the samples, so the length of the clip is what matters to these tests.
ClipRef Clip(float seconds) {
    return std::make_shared<const SoundClip>(ToneGenerator::Tone(Waveform::Saw, 100, seconds, 0.5f, 8000));
}

SourceId Source(NullSoundBackend& b, ClipRef clip, bool loop, float pitch = 1) {
    SourceSettings s;
    s.clip = std::move(clip);
    s.loop = loop;
    s.pitch = pitch;
    return b.CreateSource(s);
}

void Advance(SoundBackend& b, float seconds, float dt = 0.01f) {
    // Adding 0.5 rounds to the nearest step count. A quotient such as 0.3 / 0.01 may land just
    // below 30, and plain truncation would then lose a step.
    for (int i = 0; i < int(seconds / dt + 0.5f); ++i) b.Update(dt);
}

TEST(NullSoundBackendTest, TimeAdvancesAtThePitchAndLoopsWrap) {
    struct Case {
        const char* what;
        bool loop;
        float pitch;
        float run;     // s
        bool playing;  // afterwards
        double time;   // s into the 1 s clip afterwards
    };
    // The position is run times pitch, wrapped for loops: 0.7 s at pitch 2 is 1.4 s, which lies
    // 0.4 s into the second pass. A one-off that passes its end stops and reports time 0.
    const Case cases[] = {
        {"loop wraps", true, 1, 2.5f, true, 0.5},
        {"loop at double speed", true, 2, 0.7f, true, 0.4},
        {"one-off still going", false, 1, 0.6f, true, 0.6},
        {"one-off ends and rewinds", false, 1, 1.2f, false, 0},
        {"one-off at half speed", false, 0.5f, 1.5f, true, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NullSoundBackend b;
        SourceId id = Source(b, Clip(1), c.loop, c.pitch);
        b.Play(id);
        Advance(b, c.run);
        EXPECT_EQ(b.IsPlaying(id), c.playing);
        EXPECT_NEAR(b.Time(id), c.time, 1e-3);
    }
}

TEST(NullSoundBackendTest, PlayStartsAtItsStartTimeWrappedIntoTheClip) {
    NullSoundBackend b;
    SourceId id = Source(b, Clip(1), true);
    // Subtracting the floor also brings negative starts into the clip: -0.25 becomes 0.75. Play on
    // a source that is already playing moves it to the new start.
    for (double start : {0.25, 1.25, -0.25}) {
        b.Play(id, start);
        EXPECT_NEAR(b.Time(id), start - std::floor(start), 1e-6) << start;
    }
    b.SetTime(id, 0.9);
    // 0.9 + 0.2 passes the end of the 1 s clip and wraps to 0.1.
    Advance(b, 0.2f);
    EXPECT_NEAR(b.Time(id), 0.1, 1e-3);
}

TEST(NullSoundBackendTest, OneShotsEndAfterTheirLengthAtThePitch) {
    NullSoundBackend b;
    // At pitch 2 the two half-second clips last 0.25 s and the full one 0.5 s. The checks fall at
    // 0.2, 0.3 and 0.6 s, to either side of those ends.
    SourceId id = Source(b, Clip(1), true, 2);
    b.PlayOneShot(id, Clip(0.5f));
    b.PlayOneShot(id, Clip(0.5f));
    b.PlayOneShot(id, Clip(1));
    EXPECT_EQ(b.stats().oneShots, 3);
    EXPECT_FALSE(b.IsPlaying(id)) << "one-shots leave the main voice alone";
    Advance(b, 0.2f);
    EXPECT_EQ(b.stats().oneShots, 3);
    Advance(b, 0.1f);
    EXPECT_EQ(b.stats().oneShots, 1) << "half a second at pitch 2 is over after 0.25 s";
    Advance(b, 0.3f);
    EXPECT_EQ(b.stats().oneShots, 0);
}

TEST(NullSoundBackendTest, PauseHoldsAndStopRewindsAndSilences) {
    NullSoundBackend b;
    SourceId id = Source(b, Clip(1), true);
    b.Play(id);
    b.PlayOneShot(id, Clip(1));
    Advance(b, 0.3f);
    b.Pause(id, true);
    EXPECT_FALSE(b.IsPlaying(id));
    // If paused time still ran, the position would be 0.8 by now.
    Advance(b, 0.5f);
    EXPECT_NEAR(b.Time(id), 0.3, 1e-3) << "paused time holds";
    EXPECT_EQ(b.stats().oneShots, 1);
    b.Pause(id, false);
    EXPECT_TRUE(b.IsPlaying(id));
    // Stop ends the one-shots along with the main voice, unlike Pause, which keeps them.
    b.Stop(id);
    EXPECT_FALSE(b.IsPlaying(id));
    EXPECT_EQ(b.Time(id), 0);
    EXPECT_EQ(b.stats().oneShots, 0);
}

TEST(NullSoundBackendTest, ChangingTheClipStopsTheOldOne) {
    NullSoundBackend b;
    SourceSettings s;
    s.clip = Clip(1);
    s.loop = true;
    SourceId id = b.CreateSource(s);
    b.Play(id, 0.5);
    s.volume = 0.3f;
    b.UpdateSource(id, s);
    EXPECT_TRUE(b.IsPlaying(id)) << "same clip, other settings: playing on";
    EXPECT_NEAR(b.Time(id), 0.5, 1e-9);
    // A different clip makes the old position meaningless, so the source stops and rewinds instead
    // of carrying on at 0.5 s.
    s.clip = Clip(2);
    b.UpdateSource(id, s);
    EXPECT_FALSE(b.IsPlaying(id));
    EXPECT_EQ(b.Time(id), 0);
}

TEST(NullSoundBackendTest, BadCallsAreLoggedAndRefused) {
    NullSoundBackend b;
    LogCapture log;
    Log::SetStderr(false);
    // This id was not handed out by CreateSource, so the call is logged as a warning and otherwise
    // ignored.
    b.Play(SourceId{99});
    SourceId id = Source(b, Clip(1), false);
    b.SetPitch(id, NAN);
    // 7 is out of range, and the volume is still 1 when read back below.
    b.SetVolume(id, 7);
    // A clip without samples has no length to advance through or wrap by, so Play must refuse it.
    auto empty = std::make_shared<SoundClip>();
    SourceSettings s;
    s.clip = empty;
    SourceId silent = b.CreateSource(s);
    b.Play(silent);
    Log::SetStderr(true);
    EXPECT_EQ(log.Count(LogLevel::Warning, "unknown source"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "pitch"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "no samples"), 1) << log.Dump();
    EXPECT_EQ(b.Find(id)->settings.pitch, 1);
    EXPECT_EQ(b.Find(id)->settings.volume, 1);
    EXPECT_FALSE(b.IsPlaying(silent));
}

}  // namespace
}  // namespace propwash
