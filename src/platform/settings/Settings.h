#pragma once
// Settings: the game's key-value store of integers, floats and texts (mission keys,
// options, unit choices), kept in the user's data folder as settings.json, or only
// in memory (the headless runner, so the user's own settings are never touched).
//
// Setting a value changes memory only; Save() writes the file. Saving is atomic: the
// new text goes to a new temporary file beside it (settings.json.tmp-<random>), is
// synced, and is renamed over the file, after the previous good file has been copied to
// settings.json.bak the same way. Only a regular file is read or replaced: a FIFO or a
// device in its place leaves the defaults in force and is never written over. A process
// killed at any point leaves a whole file behind. A corrupt file is never deleted: it
// is renamed settings.json.corrupt-<time> and the backup, or the defaults, apply.
//
// Save() blocks on the disk: call it between scenes or on quitting, not every frame.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace propwash {

enum class SettingType { Int, Float, String };

/// What a load found.
struct SettingsLoad {
    enum class Source {
        None,    ///< no usable file: the defaults apply
        File,    ///< the settings file itself
        Backup,  ///< the file was missing or corrupt; its backup was valid
    };
    Source source = Source::None;
    std::vector<std::string> setAside;  ///< corrupt files renamed by this load, new names
};

class Settings {
public:
    /// Points in a save where a crash-safety test may stop the process.
    enum class SaveStage {
        BackupWritten,  ///< the previous file is copied to the backup
        TempWritten,    ///< the new text is synced to the temporary file, not yet renamed
        Replaced,       ///< the temporary file has been renamed over the settings file
    };
    using SaveHook = std::function<void(SaveStage)>;

    static constexpr const char* fileName = "settings.json";

    /// A store held in memory only: Save() writes nothing and reports success.
    Settings();
    /// A store kept in `file` (normally dataFolder + "/settings.json"), loaded at once.
    explicit Settings(std::string file);
    // One store per file: a copy would write the same file behind the original's back.
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    Settings(Settings&&) = default;
    Settings& operator=(Settings&&) = default;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    /// A key holds one type at a time; setting another type replaces it.
    void SetInt(std::string_view key, int value);
    /// Non-finite values are refused with an error; the stored value stays.
    void SetFloat(std::string_view key, float value);
    /// Texts must be valid UTF-8 (keys too); anything else is refused with an error.
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    std::optional<SettingType> TypeOf(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    /// Every key, sorted.
    std::vector<std::string> Keys() const;

    /// Writes every value to the file. False, with an error logged, when it cannot be
    /// written; the values in memory are kept either way.
    bool Save();
    /// Save() when a value changed since the last load or save; true when nothing did.
    bool SaveIfChanged();
    /// Re-reads the file, replacing every value in memory. Stale temporary files are
    /// removed, corrupt ones set aside. Does nothing for a store in memory.
    SettingsLoad Load();

    bool inMemory() const { return file_.empty(); }
    /// The settings file; empty for a store in memory.
    const std::string& file() const { return file_; }
    std::string backupFile() const { return file_ + ".bak"; }
    /// A value changed since the last load or successful save.
    bool changed() const { return changed_; }
    const SettingsLoad& lastLoad() const { return lastLoad_; }

    /// Called at each stage of Save(); for tests that stop the process mid-save.
    void SetSaveHook(SaveHook hook) { saveHook_ = std::move(hook); }

    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

private:
    void Put(std::string_view key, Value value);

    std::string file_;  ///< empty: in memory only
    Values values_;
    bool changed_ = false;
    SettingsLoad lastLoad_;
    SaveHook saveHook_;
};

}  // namespace propwash
