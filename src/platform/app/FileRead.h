#pragma once
// Reading files a user or modder can point the game at: only regular files, and only
// up to a size stated for their kind, so that a link to an endless device, a FIFO or a
// huge file stops with an error naming it instead of hanging or exhausting memory.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace propwash {

/// Size limits of the file kinds the game reads, in bytes.
namespace FileLimits {
inline constexpr std::size_t mission = 4u << 20;      ///< a mission file
inline constexpr std::size_t content = 16u << 20;     ///< a content JSON file (input bindings too)
inline constexpr std::size_t settings = 4u << 20;     ///< the stored settings
inline constexpr std::size_t heightGrid = 64u << 20;  ///< a map's height grid (4096 x 4096 codes)
inline constexpr std::size_t media = 64u << 20;       ///< a sound clip, font or image
inline constexpr std::size_t script = 16u << 20;      ///< an input script or recording
}  // namespace FileLimits

/// How a read failed: the file does not exist, or it exists and cannot be used.
enum class FileReadError { None, Missing, NotRegular, TooLarge, Unreadable };

struct FileReadResult {
    std::optional<std::string> bytes;  ///< the whole file, or nothing on failure
    FileReadError error = FileReadError::None;
    std::string why;  ///< what is wrong, without the path: "not a regular file (a FIFO)"
};

/// What a file of `mode` (from stat) is, for messages: "a FIFO", "a folder", "a symbolic link"...
const char* FileKindOf(mode_t mode);

/// Reads the whole of `path` if it is a regular file (a link to one is followed) of at
/// most `maxBytes`. Opening never blocks, so a FIFO is refused rather than waited on.
[[nodiscard]] FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace propwash
