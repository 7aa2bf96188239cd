/*
 * Checks calendar arithmetic, clock readings and the position taken from the settings. A
 * ClockReading pairs local fields with an offset in hours, from which the UTC fields and the count
 * of seconds follow; the location service stamps its fix with that count. The system clock is
 * tested by changing TZ for the whole process, one zone at a time, and the location tests use a
 * fixed clock so that time stamps can be compared exactly.
 */
#include "platform/app/Device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/settings/Settings.h"

namespace propwash {
namespace {

TEST(DateTime, AddSecondsCrossesDaysMonthsAndYears) {
    struct Case {
        DateTime from;
        double seconds;
        DateTime to;
    };
    // Steps may be negative, fractional or start before 1970. For example, -2.5 * 3600 is -9000 s,
    // which takes 12:00 back to 9:30, and 366 days from 1 January 2020 reach 1 January 2021
    // because 2020 has a 29 February. The fractions 0.25, 0.5 and 0.75 are exact in binary, so
    // rounding does not blur that row.
    const Case cases[] = {
        {{2020, 3, 20, 12, 0, 0}, 0, {2020, 3, 20, 12, 0, 0}},
        {{2020, 3, 20, 23, 59, 30}, 45, {2020, 3, 21, 0, 0, 15}},
        {{2020, 2, 28, 12, 0, 0}, 86400, {2020, 2, 29, 12, 0, 0}},  // leap year
        {{2021, 2, 28, 12, 0, 0}, 86400, {2021, 3, 1, 12, 0, 0}},   // common year
        {{1900, 2, 28, 0, 0, 0}, 86400, {1900, 3, 1, 0, 0, 0}},     // century: not a leap year
        {{2000, 2, 28, 0, 0, 0}, 86400, {2000, 2, 29, 0, 0, 0}},    // every 400 years: leap
        {{2020, 12, 31, 23, 0, 0}, 3600, {2021, 1, 1, 0, 0, 0}},
        {{2021, 1, 1, 0, 0, 0}, -1, {2020, 12, 31, 23, 59, 59}},
        {{2020, 6, 21, 12, 0, 0}, -2.5 * 3600, {2020, 6, 21, 9, 30, 0}},
        {{1969, 12, 31, 23, 59, 59}, 1, {1970, 1, 1, 0, 0, 0}},
        {{2020, 1, 1, 0, 0, 0.25}, 0.5, {2020, 1, 1, 0, 0, 0.75}},
        {{2020, 1, 1, 0, 0, 0}, 366.0 * 86400, {2021, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DateTime got = c.from.AddSeconds(c.seconds);
        EXPECT_EQ(got, c.to) << c.from.year << "-" << c.from.month << "-" << c.from.day << " " << c.from.hour << ":"
                             << c.from.minute << " + " << c.seconds << " s gave " << got.year << "-" << got.month << "-"
                             << got.day << " " << got.hour << ":" << got.minute << ":" << got.second;
    }
}

TEST(DateTime, UnixTimeOfAReading) {
    // 2000-01-01 00:00 UTC is 946684800 s after the epoch.
    EXPECT_EQ((DateTime{2000, 1, 1, 0, 0, 0}).EpochSeconds(), 946684800.0);
    // UTC is the local time minus the offset: 01:00 at +1, 05:45 at +5.75 and 19:00 on 31 December
    // at -5 are all midnight UTC on 1 January 2000. The last one also has to carry into a new
    // year.
    ClockReading paris{{2000, 1, 1, 1, 0, 0}, 1.0};
    EXPECT_EQ(paris.UnixSeconds(), 946684800.0);
    EXPECT_EQ(paris.Universal(), (DateTime{2000, 1, 1, 0, 0, 0}));
    ClockReading kathmandu{{2000, 1, 1, 5, 45, 0}, 5.75};
    EXPECT_EQ(kathmandu.Universal(), (DateTime{2000, 1, 1, 0, 0, 0}));
    ClockReading newYork{{1999, 12, 31, 19, 0, 0}, -5.0};
    EXPECT_EQ(newYork.Universal(), (DateTime{2000, 1, 1, 0, 0, 0}));
    EXPECT_EQ(DateTime::FromEpochSeconds(0), (DateTime{1970, 1, 1, 0, 0, 0}));
    // A month past December carries into the year.
    EXPECT_EQ((DateTime{2019, 13, 1, 0, 0, 0}).EpochSeconds(), (DateTime{2020, 1, 1, 0, 0, 0}).EpochSeconds());
}

/// Sets TZ for one scope and puts back what was there.
class ScopedTimeZone {
public:
    // The old value is copied before setenv runs, because the pointer from getenv may no longer
    // hold it afterwards.
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        // The C library keeps its own copy of the zone; tzset makes it read TZ again.
        tzset();
    }
    // A variable that was not set is removed again instead of being set to empty text, since an
    // empty TZ is not the same as no TZ.
    ~ScopedTimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Holds no value when TZ was not set at the start.
    std::optional<std::string> old_;
};

TEST(SystemClock, ReadsTheZoneOffsetFromTheSystem) {
    struct Case {
        const char* tz;
        double offsetHours;
    };
    // POSIX zone strings count west as positive: EST5 is five hours behind UTC.
    const Case cases[] = {{"UTC0", 0}, {"EST5", -5}, {"IST-5:30", 5.5}, {"<+0545>-5:45", 5.75}, {"<-0330>3:30", -3.5}};
    for (const Case& c : cases) {
        // Lives for one round of the loop, so the former zone is back before the next case sets
        // its own.
        ScopedTimeZone zone(c.tz);
        SystemClock clock;
        // The system's time is read a moment after this and in whole seconds, which is why the two
        // may differ by up to 2 s below.
        ClockReading r = clock.Now();
        EXPECT_DOUBLE_EQ(r.utcOffsetHours, c.offsetHours) << c.tz;
        // The local fields and the offset agree with the system's own count of seconds.
        EXPECT_NEAR(r.UnixSeconds(), static_cast<double>(std::time(nullptr)), 2.0) << c.tz;
        EXPECT_GE(r.local.second, 0.0);
        // The limit is 61 and not 60 because the C library allows a second of 60 for a leap
        // second.
        EXPECT_LT(r.local.second, 61.0);
    }
}

TEST(FixedClock, StandsStillUntilMoved) {
    // 11:00 at +2 is 9:00 UTC. Nothing but Advance moves this clock: 90 s later it shows 11:01:30.
    FixedClock clock({2020, 5, 5, 11, 0, 0}, 2.0);
    EXPECT_EQ(clock.LocalNow(), (DateTime{2020, 5, 5, 11, 0, 0}));
    EXPECT_EQ(clock.Now().Universal(), (DateTime{2020, 5, 5, 9, 0, 0}));
    EXPECT_EQ(clock.UtcOffsetHours(), 2.0);
    clock.Advance(90);
    EXPECT_EQ(clock.LocalNow(), (DateTime{2020, 5, 5, 11, 1, 30}));
}

TEST(SettingsLocationService, PositionFromTheSettingsOrDisabled) {
    struct Case {
        const char* name;
        std::function<void(Settings&)> store;
        bool enabled;
        // Warnings for one look at the settings. The test causes two looks, enabledByUser and
        // Start, so it expects twice this number.
        int warnings;
        LocationFix fix;
    };
    // No keys at all means the user wants no position, so that is disabled without a warning. A
    // half-entered, out-of-range or wrongly typed position is disabled with one. The bounds
    // themselves are allowed: -90 and 180 pass, while 90.5 and -180.01 do not.
    const Case cases[] = {
        {"no keys", [](Settings&) {}, false, 0, {}},
        {"valid position",
         [](Settings& s) {
             s.SetFloat("LocationLatitude", 48.85f);
             s.SetFloat("LocationLongitude", 2.35f);
         },
         true,
         0,
         {48.85f, 2.35f, 0, 0}},
        {"with altitude",
         [](Settings& s) {
             s.SetFloat("LocationLatitude", -33.9f);
             s.SetFloat("LocationLongitude", 151.2f);
             s.SetFloat("LocationAltitude", 58);
         },
         true,
         0,
         {-33.9f, 151.2f, 58, 0}},
        {"the poles and the date line are in range",
         [](Settings& s) {
             s.SetFloat("LocationLatitude", -90);
             s.SetFloat("LocationLongitude", 180);
         },
         true,
         0,
         {-90, 180, 0, 0}},
        {"latitude past the pole",
         [](Settings& s) {
             s.SetFloat("LocationLatitude", 90.5f);
             s.SetFloat("LocationLongitude", 0);
         },
         false,
         1,
         {}},
        {"longitude past the date line",
         [](Settings& s) {
             s.SetFloat("LocationLatitude", 0);
             s.SetFloat("LocationLongitude", -180.01f);
         },
         false,
         1,
         {}},
        {"latitude alone", [](Settings& s) { s.SetFloat("LocationLatitude", 45); }, false, 1, {}},
        {"stored as an integer",
         [](Settings& s) {
             s.SetInt("LocationLatitude", 45);
             s.SetFloat("LocationLongitude", 0);
         },
         false,
         1,
         {}},
    };
    Log::SetStderr(false);
    FixedClock clock({2020, 3, 20, 13, 0, 0}, 1.0);
    // Read once for all cases, as the fixed clock stands still. The fix's time stamp is compared
    // with this value and not with the last number in each row.
    const double now = clock.Now().UnixSeconds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        c.store(settings);
        SettingsLocationService location(&settings, clock);
        // The status already reflects the settings before Start is called. The capture begins
        // after this line, so warnings logged up to here are not counted.
        EXPECT_EQ(location.status(), c.enabled ? LocationStatus::Stopped : LocationStatus::Disabled);
        LogCapture log;
        EXPECT_EQ(location.enabledByUser(), c.enabled);
        // For a disabled position Start must change nothing; for a valid one the fix is there as
        // soon as it returns.
        location.Start();
        EXPECT_EQ(log.Count(LogLevel::Warning), 2 * c.warnings) << "once for the check, once for Start\n" << log.Dump();
        if (!c.enabled) {
            EXPECT_EQ(location.status(), LocationStatus::Disabled);
            continue;
        }
        ASSERT_EQ(location.status(), LocationStatus::Running);
        LocationFix fix = location.lastFix();
        EXPECT_EQ(fix.latitude, c.fix.latitude);
        EXPECT_EQ(fix.longitude, c.fix.longitude);
        EXPECT_EQ(fix.altitude, c.fix.altitude);
        EXPECT_EQ(fix.timestamp, now);
        location.Stop();
        EXPECT_EQ(location.status(), LocationStatus::Stopped);
    }
    Log::SetStderr(true);
}

TEST(SettingsLocationService, PicksUpAPositionEnteredLater) {
    Settings settings;
    FixedClock clock;
    SettingsLocationService location(&settings, clock);
    // The first Start finds no keys. The second must read the settings again, so a position
    // entered in the meantime works without building a new service.
    location.Start();
    EXPECT_EQ(location.status(), LocationStatus::Disabled);
    settings.SetFloat("LocationLatitude", 10);
    settings.SetFloat("LocationLongitude", 20);
    location.Start();
    EXPECT_EQ(location.status(), LocationStatus::Running);
    EXPECT_EQ(location.lastFix().longitude, 20);

    // Null settings are allowed and count as no position, even after Start.
    SettingsLocationService none(nullptr, clock);
    none.Start();
    EXPECT_FALSE(none.enabledByUser());
    EXPECT_EQ(none.status(), LocationStatus::Disabled);
}

}  // namespace
}  // namespace propwash
