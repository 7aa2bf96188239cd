#include "platform/app/Device.h"

#include <time.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/settings/Settings.h"

namespace propwash {
namespace {

constexpr double secondsPerDay = 86400.0;

// Days since 1970-01-01 of a date on the proleptic Gregorian calendar, and back
// (the era-based algorithm: exact for every year a double can count days of).
long long DaysFromCivil(long long y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace

double DateTime::EpochSeconds() const {
    // Months outside 1..12 carry into the year, so any field may overflow.
    long long m0 = month - 1;
    long long y = year + (m0 >= 0 ? m0 / 12 : (m0 - 11) / 12);
    int m = static_cast<int>(m0 - (y - year) * 12) + 1;
    long long days = DaysFromCivil(y, m, 1) + (day - 1);
    return static_cast<double>(days) * secondsPerDay + hour * 3600.0 + minute * 60.0 + second;
}

DateTime DateTime::FromEpochSeconds(double seconds) {
    double days = std::floor(seconds / secondsPerDay);
    double rest = seconds - days * secondsPerDay;
    if (rest >= secondsPerDay) {  // a tiny negative time rounds up to a whole day
        days += 1;
        rest -= secondsPerDay;
    }
    if (rest < 0) rest = 0;
    DateTime t;
    CivilFromDays(static_cast<long long>(days), t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600.0);
    rest -= t.hour * 3600.0;
    t.minute = static_cast<int>(rest / 60.0);
    t.second = rest - t.minute * 60.0;
    return t;
}

DateTime DateTime::AddSeconds(double seconds) const { return FromEpochSeconds(EpochSeconds() + seconds); }

ClockReading SystemClock::Now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Read TZ again each time: the zone can change while the game runs.
    tzset();
    time_t whole = ts.tv_sec;
    tm local{};
    localtime_r(&whole, &local);
    ClockReading r;
    r.local.year = local.tm_year + 1900;
    r.local.month = local.tm_mon + 1;
    r.local.day = local.tm_mday;
    r.local.hour = local.tm_hour;
    r.local.minute = local.tm_min;
    r.local.second = local.tm_sec + ts.tv_nsec * 1e-9;
    r.utcOffsetHours = static_cast<double>(local.tm_gmtoff) / 3600.0;
    return r;
}

bool SettingsLocationService::ReadPosition(LocationFix& out, bool warn) const {
    if (!settings_) return false;
    bool hasLat = settings_->HasKey(latitudeKey), hasLon = settings_->HasKey(longitudeKey);
    if (!hasLat && !hasLon) return false;
    auto refuse = [&](const std::string& why) {
        if (warn) Log::Warning(Cat("location: ", why, "; the location service stays disabled"));
        return false;
    };
    if (hasLat != hasLon)
        return refuse(Cat("the settings give ", hasLat ? latitudeKey : longitudeKey, " without ",
                          hasLat ? longitudeKey : latitudeKey));
    for (const char* key : {latitudeKey, longitudeKey})
        if (settings_->TypeOf(key) != SettingType::Float) return refuse(Cat(key, " in the settings is not a float"));
    double latitude = settings_->GetFloat(latitudeKey);
    double longitude = settings_->GetFloat(longitudeKey);
    if (!(latitude >= -90 && latitude <= 90))
        return refuse(Cat(latitudeKey, " ", latitude, " is outside -90 to 90 degrees"));
    if (!(longitude >= -180 && longitude <= 180))
        return refuse(Cat(longitudeKey, " ", longitude, " is outside -180 to 180 degrees"));
    double altitude = 0;
    if (settings_->HasKey(altitudeKey)) {
        if (settings_->TypeOf(altitudeKey) == SettingType::Float)
            altitude = settings_->GetFloat(altitudeKey);
        else if (warn)
            Log::Warning(Cat("location: ", altitudeKey, " in the settings is not a float; 0 m is used"));
    }
    out.latitude = latitude;
    out.longitude = longitude;
    out.altitude = altitude;
    return true;
}

bool SettingsLocationService::enabledByUser() const {
    LocationFix unused;
    return ReadPosition(unused, true);
}

void SettingsLocationService::Start() {
    LocationFix fix;
    running_ = ReadPosition(fix, true);
    if (!running_) return;
    fix.timestamp = clock_.Now().UnixSeconds();
    fix_ = fix;
}

LocationStatus SettingsLocationService::status() const {
    if (running_) return LocationStatus::Running;
    LocationFix unused;
    return ReadPosition(unused, false) ? LocationStatus::Stopped : LocationStatus::Disabled;
}

std::string_view ToString(LocationStatus status) {
    switch (status) {
        case LocationStatus::Stopped:
            return "Stopped";
        case LocationStatus::Initializing:
            return "Initializing";
        case LocationStatus::Running:
            return "Running";
        case LocationStatus::Failed:
            return "Failed";
        case LocationStatus::Disabled:
            return "Disabled";
    }
    return "?";
}

}  // namespace propwash
