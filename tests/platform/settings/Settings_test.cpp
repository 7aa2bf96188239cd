/*
 * Drives the settings store through real files in temporary folders and checks what a second store
 * reads back, rather than what the first one remembers. Loading happens in the constructor, so a
 * test first puts a file in place, then opens a store on it and looks at lastLoad(), the values
 * and the captured log. A save passes through three stages (backup, temporary file, rename), and a
 * hook called at those stages lets a test count them or end the process there. Tests that may
 * hang, die or give up privileges run their body in a forked child, which can report back only
 * through its exit code.
 */
#include "platform/settings/Settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Comparing bit patterns tells -0.0f from 0.0f, which == calls equal, and lets a NaN match itself,
// which == does not.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

/// Runs `body` in a child process and returns its exit code (or 128 + signal).
int InChild(const std::function<int()>& body) {
    // The child gets a copy of the test's memory, so `body` can use captured variables, but what
    // it changes there is lost to the parent. Files it writes do remain.
    pid_t pid = fork();
    if (pid == 0) {
        Log::SetStderr(false);
        // 99 stays in place when `body` throws, so an exception shows up as a failed code and does
        // not unwind into the child's copy of the test runner.
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        // _exit skips destructors, exit handlers and stdio flushing. With a plain return or
        // exit(), the child could print the parent's buffered output a second time or run cleanup
        // that belongs to the parent.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Just the low eight bits of an exit code survive, so a body must return 0 to 255 and keep
    // clear of 99 and of 128 plus a signal number.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Looks at the top level of the folder alone. The names are sorted because a directory iterator
// gives them in no fixed order.
std::vector<std::string> SetAsideFiles(const TempDir& dir) {
    std::vector<std::string> found;
    for (auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) found.push_back(e.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

/// The temporary files a save left in `dir`.
std::vector<std::string> TempFiles(const TempDir& dir) {
    // Left unsorted: the one caller that reads a name from the list does so where a single file is
    // expected.
    std::vector<std::string> found;
    for (auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
    return found;
}

// gtest builds a new fixture for each test, so no test sees another's files. Logging to stderr is
// off while a test runs, since many of them provoke warnings and errors on purpose; LogCapture is
// how they read the log.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { Log::SetStderr(false); }
    void TearDown() override { Log::SetStderr(true); }

    std::string file() const { return dir.File(Settings::fileName); }
    /// A store on disk holding War = 0 and Name = "old", the values a crash must not lose.
    void SaveOldValues() {
        // Opening the store loads what is already there. In the crash test's loop that is War = 5
        // from the round before, so both values are set back explicitly instead of relying on an
        // empty folder.
        Settings s(file());
        s.SetInt("War", 0);
        s.SetString("Name", "old");
        ASSERT_TRUE(s.Save());
    }

    TempDir dir;
};

TEST_F(SettingsFile, EveryTypeRoundTripsWithItsExactBits) {
    // The position in the list becomes the key, so f13 below is 12000. 0.1f and 1/3 have no exact
    // binary form, 1e-38f lies below FLT_MIN and is a denormal, 16777217 is 2^24 + 1 and already
    // rounds to 16777216 in the literal, and nextafter differs from 1 in the last bit alone.
    const std::vector<float> floats = {0.1f,
                                       -0.0f,
                                       0.0f,
                                       1.0f / 3.0f,
                                       3.14159265f,
                                       std::numeric_limits<float>::denorm_min(),
                                       -std::numeric_limits<float>::denorm_min() * 77,
                                       FLT_MIN,
                                       FLT_MAX,
                                       -FLT_MAX,
                                       16777217.0f,
                                       std::nextafter(1.0f, 2.0f),
                                       1e-38f,
                                       12000.0f};
    const std::vector<int> ints = {0, 1, -1, INT_MAX, INT_MIN, 100};
    // The length 10 is given because a string built from the bare literal would end at the NUL
    // after three characters.
    const std::vector<std::string> texts = {"", "plain", "quote \" back\\slash\nnew line\ttab",
                                            std::string("nul\0inside", 10), "Ünïcödé ✈ 飛行機"};
    {
        Settings s(file());
        for (std::size_t i = 0; i < floats.size(); ++i) s.SetFloat("f" + std::to_string(i), floats[i]);
        for (std::size_t i = 0; i < ints.size(); ++i) s.SetInt("i" + std::to_string(i), ints[i]);
        for (std::size_t i = 0; i < texts.size(); ++i) s.SetString("s" + std::to_string(i), texts[i]);
        s.SetInt("Squadron0Team", 1);
        ASSERT_TRUE(s.Save());
    }
    LogCapture log;
    Settings back(file());
    // Without this check, values served from a backup could pass for a good round trip of the main
    // file.
    EXPECT_EQ(back.lastLoad().source, SettingsLoad::Source::File) << log.Dump();
    for (std::size_t i = 0; i < floats.size(); ++i) {
        std::string key = "f" + std::to_string(i);
        EXPECT_EQ(back.TypeOf(key), SettingType::Float) << key;
        // The default 42 is in neither number list, as "?" is not among the texts, so a missing
        // key fails here instead of passing by chance.
        EXPECT_EQ(Bits(back.GetFloat(key, 42)), Bits(floats[i])) << key << " was " << floats[i];
    }
    for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(back.GetInt("i" + std::to_string(i), 42), ints[i]);
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(back.GetString("s" + std::to_string(i), "?"), texts[i]);
    EXPECT_EQ(back.GetInt("Squadron0Team"), 1);
    // A float with an integral value stays a float: it is not read back as an integer.
    EXPECT_EQ(back.TypeOf("f13"), SettingType::Float);
}

TEST_F(SettingsFile, ArbitraryFloatBitPatternsRoundTrip) {
    // Sweep finite bit patterns of every exponent, denormals included: the written
    // decimal must read back as the very same float.
    std::vector<float> values;
    // A fixed start gives the same sequence in every run, so a failure can be repeated. The
    // unsigned multiply and add wrap modulo 2^32, which is well defined.
    uint32_t x = 12345;
    while (values.size() < 4000) {
        x = x * 1664525u + 1013904223u;
        float f = std::bit_cast<float>(x);
        // Infinities and NaNs, the patterns whose exponent bits are all ones, are left out because
        // SetFloat refuses them.
        if (std::isfinite(f)) values.push_back(f);
    }
    {
        Settings s(file());
        for (std::size_t i = 0; i < values.size(); ++i) s.SetFloat("k" + std::to_string(i), values[i]);
        ASSERT_TRUE(s.Save());
    }
    Settings back(file());
    // Mismatches are counted so that a broken number format gives one failure instead of
    // thousands. The NAN default cannot equal the bits of a finite value, so a missing key counts
    // as wrong too.
    int wrong = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (Bits(back.GetFloat("k" + std::to_string(i), NAN)) != Bits(values[i])) wrong++;
    EXPECT_EQ(wrong, 0);
}

// A getter of the wrong type converts nothing: War = 1 read as a float gives the caller's 7.5, not
// 1.0. The correctly typed reads that follow show that the mismatched ones left the stored values
// alone.
TEST(Settings, ReadingAsAnotherTypeGivesTheDefaultAndKeepsTheValue) {
    Settings s;
    s.SetInt("War", 1);
    s.SetFloat("PilotSensitivity", 1.5f);
    s.SetString("Aircraft", "fighter");
    EXPECT_EQ(s.GetFloat("War", 7.5f), 7.5f);
    EXPECT_EQ(s.GetString("War", "none"), "none");
    EXPECT_EQ(s.GetInt("PilotSensitivity", 3), 3);
    EXPECT_EQ(s.GetInt("Aircraft", 4), 4);
    EXPECT_EQ(s.GetFloat("Missing", 0.75f), 0.75f);
    EXPECT_EQ(s.GetInt("War"), 1);
    EXPECT_EQ(s.GetFloat("PilotSensitivity"), 1.5f);
    EXPECT_EQ(s.GetString("Aircraft"), "fighter");

    // Setting another type replaces the key's type.
    s.SetFloat("War", 2.0f);
    EXPECT_EQ(s.TypeOf("War"), SettingType::Float);
    // Even 2.0, which an int could hold exactly, is not converted, so the caller gets its default
    // of -1.
    EXPECT_EQ(s.GetInt("War", -1), -1);
    s.DeleteKey("War");
    EXPECT_FALSE(s.HasKey("War"));
    // The order is by name, not by insertion: PilotSensitivity was set before Aircraft.
    EXPECT_EQ(s.Keys(), (std::vector<std::string>{"Aircraft", "PilotSensitivity"}));
    s.DeleteAll();
    EXPECT_TRUE(s.Keys().empty());
}

TEST(Settings, RefusesNonFiniteFloatsBadTextAndEmptyKeys) {
    Log::SetStderr(false);
    Settings s;
    // Good values go in before the log capture starts, so the bad calls below have something to
    // damage and their errors can be counted exactly.
    s.SetFloat("MaxViewRange", 12000.0f);
    s.SetString("Name", "ok");
    LogCapture log;
    s.SetFloat("MaxViewRange", NAN);
    s.SetFloat("MaxViewRange", INFINITY);
    s.SetFloat("MaxViewRange", -INFINITY);
    s.SetString("Name", "\xC3\x28");      // broken two-byte sequence
    s.SetString("Name", "\xED\xA0\x80");  // a surrogate
    s.SetString("Name", "\xC0\xAF");      // overlong
    s.SetString("Name", "\xE2\x9C");      // cut short
    // Keys are held to the same UTF-8 rule as texts, and must not be empty either.
    s.SetInt("", 3);
    s.SetInt("\xFF", 3);
    // Three floats, four texts and two keys: one error for each refused call.
    EXPECT_EQ(log.Count(LogLevel::Error), 9) << log.Dump();
    EXPECT_EQ(s.GetFloat("MaxViewRange"), 12000.0f);
    EXPECT_EQ(s.GetString("Name"), "ok");
    EXPECT_EQ(s.Keys().size(), 2u);
    // This test has no fixture to turn stderr logging back on, so it does so itself.
    Log::SetStderr(true);
}

// A store fresh from disk starts unchanged, and setting a value it already holds keeps it so. That
// lets callers store a value each frame and call SaveIfChanged without touching the disk.
TEST_F(SettingsFile, OnlyRealChangesNeedASave) {
    SaveOldValues();
    Settings s(file());
    int stages = 0;
    // The hook runs only when a save does its work, so a count of zero shows that SaveIfChanged
    // wrote nothing, which its return value of true cannot tell.
    s.SetSaveHook([&](Settings::SaveStage) { stages++; });
    EXPECT_FALSE(s.changed());
    // Controls store their value every frame: the same value is no change.
    s.SetInt("War", 0);
    s.SetString("Name", "old");
    EXPECT_FALSE(s.changed());
    EXPECT_TRUE(s.SaveIfChanged());
    EXPECT_EQ(stages, 0);
    s.SetFloat("Zero", 0.0f);
    ASSERT_TRUE(s.Save());
    s.SetFloat("Zero", -0.0f);  // other bits: a change
    EXPECT_TRUE(s.changed());
    EXPECT_TRUE(s.SaveIfChanged());
    EXPECT_FALSE(s.changed());
    // Two saves really ran, the explicit one and the one for -0.0f, with three stages each. The
    // first SaveIfChanged added none.
    EXPECT_EQ(stages, 6);
}

// With no path, Save has nothing to write yet still reports success, and Load reports Source::None
// without clearing the values. Callers can therefore treat such a store like one on disk.
TEST(Settings, InMemoryStoreWritesNothing) {
    TempDir dir;
    Settings s;
    EXPECT_TRUE(s.inMemory());
    s.SetInt("Hour", 12);
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(s.Load().source, SettingsLoad::Source::None);
    EXPECT_EQ(s.GetInt("Hour"), 12) << "loading an in-memory store keeps its values";
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A save stopped at each stage leaves a whole file: the old one until the rename, the
// new one after it. A temporary file left behind is never read as the settings.
TEST_F(SettingsFile, SurvivesAProcessKilledDuringSave) {
    struct Case {
        Settings::SaveStage stage;
        bool newValuesVisible;
    };
    const Case cases[] = {
        {Settings::SaveStage::BackupWritten, false},
        {Settings::SaveStage::TempWritten, false},
        {Settings::SaveStage::Replaced, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stage));
        // Needed in each round, because the round before ended with War = 5 on disk.
        SaveOldValues();
        int code = InChild([&] {
            Settings s(file());
            s.SetInt("War", 1);
            s.SetString("Name", "new");
            s.SetSaveHook([&](Settings::SaveStage stage) {
                // Ends the process in the middle of Save without unwinding, so no cleanup code in
                // Save gets to run, just as when it is killed. Code 0 means the wanted stage was
                // reached, while 3 means it never came.
                if (stage == c.stage) _exit(0);
            });
            s.Save();
            return 3;  // the hook never stopped it
        });
        ASSERT_EQ(code, 0);
        auto temps = TempFiles(dir);
        bool tempLeft = !temps.empty();
        // The temporary file exists only between being written and being renamed: at BackupWritten
        // it is not there yet, and at Replaced it has become the settings file.
        EXPECT_EQ(temps.size(), c.stage == Settings::SaveStage::TempWritten ? 1u : 0u);
        if (tempLeft) {
            // The stale temporary file is complete and holds the new values: a load that
            // took it would show War = 1.
            EXPECT_NE(TempDir::Read(temps[0]).find("\"new\""), std::string::npos);
        }

        LogCapture log;
        Settings after(file());
        EXPECT_EQ(after.lastLoad().source, SettingsLoad::Source::File);
        EXPECT_TRUE(after.lastLoad().setAside.empty());
        EXPECT_EQ(after.GetInt("War", -1), c.newValuesVisible ? 1 : 0);
        EXPECT_EQ(after.GetString("Name"), c.newValuesVisible ? "new" : "old");
        // No save has run since the crash, so it was the load in the constructor that removed the
        // leftover.
        EXPECT_TRUE(TempFiles(dir).empty()) << "the stale temporary file is cleaned";
        EXPECT_EQ(log.Count(LogLevel::Info, "unfinished save"), tempLeft ? 1 : 0) << log.Dump();
        // An interrupted save is expected in normal use and loses no stored settings, so it is
        // noted at Info level and must not raise a warning or an error.
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << log.Dump();
        // And the next save goes through cleanly.
        after.SetInt("War", 5);
        EXPECT_TRUE(after.Save());
        EXPECT_EQ(Settings(file()).GetInt("War"), 5);
    }
}

TEST_F(SettingsFile, CorruptFileIsSetAsideAndDefaultsApply) {
    // A parser that recursed once per bracket without a limit would run out of stack here and take
    // the test process down with it.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // Valid settings, but larger than any settings file can be.
    const std::string huge = "{\"version\": 1" + std::string(5u << 20, ' ') + "}";
    // Each text breaks one rule of the format, and one broken entry rejects the whole file.
    // 4294967296 is 2^32 and would become 0 if cut to 32 bits. 3.4028235677973366e38 is finite as
    // a double but lies halfway between FLT_MAX and 2^128, so rounding it to a float gives
    // infinity.
    const std::vector<std::string> corrupt = {
        "{\"version\": 1, \"ints\": {\"War\": 1",                          // cut short
        "",                                                                // empty
        "[1, 2, 3]",                                                       // not an object
        "{\"ints\": {\"War\": 1}}",                                        // no version
        "{\"version\": 2, \"ints\": {}}",                                  // a version we do not know
        "{\"version\": 1, \"ints\": {\"War\": 1.5}}",                      // wrong type in a section
        "{\"version\": 1, \"ints\": {\"War\": 4294967296}}",               // too big for an int
        "{\"version\": 1, \"floats\": {\"Far\": 1e39}}",                   // too big for a float
        "{\"version\": 1, \"floats\": {\"Far\": 3.4028235677973366e38}}",  // rounds to infinity
        "{\"version\": 1, \"strings\": {\"Name\": 3}}",                    // a number among the texts
        "{\"version\": 1, \"ints\": {\"A\": 1}, \"floats\": {\"A\": 2}}",  // one key, two types
        "{\"version\": 1, \"colours\": {}}",                               // unknown section
        "{\"version\": 1, \"ints\": []}",                                  // section not an object
        "\xFF\xFE{}",                                                      // not text
        deep,                                                              // nested 200,000 deep
        huge,
    };
    for (const std::string& text : corrupt) {
        // The trace is cut to 60 characters because the last two texts are hundreds of thousands
        // of bytes or more.
        SCOPED_TRACE(text.substr(0, 60));
        // A folder of its own per text means that no backup or set-aside file from another case
        // can influence the load.
        TempDir d;
        std::string path = d.Write(Settings::fileName, text);
        LogCapture log;
        Settings s(path);
        EXPECT_EQ(s.lastLoad().source, SettingsLoad::Source::None);
        EXPECT_TRUE(s.Keys().empty());
        ASSERT_EQ(s.lastLoad().setAside.size(), 1u);
        const std::string& aside = s.lastLoad().setAside[0];
        EXPECT_EQ(TempDir::Read(aside), text) << "the original bytes are kept";
        // The bad file is moved, not copied, so the next load finds no settings file instead of
        // the same damage again.
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(log.Count(LogLevel::Warning, "is corrupt"), 1) << log.Dump();
        EXPECT_TRUE(log.Contains(path) && log.Contains(aside)) << "the warning names both files\n" << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::Warning, "defaults apply"), 1) << log.Dump();
    }
}

// The two loads follow each other within moments, so a name built from a coarse clock alone would
// collide and the second file would overwrite the first. Both must survive with their own bytes.
TEST_F(SettingsFile, SecondCorruptLoadKeepsTheFirstSetAsideFile) {
    dir.Write(Settings::fileName, "first garbage");
    Settings a(file());
    dir.Write(Settings::fileName, "second garbage");
    Settings b(file());
    ASSERT_EQ(a.lastLoad().setAside.size(), 1u);
    ASSERT_EQ(b.lastLoad().setAside.size(), 1u);
    EXPECT_NE(a.lastLoad().setAside[0], b.lastLoad().setAside[0]);
    EXPECT_EQ(TempDir::Read(a.lastLoad().setAside[0]), "first garbage");
    EXPECT_EQ(TempDir::Read(b.lastLoad().setAside[0]), "second garbage");
    EXPECT_EQ(SetAsideFiles(dir).size(), 2u);
}

TEST_F(SettingsFile, BackupHoldsThePreviousGoodFileAndStandsInForACorruptOne) {
    {
        Settings s(file());
        s.SetInt("Hour", 6);
        ASSERT_TRUE(s.Save());
        EXPECT_FALSE(fs::exists(dir.File("settings.json.bak"))) << "no previous file, no backup";
        // This second save turns the file holding Hour = 6 into the backup before 18 replaces it.
        // The backup thus lags one save behind.
        s.SetInt("Hour", 18);
        ASSERT_TRUE(s.Save());
    }
    // The backup is a complete settings file in the same format, so it can be opened as a store
    // directly.
    EXPECT_EQ(Settings(dir.File("settings.json.bak")).GetInt("Hour"), 6);

    dir.Write(Settings::fileName, "{\"version\": 1, \"ints\": {\"Hour\": ");
    LogCapture log;
    Settings s(file());
    EXPECT_EQ(s.lastLoad().source, SettingsLoad::Source::Backup);
    EXPECT_EQ(s.GetInt("Hour"), 6);
    EXPECT_EQ(log.Count(LogLevel::Warning, "backup"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Warning, "defaults apply"), 0) << log.Dump();
    // The backup's values are written back as the settings file at the next save.
    EXPECT_TRUE(s.changed());
    ASSERT_TRUE(s.SaveIfChanged());
    EXPECT_EQ(Settings(file()).lastLoad().source, SettingsLoad::Source::File);
    EXPECT_EQ(Settings(file()).GetInt("Hour"), 6);

    // A missing file falls back on the backup too.
    fs::remove(file());
    Settings missing(file());
    EXPECT_EQ(missing.lastLoad().source, SettingsLoad::Source::Backup);
    EXPECT_EQ(missing.GetInt("Hour"), 6);
}

TEST_F(SettingsFile, CorruptBackupIsSetAsideToo) {
    dir.Write(Settings::fileName, "bad main");
    dir.Write("settings.json.bak", "bad backup");
    LogCapture log;
    Settings s(file());
    EXPECT_EQ(s.lastLoad().source, SettingsLoad::Source::None);
    ASSERT_EQ(s.lastLoad().setAside.size(), 2u);
    // The list follows the order of loading, settings file first and backup second, so index 1 is
    // the backup.
    EXPECT_EQ(TempDir::Read(s.lastLoad().setAside[1]), "bad backup");
    // One message for the whole load, not one for each file that failed.
    EXPECT_EQ(log.Count(LogLevel::Warning, "defaults apply"), 1) << log.Dump();
}

TEST_F(SettingsFile, SaveSetsAsideAFileDamagedSinceTheLoad) {
    SaveOldValues();
    Settings s(file());
    s.SetInt("Hour", 3);
    // Leaves two good files: the main one with Hour = 3, and a backup with the old values and no
    // Hour.
    ASSERT_TRUE(s.Save());
    const std::string goodBackup = TempDir::Read(dir.File("settings.json.bak"));
    ASSERT_NE(goodBackup.find("\"old\""), std::string::npos);
    dir.Write(Settings::fileName, "damaged by hand");
    s.SetInt("War", 1);
    LogCapture log;
    // Save has to inspect the file on disk before making it the backup. Copying it unchecked would
    // overwrite the last good copy with the damaged text.
    ASSERT_TRUE(s.Save());
    auto aside = SetAsideFiles(dir);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(TempDir::Read(aside[0]), "damaged by hand");
    EXPECT_EQ(log.Count(LogLevel::Warning, "corrupt"), 1) << log.Dump();
    EXPECT_EQ(TempDir::Read(dir.File("settings.json.bak")), goodBackup) << "a damaged file never becomes the backup";
    EXPECT_EQ(Settings(file()).GetInt("War"), 1);
}

// A FIFO, a device or a folder where the settings file should be is not settings: the
// load names it in an error and the defaults apply, nothing waits on it, and a save
// refuses to replace it. Each case runs in a child that an alarm stops if it hangs.
TEST_F(SettingsFile, ANonRegularFileInItsPlaceIsNeverReadOrReplaced) {
    // `make` puts the odd file at the given path, and `why` is the wording that the logged error
    // must contain for it.
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> make;  ///< false: not possible here
        const char* why;
    };
    // Opening a FIFO to read normally waits for a writer, and reading /dev/zero never reaches an
    // end, so these two would hang a load that did not look at the file type first. The link is
    // expected to be reported as a character device, so the type is judged by its target.
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "a FIFO"},
        {"a link to an endless device", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; },
         "a character device"},
        {"a folder", [](const std::string& p) { return fs::create_directory(p); }, "a folder"},
        {"a device node (as root only)",
         [](const std::string& p) {
             return ::geteuid() == 0 && ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
         },
         "a character device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string path = d.File(Settings::fileName);
        // GTEST_SKIP would leave the whole test, so a case that cannot be set up prints a note and
        // the loop goes on.
        if (!c.make(path)) {
            std::printf("[  NOTE    ] %s: not possible here, case skipped\n", c.what);
            continue;
        }
        // lstat describes the link itself, not its target. A save that swapped the link for a
        // regular file would therefore show up as another mode and inode.
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        int code = InChild([&] {
            // SIGALRM ends the child by default, and InChild turns that into 128 + 14 = 142. A
            // hang becomes a failed case instead of a stuck test run.
            alarm(20);
            LogCapture log;
            Settings s(path);
            // A gtest check that failed in the child would not reach the parent's results, so each
            // failed condition returns its own code, spelled out in the message below.
            if (s.lastLoad().source != SettingsLoad::Source::None || !s.Keys().empty()) return 1;
            if (log.Count(LogLevel::Error, path) != 1 || !log.Contains(c.why)) return 2;
            if (log.Count(LogLevel::Warning, "defaults apply") != 1) return 3;
            s.SetInt("War", 1);
            if (s.Save()) return 4;
            if (log.Count(LogLevel::Error, "cannot save") != 1) return 5;
            return 0;
        });
        EXPECT_EQ(code, 0) << "1: not the defaults, 2: no error naming it, 3: no word of the defaults, "
                              "4: saved over it, 5: the failed save not logged, 142: hung";
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << "still the same kind of file";
        EXPECT_EQ(after.st_ino, before.st_ino) << "still the very same file";
        EXPECT_TRUE(SetAsideFiles(d).empty());
        EXPECT_TRUE(TempFiles(d).empty());
    }
}

// Save failures return false with an error, keep the values in memory and leave the
// file on disk as it was. Each case runs in a child: it may drop privileges or limit
// file sizes for itself.
TEST_F(SettingsFile, SaveFailuresAreReportedAndLoseNothing) {
    struct Case {
        const char* name;
        std::function<std::string()> prepare;  ///< in the child; the settings file, or "" to skip
    };
    // Longer than the 4096-byte limit of the disk-full case, so the save is certain to hit the
    // limit partway through.
    const std::string big(20000, 'x');
    std::vector<Case> cases = {
        {"folder missing", [&] { return dir.File("no/such/folder/settings.json"); }},
        {"folder not writable",
         [&] {
             // Folder permissions do not stop root, so as root the child gives up its identity.
             // The chmod calls come first, while it still owns the folders, and 0755 on the parent
             // lets the new user pass through. The group goes before the user, because after
             // setuid the process may no longer change its group.
             std::string ro = dir.File("readonly");
             fs::create_directories(ro);
             chmod(dir.path().c_str(), 0755);
             chmod(ro.c_str(), 0555);
             if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string();
             return ro + "/settings.json";
         }},
        {"disk full",
         [&] {
             // Writes past the limit fail as they would on a full disk.
             signal(SIGXFSZ, SIG_IGN);
             // By default SIGXFSZ kills a process that writes past this limit. With the signal
             // ignored, the write fails with an error that Save can report.
             rlimit lim{4096, 4096};
             if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return std::string();
             return file();
         }},
    };
    SaveOldValues();
    const std::string before = TempDir::Read(file());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int code = InChild([&] {
            std::string path = c.prepare();
            // 77 marks a case the machine cannot set up, which the parent tells apart from
            // failures 1 to 3.
            if (path.empty()) return 77;
            Settings s(path);
            s.SetString("Name", big);
            s.SetInt("War", 1);
            LogCapture log;
            if (s.Save()) return 1;
            if (log.Count(LogLevel::Error, "cannot save") != 1) return 2;
            // The store must also still count as changed, or a later SaveIfChanged would skip the
            // values that never reached the disk.
            if (s.GetInt("War") != 1 || s.GetString("Name") != big || !s.changed()) return 3;
            return 0;
        });
        if (code == 77) {
            std::printf("[  NOTE    ] %s: not possible here, case skipped\n", c.name);
            continue;
        }
        EXPECT_EQ(code, 0) << "1: saved anyway, 2: no error logged, 3: values lost in memory";
        // This matters most for the disk-full case, which saves to this very file. The other two
        // aim at paths below the folder.
        EXPECT_EQ(TempDir::Read(file()), before) << "the settings file is untouched";
        EXPECT_TRUE(TempFiles(dir).empty());
        EXPECT_FALSE(fs::exists(dir.File("readonly/settings.json")));
    }
}

}  // namespace
}  // namespace propwash
