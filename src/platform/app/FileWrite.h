#pragma once
// Writing the program's outputs (settings, reports, screenshots, captures, sound files,
// generated content) so that a crash or a full disk never leaves half a file, and so
// that nothing but a regular file is ever replaced: the bytes go to a new temporary file
// created exclusively beside the target under an unpredictable name, are synced to the
// disk, and the temporary file is renamed over the target.
//
// The target must be a new path or an existing regular file. A FIFO, a device, a
// folder or a socket is refused, and so is a symbolic link: replacing the link would
// undo the user's arrangement, and following it would let a link planted in a shared
// folder redirect the write.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace propwash {

struct WriteOptions {
    unsigned mode = 0600;  ///< permissions of a newly written file (the umask applies)
    /// Called once the temporary file is whole and synced, before the rename; for tests
    /// that stop the process there.
    std::function<void()> beforeRename;
};

/// Replaces `path` with `bytes`. The old file stays whole until the rename. False with
/// the reason, naming `path`, in `error` (the temporary file is removed).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         const WriteOptions& options);

/// The prefix of the temporary files written for `path`: `path` + ".tmp-", followed by
/// kTempSuffixLength random letters and digits.
std::string TempFilePrefix(const std::string& path);
inline constexpr std::size_t kTempSuffixLength = 8;

/// Removes the temporary files an unfinished write of `path` left beside it (regular
/// files only, named as above). The names removed.
std::vector<std::string> RemoveStaleTempFiles(const std::string& path);

/// Makes a rename in the folder of `path` durable. Best effort: some file systems cannot
/// sync a folder.
void SyncFolder(const std::string& path);

}  // namespace propwash
