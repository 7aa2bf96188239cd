// The settings store from an arbitrary settings.json: loading never throws the file
// away (a corrupt one is set aside byte for byte), and after a Set and a Save a new
// store on the same file reads back exactly what the first one held.

#include "platform/settings/Settings.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"

using namespace propwash;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::ClearScratch();
    std::string file = fuzz::WriteScratchFile(Settings::fileName, data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);

    Settings settings(file);
    const SettingsLoad& load = settings.lastLoad();
    if (load.source != SettingsLoad::Source::File) {
        // Not used as it is: the user's file must still be somewhere, unchanged.
        PROPWASH_FUZZ_CHECK(load.setAside.size() == 1);
        PROPWASH_FUZZ_CHECK(fuzz::ReadScratchFile(load.setAside[0].substr(fuzz::ScratchFolder().size() + 1)) == input);
    }
    for (const auto& key : settings.Keys()) {
        auto type = settings.TypeOf(key);
        PROPWASH_FUZZ_CHECK(type.has_value());
        (void)settings.GetInt(key);
        (void)settings.GetFloat(key);
        (void)settings.GetString(key);
    }
    settings.SetInt("FuzzCount", int(size));
    settings.SetFloat("FuzzFloat", 0.5f);
    settings.SetString("FuzzText", "fuzz");
    PROPWASH_FUZZ_CHECK(settings.Save());

    Settings reread(file);
    PROPWASH_FUZZ_CHECK(reread.lastLoad().source == SettingsLoad::Source::File);
    PROPWASH_FUZZ_CHECK(reread.Keys() == settings.Keys());
    for (const auto& key : settings.Keys()) {
        PROPWASH_FUZZ_CHECK(reread.TypeOf(key) == settings.TypeOf(key));
        PROPWASH_FUZZ_CHECK(reread.GetString(key) == settings.GetString(key));
        PROPWASH_FUZZ_CHECK(reread.GetInt(key) == settings.GetInt(key));
        float a = reread.GetFloat(key), b = settings.GetFloat(key);
        PROPWASH_FUZZ_CHECK(a == b || (a != a && b != b));
    }
    return 0;
}
