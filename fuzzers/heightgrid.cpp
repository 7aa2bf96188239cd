// The height grid of a map (content/maps/<name>.heights) from arbitrary bytes: a grid
// that parses holds exactly the codes its header claims, and writes back to bytes that
// parse to the same grid.

#include "game/HeightGrid.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"

using namespace propwash;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    std::string error;
    auto grid = HeightGrid::Parse(bytes, error);
    if (!grid) {
        PROPWASH_FUZZ_CHECK(!error.empty());
        return 0;
    }
    PROPWASH_FUZZ_CHECK(grid->xLength >= 0 && grid->zLength >= 0);
    PROPWASH_FUZZ_CHECK(grid->codes.size() == std::size_t(grid->xLength) * std::size_t(grid->zLength));
    if (!grid->empty()) {
        // The far corner is the last code: the row-major indexing stays inside the grid.
        PROPWASH_FUZZ_CHECK(grid->At(grid->xLength - 1, grid->zLength - 1) == grid->codes.back());
    }
    std::string againError;
    auto again = HeightGrid::Parse(grid->Serialize(), againError);
    PROPWASH_FUZZ_CHECK(again.has_value());
    PROPWASH_FUZZ_CHECK(again->xLength == grid->xLength && again->zLength == grid->zLength);
    PROPWASH_FUZZ_CHECK(again->codes == grid->codes);
    return 0;
}
