#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace propwash {
namespace {

class Igniter final : public Component {
    PROPWASH_COMPONENT(Igniter)
public:
    std::vector<double> marks;  ///< game time at each stage
    Sequence Ignite(double wait) {
        marks.push_back(scene().time().time);
        co_await Wait(wait);
        marks.push_back(scene().time().time);
        co_await Wait(wait);
        marks.push_back(scene().time().time);
    }
    Sequence Broken() {
        co_await NextFrame();
        std::vector<int> v;
        (void)At(v, 3);
        marks.push_back(-1);  // never reached
    }
};

struct SchedulerTest : ::testing::Test {
    Scene scene;
    Igniter* ig = scene.Create("Engine")->Add<Igniter>();
};

TEST_F(SchedulerTest, WaitsFollowTheTimeScale) {
    struct Case {
        float scale;
    } cases[] = {{1.0f}, {0.5f}, {0.1f}};
    for (auto c : cases) {
        Scene s;
        auto* e = s.Create("E")->Add<Igniter>();
        s.time().SetTimeScale(c.scale);
        double realStart = s.time().unscaledTime;
        e->StartSequence(e->Ignite(1.0));
        ASSERT_EQ(e->marks.size(), 1u) << "runs at once up to its first wait";
        while (e->marks.size() < 3 && s.time().unscaledTime < 100) s.Frame(0.01f);
        ASSERT_EQ(e->marks.size(), 3u);
        EXPECT_NEAR(e->marks[1] - e->marks[0], 1.0, 0.011) << "game time per wait, scale " << c.scale;
        EXPECT_NEAR(s.time().unscaledTime - realStart, 2.0 / c.scale, 0.03 / c.scale) << "real time stretches";
    }
}

TEST_F(SchedulerTest, PauseHoldsSequencesAndTimers) {
    int fired = 0;
    ig->Every(0.5, [&] { fired++; });
    ig->StartSequence(ig->Ignite(0.5));
    scene.time().SetTimeScale(0);
    for (int i = 0; i < 100; ++i) scene.Frame(0.02f);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(ig->marks.size(), 1u);
    scene.time().SetTimeScale(1);
    scene.RunFor(1.0);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(ig->marks.size(), 3u);
}

TEST_F(SchedulerTest, RepeatingTimerKeepsItsPhase) {
    std::vector<double> at;
    ig->Every(
        2.0, [&] { at.push_back(scene.time().time); }, 0.5);
    for (int i = 0; i < 700; ++i) scene.Frame(0.0173f);  // frames that do not divide the interval
    ASSERT_GE(at.size(), 5u);
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 0.5 + 2.0 * double(i), 0.0174) << i;
}

TEST_F(SchedulerTest, CancelledWithTheirOwner) {
    int fired = 0;
    ig->Every(0.1, [&] { fired++; });
    ig->StartSequence(ig->Ignite(0.2));
    scene.Destroy(&ig->gameObject());
    scene.Frame(0.02f);
    EXPECT_EQ(scene.scheduler().timerCount(), 0u);
    EXPECT_EQ(scene.scheduler().sequenceCount(), 0u);
    scene.RunFor(1.0);
    EXPECT_EQ(fired, 0);
}

TEST_F(SchedulerTest, HeldWhileTheOwnerIsDisabled) {
    ig->StartSequence(ig->Ignite(0.5));
    ig->SetEnabled(false);
    scene.RunFor(2.0);
    EXPECT_EQ(ig->marks.size(), 1u);
    ig->SetEnabled(true);
    scene.RunFor(1.1);
    EXPECT_EQ(ig->marks.size(), 3u);
}

TEST_F(SchedulerTest, AFaultEndsOnlyThatSequence) {
    LogCapture log;
    Log::SetStderr(false);
    ig->StartSequence(ig->Broken());
    ig->StartSequence(ig->Ignite(0.1));
    scene.RunFor(0.5);
    Log::SetStderr(true);
    EXPECT_EQ(log.Count(LogLevel::Error, "Engine: Igniter.sequence abandoned: index 3 out of range"), 1) << log.Dump();
    EXPECT_EQ(ig->marks.size(), 3u);
    EXPECT_EQ(scene.scheduler().sequenceCount(), 0u);
}

}  // namespace
}  // namespace propwash
