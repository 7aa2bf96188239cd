#pragma once
// What the fuzz targets share: the game's content loaded once per process, a scratch
// folder for targets whose reader takes a file, and a check that stops the run.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/app/App.h"
#include "platform/core/Scene.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/settings/Settings.h"
#include "platform/sound/NullSoundBackend.h"

namespace propwash {
class Assets;
}

namespace propwash::fuzz {

/// The services of a headless scene, as the headless runner gives them: a throw-away
/// settings store, a fixed clock, a launcher that starts nothing, and null render and
/// sound backends that keep and count what they are given.
struct HeadlessWorld {
    HeadlessWorld();
    /// One frame of one fixed step, as the headless runner plays it.
    void Frame(Scene& scene);

    Settings settings;
    App app;
    NullRenderBackend render;
    NullSoundBackend sound;
    SceneServices services;
};

/// The game's content (found as the game finds it) with every component type registered,
/// loaded once per process. The log of every target is quiet unless PROPWASH_FUZZ_LOG is set.
Assets& SharedAssets();

/// A folder of this process's own, made on first use and removed at exit.
const std::string& ScratchFolder();
/// Removes everything in the scratch folder, so that no input sees files of the last one.
void ClearScratch();
/// Writes `size` bytes to `name` in the scratch folder and returns its path.
std::string WriteScratchFile(std::string_view name, const uint8_t* data, std::size_t size);
/// The bytes of a file in the scratch folder; empty if it is missing.
std::string ReadScratchFile(std::string_view name);

/// Reports a broken property of a reader and aborts, so the fuzzer keeps the input.
[[noreturn]] void Fail(std::string_view what);

}  // namespace propwash::fuzz

#define PROPWASH_FUZZ_CHECK(condition) \
    ((condition) ? void(0) : ::propwash::fuzz::Fail(__FILE__ ": check failed: " #condition))
