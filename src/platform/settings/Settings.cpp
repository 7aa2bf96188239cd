#include "platform/settings/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/app/FileRead.h"
#include "platform/app/FileWrite.h"
#include "platform/core/JsonRead.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace propwash {
namespace {

constexpr int formatVersion = 1;

std::string ErrnoText(int err) { return std::strerror(err); }

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        static constexpr uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

/// The JSON number a float is written as. The shortest decimal that reads back as the
/// same float is preferred, for a readable file; when reading it through a double
/// would round differently, the float's exact value (as a double) is written instead.
double JsonNumberFor(float f) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec == std::errc()) {
        double d = 0;
        auto [pend, pec] = std::from_chars(buf, end, d);
        float back = static_cast<float>(d);
        if (pec == std::errc() && pend == end && std::memcmp(&back, &f, sizeof f) == 0) return d;
    }
    return static_cast<double>(f);
}

/// The file's text: the version, then the integers, floats and texts, each sorted by key,
/// one a line so that a person can read and edit it.
std::string Serialize(const Settings::Values& values) {
    std::string out = Cat("{\n  \"version\": ", formatVersion);
    const char* sections[] = {"ints", "floats", "strings"};
    for (std::size_t type = 0; type < 3; ++type) {
        out += Cat(",\n  \"", sections[type], "\": {");
        bool first = true;
        for (const auto& [key, value] : values) {
            if (value.index() != type) continue;
            out += first ? "\n    " : ",\n    ";
            first = false;
            out += Json(key).dump() + ": ";
            if (auto* i = std::get_if<int>(&value))
                out += Json(*i).dump();
            else if (auto* f = std::get_if<float>(&value))
                out += Json(JsonNumberFor(*f)).dump();
            else
                out += Json(std::get<std::string>(value)).dump();
        }
        out += first ? "}" : "\n  }";
    }
    return out + "\n}\n";
}

/// Reads `text` as a settings file into `out`; false with the reason in `why` when it
/// is not one. Any fault of shape refuses the whole file, so a damaged file is set
/// aside whole rather than loaded in part and then overwritten.
bool Parse(const std::string& text, Settings::Values& out, std::string& why) {
    // No comments: the program writes this file, and a person editing it keeps to JSON.
    JsonParseResult parsed = ParseJson(text, /*comments=*/false);
    if (!parsed.json) {
        why = Cat("not valid JSON (", parsed.error, ")");
        return false;
    }
    const Json& root = *parsed.json;
    if (!root.is_object()) {
        why = "the top level is not an object";
        return false;
    }
    auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || version->get<long long>() != formatVersion) {
        why = Cat("/version: expected ", formatVersion);
        return false;
    }
    Settings::Values values;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& section = it.key();
        if (section == "version") continue;
        if (section != "ints" && section != "floats" && section != "strings") {
            why = Cat("/", section, ": unknown member");
            return false;
        }
        if (!it->is_object()) {
            why = Cat("/", section, ": expected an object");
            return false;
        }
        for (auto e = it->begin(); e != it->end(); ++e) {
            const std::string& key = e.key();
            std::string where = Cat("/", section, "/", key);
            Settings::Value value;
            if (section == "ints") {
                if (!e->is_number_integer()) {
                    why = where + ": expected an integer";
                    return false;
                }
                bool fits = e->is_number_unsigned() ? e->get<unsigned long long>() <= unsigned(INT_MAX)
                                                    : e->get<long long>() >= INT_MIN && e->get<long long>() <= INT_MAX;
                if (!fits) {
                    why = where + ": integer out of range";
                    return false;
                }
                value = static_cast<int>(e->get<long long>());
            } else if (section == "floats") {
                if (!e->is_number()) {
                    why = where + ": expected a number";
                    return false;
                }
                // Up to half a step past the largest float still rounds to it (that is how
                // the largest float itself is written); beyond is out of range.
                static const double floatLimit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
                double d = e->get<double>();
                if (!std::isfinite(d) || std::fabs(d) >= floatLimit) {
                    why = where + ": number out of the range of a float";
                    return false;
                }
                value = static_cast<float>(d);
            } else {
                if (!e->is_string()) {
                    why = where + ": expected a string";
                    return false;
                }
                value = e->get<std::string>();
            }
            if (key.empty() || !values.emplace(key, std::move(value)).second) {
                why = where + (key.empty() ? ": empty key" : ": the key appears in two sections");
                return false;
            }
        }
    }
    out = std::move(values);
    return true;
}

enum class FileState { Missing, Valid, Corrupt, Unreadable };

struct ReadResult {
    FileState state = FileState::Missing;
    std::string bytes;
    std::string why;  ///< the fault of a corrupt or unreadable file
};

/// Reads a settings file whole. Only a regular file within the size limit is read: a
/// FIFO, a device or a folder in its place is unreadable (and is never replaced by a
/// save), and one too large to be settings is corrupt (set aside, so nothing is lost).
ReadResult ReadFileBytes(const std::string& path) {
    ReadResult r;
    FileReadResult read = ReadRegularFile(path, FileLimits::settings);
    switch (read.error) {
        case FileReadError::None:
            r.state = FileState::Valid;
            r.bytes = std::move(*read.bytes);
            return r;
        case FileReadError::Missing:
            r.state = FileState::Missing;
            break;
        case FileReadError::TooLarge:
            r.state = FileState::Corrupt;
            break;
        case FileReadError::NotRegular:
        case FileReadError::Unreadable:
            r.state = FileState::Unreadable;
            break;
    }
    r.why = read.why;
    return r;
}

/// Reads and checks a settings file; `values` is filled only when it is valid.
ReadResult ReadSettingsFile(const std::string& path, Settings::Values& values) {
    ReadResult r = ReadFileBytes(path);
    if (r.state == FileState::Valid && !Parse(r.bytes, values, r.why)) r.state = FileState::Corrupt;
    return r;
}

/// Renames `from` to `to` only if `to` does not exist. 0, or the errno of the failure.
int RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
    // File systems without an atomic no-replace rename: check first.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string LocalStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

/// Renames a corrupt file to path.corrupt-<local time>[-n], never over an existing file.
/// The new name, or empty (error logged) when it could not be moved.
std::string SetAside(const std::string& path) {
    std::string base = path + ".corrupt-" + LocalStamp();
    for (int n = 1; n < 1000; ++n) {
        std::string candidate = n == 1 ? base : Cat(base, "-", n);
        int err = RenameNoReplace(path, candidate);
        if (err == 0) {
            SyncFolder(path);
            return candidate;
        }
        if (err != EEXIST) {
            Log::Error(
                Cat("settings: cannot set the corrupt file ", path, " aside as ", candidate, ": ", ErrnoText(err)));
            return {};
        }
    }
    Log::Error(Cat("settings: cannot set the corrupt file ", path, " aside: too many earlier copies"));
    return {};
}

void RemoveStale(const std::string& path) {
    for (const std::string& temp : RemoveStaleTempFiles(path))
        Log::Info(Cat("settings: removed ", temp, ", left by an unfinished save"));
}

}  // namespace

Settings::Settings() = default;

Settings::Settings(std::string file) : file_(std::move(file)) {
    if (file_.empty()) Log::Error("settings: no file given; the settings are kept in memory only");
    Load();
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    auto* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

void Settings::SetInt(std::string_view key, int value) { Put(key, value); }

void Settings::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Error(Cat("settings: refused the non-finite value ", value, " for \"", key, "\""));
        return;
    }
    Put(key, value);
}

void Settings::SetString(std::string_view key, std::string_view value) {
    if (!IsValidUtf8(value)) {
        Log::Error(Cat("settings: refused a text that is not UTF-8 for \"", key, "\""));
        return;
    }
    Put(key, std::string(value));
}

void Settings::Put(std::string_view key, Value value) {
    if (key.empty() || !IsValidUtf8(key)) {
        Log::Error(key.empty() ? std::string("settings: refused an empty key")
                               : std::string("settings: refused a key that is not UTF-8"));
        return;
    }
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
        changed_ = true;
        return;
    }
    // Same type and same bits: nothing changed (controls store their value every frame).
    bool same = it->second.index() == value.index();
    if (same) {
        if (auto* f = std::get_if<float>(&value)) {
            float old = std::get<float>(it->second);
            same = std::memcmp(&old, f, sizeof old) == 0;
        } else {
            same = it->second == value;
        }
    }
    if (same) return;
    it->second = std::move(value);
    changed_ = true;
}

bool Settings::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<SettingType> Settings::TypeOf(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return static_cast<SettingType>(it->second.index());
}

void Settings::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    changed_ = true;
}

void Settings::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    changed_ = true;
}

std::vector<std::string> Settings::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

bool Settings::SaveIfChanged() { return changed_ ? Save() : true; }

bool Settings::Save() {
    if (inMemory()) {
        changed_ = false;
        return true;
    }
    const std::string text = Serialize(values_);
    auto fail = [&](const std::string& why) {
        Log::Error(Cat("settings: cannot save ", file_, ": ", why, "; the values stay in memory"));
        return false;
    };
    auto stage = [&](SaveStage s) {
        if (saveHook_) saveHook_(s);
    };

    // The file about to be replaced becomes the backup if it is good; a bad one is set
    // aside rather than overwritten, and one that cannot be read is not replaced at all.
    Values previous;
    ReadResult current = ReadSettingsFile(file_, previous);
    std::string error;
    switch (current.state) {
        case FileState::Valid:
            if (current.bytes == text) {
                changed_ = false;
                return true;
            }
            if (!WriteFileAtomically(backupFile(), current.bytes, error, WriteOptions{}))
                return fail(Cat("the backup could not be written: ", error));
            stage(SaveStage::BackupWritten);
            break;
        case FileState::Corrupt: {
            std::string aside = SetAside(file_);
            if (aside.empty()) return fail("the corrupt file in its place could not be set aside");
            Log::Warning(Cat("settings: ", file_, " was corrupt (", current.why, "); set aside as ", aside));
            break;
        }
        case FileState::Unreadable:
            return fail(Cat("the existing file cannot be read (", current.why, ") and is left in place"));
        case FileState::Missing:
            break;
    }

    WriteOptions options;
    options.beforeRename = [&] { stage(SaveStage::TempWritten); };
    if (!WriteFileAtomically(file_, text, error, options)) return fail(error);
    stage(SaveStage::Replaced);
    changed_ = false;
    return true;
}

SettingsLoad Settings::Load() {
    SettingsLoad result;
    if (inMemory()) {
        lastLoad_ = result;
        return result;
    }
    RemoveStale(file_);
    RemoveStale(backupFile());

    Values values;
    bool troubled = false;  // the file was corrupt or unreadable: say what applies instead
    ReadResult main = ReadSettingsFile(file_, values);
    if (main.state == FileState::Valid) {
        result.source = SettingsLoad::Source::File;
    } else {
        if (main.state == FileState::Corrupt) {
            troubled = true;
            std::string aside = SetAside(file_);
            if (!aside.empty()) {
                result.setAside.push_back(aside);
                Log::Warning(Cat("settings: ", file_, " is corrupt (", main.why, "); set aside as ", aside));
            } else {
                Log::Warning(Cat("settings: ", file_, " is corrupt (", main.why, ")"));
            }
        } else if (main.state == FileState::Unreadable) {
            troubled = true;
            Log::Error(Cat("settings: cannot read ", file_, ": ", main.why));
        }
        const std::string backup = backupFile();
        ReadResult bak = ReadSettingsFile(backup, values);
        if (bak.state == FileState::Valid) {
            result.source = SettingsLoad::Source::Backup;
            Log::Warning(Cat("settings: loaded the last good backup ", backup, " in place of ", file_));
        } else if (bak.state == FileState::Corrupt) {
            std::string aside = SetAside(backup);
            if (!aside.empty()) result.setAside.push_back(aside);
            Log::Warning(Cat("settings: the backup ", backup, " is corrupt too (", bak.why, ")",
                             aside.empty() ? std::string() : Cat("; set aside as ", aside)));
            troubled = true;
        } else if (bak.state == FileState::Unreadable) {
            Log::Error(Cat("settings: cannot read the backup ", backup, ": ", bak.why));
            troubled = true;
        }
        if (result.source == SettingsLoad::Source::None) {
            values.clear();
            if (troubled) Log::Warning(Cat("settings: no good file for ", file_, "; the defaults apply"));
        }
    }
    values_ = std::move(values);
    // Values from the backup are written back to the settings file at the next save.
    changed_ = result.source == SettingsLoad::Source::Backup;
    lastLoad_ = result;
    return result;
}

}  // namespace propwash
