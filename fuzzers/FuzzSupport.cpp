#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "main/ContentRoot.h"
#include "main/GameTypes.h"
#include "platform/app/Device.h"
#include "platform/app/ProcessLauncher.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/time/Time.h"

namespace propwash::fuzz {
namespace {

namespace fs = std::filesystem;

/// A folder made under the system's temporary folder, removed with everything in it at exit.
struct Scratch {
    Scratch() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        path = (base / "propwash-fuzz-XXXXXX").string();
        if (!mkdtemp(path.data())) Fail("cannot make a scratch folder under " + base.string());
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

/// Content may ask the game to open an address; a fuzzer must not start programs.
class NoLauncher final : public ProcessLauncher {
public:
    bool Launch(const std::vector<std::string>&) override { return false; }
};

AppDevices FuzzDevices() {
    AppDevices devices;
    devices.launcher = std::make_unique<NoLauncher>();
    devices.clock = std::make_unique<FixedClock>();
    return devices;
}

// Millions of inputs, most of them wrong: their messages would only slow the run down.
const bool quiet = [] {
    if (!std::getenv("PROPWASH_FUZZ_LOG")) Log::SetLevel(LogLevel::Off);
    return true;
}();

}  // namespace

HeadlessWorld::HeadlessWorld() : app({}, &settings, FuzzDevices()) {
    services.assets = &SharedAssets();
    services.settings = &settings;
    services.render = &render;
    services.sound = &sound;
    services.app = &app;
}

void HeadlessWorld::Frame(Scene& scene) {
    scene.Frame(Time::fixedDeltaTime);
    render.RenderFrame(scene.time().deltaTime);
    sound.Update(scene.time().unscaledDeltaTime);
}

Assets& SharedAssets() {
    // Never destroyed: its templates are objects, and the registry of objects may be gone
    // before it at exit. Still reachable through this pointer, so not a leak.
    static Assets* assets = [] {
        RegisterGameTypes();
        return new Assets(FindContentRoot(""));
    }();
    return *assets;
}

const std::string& ScratchFolder() {
    static const Scratch scratch;
    return scratch.path;
}

void ClearScratch() {
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(ScratchFolder(), ec)) fs::remove_all(entry.path(), ec);
}

std::string WriteScratchFile(std::string_view name, const uint8_t* data, std::size_t size) {
    std::string path = ScratchFolder() + "/" + std::string(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out.flush()) Fail("cannot write " + path);
    return path;
}

std::string ReadScratchFile(std::string_view name) {
    std::ifstream in(ScratchFolder() + "/" + std::string(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Fail(std::string_view what) {
    std::fprintf(stderr, "%.*s\n", int(what.size()), what.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace propwash::fuzz
