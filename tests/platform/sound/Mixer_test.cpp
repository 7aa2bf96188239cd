/*
 * Checks the arithmetic that decides how loud a sound is, without opening a sound device: decibel
 * conversion, the tree of mixer groups and the fading with distance. A group's level is set in
 * decibels through a named parameter, and Gain turns it into a linear factor multiplied by those
 * of its parents up to Master. Wrong names and values must leave the mixer as it was and be logged
 * without flooding the log.
 */
#include "platform/sound/Mixer.h"

#include <gtest/gtest.h>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/sound/SoundBackend.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

TEST(MixerTest, DecibelsAndGains) {
    struct Case {
        float dB;
        float gain;
    };
    // The gain is 10^(dB / 20), so -20 dB gives 0.1 and 6.0206 dB gives 2. From -80 dB down the
    // result is 0.
    for (Case c : {Case{0, 1}, Case{-6.0206f, 0.5f}, Case{-20, 0.1f}, Case{6.0206f, 2}, Case{-80, 0}, Case{-200, 0}}) {
        SCOPED_TRACE(c.dB);
        EXPECT_NEAR(Mixer::DbToGain(c.dB), c.gain, 1e-4f);
        // A gain of 0 has no finite logarithm and -200 dB could not be recovered from it, so
        // silence is checked separately below.
        if (c.gain > 0) {
            EXPECT_NEAR(Mixer::GainToDb(c.gain), c.dB, 1e-3f);
        }
    }
    EXPECT_EQ(Mixer::GainToDb(0), Mixer::silentDb);
    // By the formula 1e-9 would be -180 dB, but results stop at the silent level.
    EXPECT_EQ(Mixer::GainToDb(1e-9f), Mixer::silentDb);
}

TEST(MixerTest, GroupsMultiplyTheirParentsGains) {
    Mixer m;
    ASSERT_TRUE(m.AddGroup("External"));
    // The empty third argument asks for the default parameter name, the group's name plus
    // "Volume", which is read back as EnginesVolume below.
    ASSERT_TRUE(m.AddGroup("Engines", "External", "", -6.0206f));
    ASSERT_TRUE(m.AddGroup("Cockpit", "Master", "CockpitLevel"));
    ASSERT_TRUE(m.SetFloat("ExternalVolume", -6.0206f));
    ASSERT_TRUE(m.SetFloat("MasterVolume", -20));
    // Engines 0.5 times External 0.5 times Master 0.1 gives 0.025.
    EXPECT_NEAR(m.Gain(m.GroupIndex("Engines")), 0.25f * 0.1f, 1e-5f);
    EXPECT_NEAR(m.Gain(m.GroupIndex("External")), 0.5f * 0.1f, 1e-5f);
    ASSERT_TRUE(m.SetFloat("CockpitLevel", -80));
    EXPECT_EQ(m.Gain(m.GroupIndex("Cockpit")), 0);
    float dB = 1;
    ASSERT_TRUE(m.GetFloat("EnginesVolume", dB));
    EXPECT_NEAR(dB, -6.0206f, 1e-5f);
}

TEST(MixerTest, MistakesAreLoggedOnceAndChangeNothing) {
    Mixer m;
    LogCapture log;
    Log::SetStderr(false);
    EXPECT_FALSE(m.AddGroup("Music", "Nowhere"));
    EXPECT_TRUE(m.AddGroup("Music"));
    EXPECT_FALSE(m.AddGroup("Music"));
    EXPECT_FALSE(m.AddGroup("Tunes", "Master", "MusicVolume")) << "parameter taken";
    EXPECT_FALSE(m.SetFloat("MusicVolume", NAN));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m.SetFloat("MusicVolme", -3));
    // An unknown group falls back on Master, so a sound with a misspelt group is still heard.
    EXPECT_EQ(m.ResolveGroup("Guns"), Mixer::master);
    EXPECT_EQ(m.ResolveGroup("Guns"), Mixer::master);
    Log::SetStderr(true);
    // Unknown parent, duplicate name, taken parameter and NaN give one error each. Unknown names
    // are warnings, reported once per name however often they are used.
    EXPECT_EQ(log.Count(LogLevel::Error), 4) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Warning, "MusicVolme"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Warning, "Guns"), 1) << log.Dump();
    float dB = 5;
    EXPECT_FALSE(m.GetFloat("MusicVolme", dB));
    EXPECT_EQ(dB, 5);
    // Master, which exists from the start, and Music. The refused groups left nothing behind.
    EXPECT_EQ(m.groupCount(), 2);
}

TEST(MixerTest, LayoutsLoadFromContent) {
    test::TempDir dir;
    dir.Write("audio/mixer.json", R"({"groups": [
        {"name": "External"}, {"name": "Engines", "parent": "External", "volume": -3},
        {"name": "Cockpit"}, {"name": "Music", "parameter": "MusicVolume"}]})");
    Assets assets(dir.path());
    const MixerAsset* layout = assets.Get<MixerAsset>("audio/mixer");
    ASSERT_NE(layout, nullptr);
    Mixer m;
    m.Apply(*layout);
    // The four groups from the layout plus Master.
    EXPECT_EQ(m.groupCount(), 5);
    EXPECT_NEAR(m.Gain(m.GroupIndex("Engines")), Mixer::DbToGain(-3), 1e-6f);
    EXPECT_TRUE(m.SetFloat("CockpitVolume", -10));
}

TEST(RollOffTest, GainFollowsTheModel) {
    struct Case {
        RollOff model;
        float minDistance, maxDistance, distance, gain;
    };
    // Logarithmic is minDistance / distance, with the distance held between the two limits: 300 /
    // 600 = 0.5, and past the maximum 300 / 2000 = 0.15. Linear is (max - distance) / (max - min),
    // so 150 between 100 and 200 gives 0.5. The rows with a zero minimum or equal limits cover the
    // places where a division by zero could arise.
    const Case cases[] = {
        {RollOff::Logarithmic, 1, 500, 0, 1},
        {RollOff::Logarithmic, 1, 500, 1, 1},
        {RollOff::Logarithmic, 1, 500, 4, 0.25f},
        {RollOff::Logarithmic, 300, 2000, 600, 0.5f},
        {RollOff::Logarithmic, 300, 2000, 5000, 0.15f},  // held at its value at max distance
        {RollOff::Logarithmic, 0, 100, 5, 0},
        {RollOff::Logarithmic, 0, 0, 5, 0},
        {RollOff::Linear, 0, 2000, 500, 0.75f},
        {RollOff::Linear, 100, 200, 150, 0.5f},
        {RollOff::Linear, 100, 200, 250, 0},
        {RollOff::Linear, 100, 100, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.model) << " " << c.minDistance << ".." << c.maxDistance << " at "
                                        << c.distance);
        EXPECT_NEAR(RollOffGain(c.model, c.minDistance, c.maxDistance, c.distance), c.gain, 1e-6f);
    }
}

}  // namespace
}  // namespace propwash
