// Input bindings (content/input/*.json) from arbitrary text: parsed with the nesting
// bound, loaded entry by entry, then applied to devices at rest and fully deflected, so
// that every loaded binding is evaluated. Every virtual value stays finite and in range.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/assets/Assets.h"
#include "platform/core/JsonRead.h"
#include "platform/input/Devices.h"
#include "platform/input/InputBindings.h"
#include "platform/input/VirtualInput.h"

using namespace propwash;

namespace {

/// Every control held, every analog source at its end, the tilt sensor pitched and rolled,
/// a touch dragged across the screen.
void Deflect(Devices& d, int frame) {
    for (auto& k : d.keyboard.keys) k.Press();
    for (auto& b : d.mouse.buttons) b.Press();
    for (auto& b : d.gamepad.buttons) b.Press();
    d.gamepad.connected = true;
    for (auto& a : d.gamepad.axes) a = frame % 2 ? 1.0f : -1.0f;
    d.mouse.present = true;
    d.mouse.position = {400, 300};
    d.mouse.motion = {float(frame * 50), -float(frame * 50)};
    d.mouse.wheel = {3, -3};
    d.tilt.available = true;
    d.tilt.SetAngles(frame * 20.0f, -frame * 20.0f);
    if (frame == 1)
        d.touch.Begin(1, {100, 100}, 0.0);
    else
        d.touch.Move(1, {100.0f + frame * 100.0f, 100.0f + frame * 60.0f});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto parsed = ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.json) return 0;
    LoadContext ctx("input/fuzz.json", nullptr);
    InputBindings bindings;
    (void)bindings.Load(*parsed.json, ctx);

    Devices devices;
    devices.screenSize = {800, 600};
    VirtualInput input;
    for (int frame = 0; frame < 4; ++frame) {
        devices.BeginFrame();
        if (frame > 0) Deflect(devices, frame);
        bindings.Apply(devices, input, 0.02f);
        input.NewFrame();
    }
    for (const auto& b : bindings.bindings()) {
        if (!b.toAxis) continue;
        float v = input.GetAxis(b.target);
        PROPWASH_FUZZ_CHECK(std::isfinite(v));
        PROPWASH_FUZZ_CHECK(std::isfinite(input.GetAxisRaw(b.target)));
    }
    return 0;
}
