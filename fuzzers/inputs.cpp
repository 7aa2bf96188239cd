// Input scripts and recordings from arbitrary text: a script is either given whole or
// refused with at least one fault; a given one is in time order with finite values in
// range on registered inputs, reads back the same after it is written, and plays into a
// virtual input without leaving any axis out of range.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/input/InputScript.h"
#include "platform/input/VirtualInput.h"

using namespace propwash;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    VirtualInput input;
    auto r = ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", input);
    PROPWASH_FUZZ_CHECK(r.script.has_value() == r.errors.empty());
    PROPWASH_FUZZ_CHECK(r.errors.size() <= kMaxReportedErrors + 1);
    if (!r.script) return 0;

    double last = 0;
    for (const InputEvent& e : r.script->events) {
        PROPWASH_FUZZ_CHECK(std::isfinite(e.time) && e.time >= last);
        last = e.time;
        PROPWASH_FUZZ_CHECK(e.button ? input.HasButton(e.input) : input.HasAxis(e.input));
        PROPWASH_FUZZ_CHECK(std::isfinite(e.value) && e.value >= -1 && e.value <= 1);
    }

    auto again = ParseInputScript(FormatInputScript(*r.script), "fuzz.json", input);
    PROPWASH_FUZZ_CHECK(again.script.has_value());
    PROPWASH_FUZZ_CHECK(again.script->events.size() == r.script->events.size());
    for (std::size_t i = 0; i < r.script->events.size(); ++i) {
        const InputEvent &a = r.script->events[i], &b = again.script->events[i];
        PROPWASH_FUZZ_CHECK(a.time == b.time && a.input == b.input && a.button == b.button);
        PROPWASH_FUZZ_CHECK(a.value == b.value && a.down == b.down && a.dt == b.dt);
    }

    // Eight frames spanning the script, then one past its end.
    InputScriptPlayer player(*r.script);
    for (int frame = 1; frame <= 9; ++frame) {
        player.Advance(last * frame / 8, input);
        input.NewFrame();
        for (auto name : VirtualInput::StandardAxes()) {
            float v = input.GetAxis(name);
            PROPWASH_FUZZ_CHECK(std::isfinite(v) && v >= -1 && v <= 1);
        }
    }
    PROPWASH_FUZZ_CHECK(player.finished());
    return 0;
}
