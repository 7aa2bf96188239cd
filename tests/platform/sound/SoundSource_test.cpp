/*
 * Checks how sound components drive a backend and how WAV files are read and written. The
 * component tests build a scene around a backend, change a SoundSource through its setters or its
 * object's active state, then look up what the backend holds under the source's id. A null backend
 * serves where bookkeeping is the question, and a mixing one where gains are. The last two tests
 * go straight to the WAV reader and writer with files in a temporary directory.
 */
#include "platform/sound/SoundSource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/sound/NullSoundBackend.h"
#include "platform/sound/SoundListener.h"
#include "platform/sound/ToneGenerator.h"
#include "platform/sound/WaveFile.h"
#include "platform/sound/WaveFileSoundBackend.h"
#include "support/TempDir.h"

namespace propwash {

// Declared by hand in propwash itself. Inside the unnamed namespace below, the same line would
// declare a different function with internal linkage, and the call would not link to the real one.
void RegisterSoundComponents();

namespace {

ClipRef Clip(float seconds) {
    return std::make_shared<const SoundClip>(ToneGenerator::Tone(Waveform::Sine, 200, seconds, 0.5f, 8000));
}

// The services keep plain addresses and own nothing. The tests declare the backend and assets
// before the scene, so reverse destruction order tears the scene down first.
SceneServices With(SoundBackend& b, Assets* assets = nullptr) {
    SceneServices s;
    s.sound = &b;
    s.assets = assets;
    return s;
}

TEST(SoundSourceTest, PlaysOnAwakeAndStopsWhenItsGroupGoesInactive) {
    NullSoundBackend backend;
    Scene scene(With(backend));
    GameObject* cockpit = scene.Create("Cockpit Sounds");
    auto* engine = cockpit->Add<SoundSource>();  // not set to play on awake yet: stays quiet
    EXPECT_FALSE(engine->isPlaying());
    engine->SetClip(Clip(1));
    engine->SetLoop(true);
    engine->SetPlayOnAwake(true);

    // The clip and the flag were set after the component was added, so the object is switched off
    // and on to run the enable step with both in place.
    cockpit->SetActive(false);
    cockpit->SetActive(true);
    EXPECT_TRUE(engine->isPlaying()) << "enabled again with playOnAwake";
    EXPECT_EQ(backend.stats().sources, 1);

    cockpit->SetActive(false);
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_EQ(backend.stats().sources, 0) << "an inactive source holds nothing in the backend";
    // Both calls arrive while the group is inactive. The count of exactly 1 after reactivation
    // also shows that this one-shot was dropped, not queued for later.
    engine->PlayOneShot(Clip(0.2f));
    engine->Play();
    EXPECT_EQ(backend.stats().oneShots, 0) << "one-shots of an inactive group are dropped";

    cockpit->SetActive(true);
    engine->PlayOneShot(Clip(0.2f), 0.7f);
    EXPECT_EQ(backend.stats().oneShots, 1);
    // The id is read after reactivation because the backend held no sources while the object was
    // inactive.
    const auto* held = backend.Find(engine->sourceId());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->oneShots[0].volumeScale, 0.7f);
    // Comparing addresses shows the backend follows the live transform and not a copied position.
    EXPECT_EQ(held->settings.transform, &cockpit->transform()) << "the source sounds where its object is";
}

TEST(SoundSourceTest, SettersReachTheBackendAndStartTimesHold) {
    NullSoundBackend backend;
    backend.mixer().AddGroup("Guns");
    Scene scene(With(backend));
    auto* gun = scene.Create("Gun")->Add<SoundSource>();
    gun->SetClip(Clip(1));
    gun->SetLoop(true);
    gun->SetVolume(0.4f);
    gun->SetPitch(1.5f);
    gun->SetGroup("Guns");
    gun->SetSpatialBlend(1);
    gun->SetDopplerLevel(0);
    gun->SetRollOff(RollOff::Linear);
    gun->SetDistances(0, 2000);
    // Looked up after the setters have run, so the fields show what reached the backend. Exact
    // float comparison works because the values pass through without arithmetic.
    const auto* s = backend.Find(gun->sourceId());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->settings.volume, 0.4f);
    EXPECT_EQ(s->settings.pitch, 1.5f);
    EXPECT_EQ(s->group, backend.mixer().GroupIndex("Guns"));
    EXPECT_EQ(s->settings.rollOff, RollOff::Linear);
    EXPECT_EQ(s->settings.maxDistance, 2000);
    EXPECT_EQ(s->settings.dopplerLevel, 0);

    gun->SetTime(0.6);  // stopped: where the next Play starts
    gun->Play();
    EXPECT_NEAR(gun->time(), 0.6, 1e-6);
    // The clock moves by elapsed time times pitch: 0.6 + 0.2 * 1.5 = 0.9. That stays under the
    // clip's one second, so looping does not wrap the result.
    backend.Update(0.2f);
    EXPECT_NEAR(gun->time(), 0.9, 1e-3) << "0.2 s at pitch 1.5";
    gun->SetTime(0.1);  // playing: moves it
    EXPECT_NEAR(gun->time(), 0.1, 1e-6);
    gun->Pause();
    EXPECT_FALSE(gun->isPlaying());
    gun->UnPause();
    EXPECT_TRUE(gun->isPlaying());
    gun->Stop();
    EXPECT_FALSE(gun->isPlaying());
}

// A default scene has no sound service, so calls to play must be harmless and time stays 0, while
// the volume still reads back from the component.
TEST(SoundSourceTest, WithoutABackendItKeepsItsFieldsAndIsSilent) {
    Scene scene;
    auto* src = scene.Create("Siren")->Add<SoundSource>();
    src->SetClip(Clip(1));
    src->SetVolume(0.5f);
    src->Play();
    src->PlayOneShot(Clip(1));
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0);
    EXPECT_EQ(src->volume(), 0.5f);
}

// With a minimum distance of 10, the gain is 10 / distance: 10 / 100 = 0.1 at first, then 10 / 20
// = 0.5 once the listener moves to 80. A listener volume of 0.2 brings that to 0.5 * 0.2 = 0.1. No
// Update runs in between, so GainOf must work from the current transforms.
TEST(SoundSourceTest, TheListenerHearsFromItsObject) {
    WaveFileSoundBackend backend(8000);
    Scene scene(With(backend));
    auto* src = scene.Create("Engine")->Add<SoundSource>();
    src->SetClip(Clip(1));
    src->SetSpatialBlend(1);
    src->SetDistances(10, 1000);
    src->gameObject().transform().SetPosition({0, 0, 100});
    GameObject* ears = scene.Create("Listener");
    ears->Add<SoundListener>();
    EXPECT_EQ(backend.listener(), &ears->transform());
    EXPECT_NEAR(backend.GainOf(src->sourceId()), 0.1f, 1e-6f);
    ears->transform().SetPosition({0, 0, 80});
    EXPECT_NEAR(backend.GainOf(src->sourceId()), 0.5f, 1e-6f);
    ears->Get<SoundListener>()->SetVolume(0.2f);
    EXPECT_NEAR(backend.GainOf(src->sourceId()), 0.1f, 1e-6f);
    // Deactivating the listener has to clear the backend's pointer, or it would go on hearing from
    // an inactive object.
    ears->SetActive(false);
    EXPECT_EQ(backend.listener(), nullptr);
}

TEST(SoundSourceTest, LoadsFromContentWithToneAndFileClips) {
    // The component types must be registered before Instantiate meets the name "SoundSource" in
    // the JSON.
    RegisterSoundComponents();
    test::TempDir dir;
    SoundClip pop = ToneGenerator::Tone(Waveform::Noise, 1000, 0.05f, 0.8f, 22050);
    std::filesystem::create_directories(dir.File("sounds"));
    ASSERT_TRUE(WriteWav(dir.File("sounds/pop.wav"), pop));
    // Clip names resolve against this root without their extension: "sounds/pop" finds
    // sounds/pop.wav.
    Assets assets(dir.path());
    NullSoundBackend backend;
    backend.mixer().AddGroup("External");
    Scene scene(With(backend, &assets));
    LogCapture log;
    Log::SetStderr(false);
    // The path only labels log messages here, since the JSON comes from the literal below.
    LoadContext ctx("content/aircraft/test.json", &assets);
    GameObject* o = assets.Instantiate(Json::parse(R"({"name": "Engine", "components": [
        {"type": "SoundSource", "clip": {"waveform": "Saw", "frequency": 90, "duration": 2},
         "loop": true, "playOnAwake": true, "spatialBlend": 1, "rollOff": "Linear",
         "minDistance": 0, "maxDistance": 2000, "group": "External"},
        {"type": "SoundSource", "clip": "sounds/pop"},
        {"type": "SoundSource", "clip": "sounds/missing", "rollOff": "Exponential"}]})"),
                                       scene, nullptr, ctx);
    // Restored before the first ASSERT that follows, because a failing ASSERT returns from the
    // test and would leave stderr logging off for later tests.
    Log::SetStderr(true);
    ASSERT_NE(o, nullptr);
    auto sources = o->GetAll<SoundSource>();
    ASSERT_EQ(sources.size(), 3u);

    EXPECT_TRUE(sources[0]->isPlaying());
    EXPECT_NEAR(sources[0]->clip()->length(), 2, 1e-4);
    EXPECT_EQ(sources[0]->rollOff(), RollOff::Linear);
    EXPECT_EQ(backend.Find(sources[0]->sourceId())->group, backend.mixer().GroupIndex("External"));

    ASSERT_TRUE(sources[1]->clip());
    EXPECT_EQ(sources[1]->clip()->sampleRate, 22050);
    EXPECT_EQ(sources[1]->clip()->frames(), pop.frames());
    EXPECT_EQ(sources[1]->clip()->name, "sounds/pop");

    // A clip that cannot be read leaves the component in place with a null clip. Loading also
    // carries on to the bad rollOff, so both problems are logged, each with its JSON path.
    EXPECT_FALSE(sources[2]->clip());
    EXPECT_TRUE(
        log.Contains("content/aircraft/test.json: /components/2/clip: sound \"sounds/missing\" could not be read"))
        << log.Dump();
    EXPECT_TRUE(
        log.Contains("/components/2/rollOff: unknown value \"Exponential\", expected one of Logarithmic, Linear"))
        << log.Dump();

    // Equal shared pointers mean one clip object serves both sources, while the copy starts
    // playing by itself.
    GameObject* copy = scene.Clone(*o);
    EXPECT_EQ(copy->GetAll<SoundSource>()[0]->clip(), sources[0]->clip()) << "clones share their clips";
    EXPECT_TRUE(copy->GetAll<SoundSource>()[0]->isPlaying());
}

TEST(WaveFileTest, ReadsWhatItWritesAndRefusesWhatItCannotRead) {
    test::TempDir dir;
    SoundClip stereo;
    stereo.sampleRate = 11025;
    stereo.channels = 2;
    // Samples are interleaved and the channels mirror each other. Frame 50 holds 0.5 and -0.5, so
    // index 2 * 50 is its first channel and the mono mix cancels to 0. The 1e-4 tolerance leaves
    // room for 16-bit rounding, about 3e-5 per step.
    for (int i = 0; i < 100; ++i) stereo.samples.insert(stereo.samples.end(), {i / 100.0f, -i / 100.0f});
    ASSERT_TRUE(WriteWav(dir.File("s.wav"), stereo));
    auto back = ReadWav(dir.File("s.wav"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->frames(), 100);
    EXPECT_NEAR(back->samples[2 * 50], 0.5f, 1e-4f);
    EXPECT_NEAR(back->Mono(50), 0, 1e-4f);

    LogCapture log;
    Log::SetStderr(false);
    dir.Write("text.wav", "this is not audio at all");
    EXPECT_FALSE(ReadWav(dir.File("text.wav")));
    EXPECT_FALSE(ReadWav(dir.File("absent.wav")));
    Log::SetStderr(true);
    EXPECT_TRUE(log.Contains("text.wav: not a WAV file")) << log.Dump();
    // One error for each failed read, the absent file included.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// A FIFO or a link to an endless device where a clip should be is refused at once; a
// FIFO or a link where the output should go is refused and left as it was.
TEST(WaveFileTest, OnlyRegularFilesAreReadOrReplaced) {
    test::TempDir dir;
    const std::string fifo = dir.File("fifo.wav"), zero = dir.File("zero.wav"), link = dir.File("link.wav");
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never ends,
    // so a reader that did not check the file type first could hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    const std::string victim = dir.Write("victim.wav", "precious");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    SoundClip clip;
    clip.sampleRate = 8000;
    clip.channels = 1;
    clip.samples.assign(80, 0.25f);

    LogCapture log;
    Log::SetStderr(false);
    EXPECT_FALSE(ReadWav(fifo));
    EXPECT_FALSE(ReadWav(zero));
    EXPECT_FALSE(WriteWav(fifo, clip));
    EXPECT_FALSE(WriteWav(link, clip));
    Log::SetStderr(true);
    EXPECT_EQ(log.Count(LogLevel::Error, fifo + ": cannot read the sound file: not a regular file (a FIFO)"), 1)
        << log.Dump();
    EXPECT_EQ(
        log.Count(LogLevel::Error, zero + ": cannot read the sound file: not a regular file (a character device)"), 1)
        << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, fifo + ": it is a FIFO"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, link + ": it is a symbolic link"), 1) << log.Dump();
    // The FIFO must not have been replaced, and the link's target must keep its text, which shows
    // the write did not follow the link.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(test::TempDir::Read(victim), "precious");
}

}  // namespace
}  // namespace propwash
