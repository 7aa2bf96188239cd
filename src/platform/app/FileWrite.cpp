#include "platform/app/FileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/app/FileRead.h"
#include "platform/core/Text.h"

namespace propwash {
namespace {

constexpr char kTempAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTempAlphabetSize = sizeof kTempAlphabet - 1;

std::string ErrnoText(int err) { return std::strerror(err); }

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// kTempSuffixLength letters and digits no other process can predict.
std::string RandomSuffix() {
    unsigned char raw[kTempSuffixLength];
    ssize_t got = ::getrandom(raw, sizeof raw, GRND_NONBLOCK);
    if (got != static_cast<ssize_t>(sizeof raw)) {
        // No entropy yet (early boot): the clock and the process still make a name
        // that is unlikely to be taken; O_EXCL keeps a guessed one harmless.
        static unsigned long long counter = 0;
        unsigned long long x =
            static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            (static_cast<unsigned long long>(::getpid()) << 32) ^ ++counter;
        for (auto& b : raw) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<unsigned char>(x >> 56);
        }
    }
    std::string s;
    for (unsigned char b : raw) s += kTempAlphabet[b % kTempAlphabetSize];
    return s;
}

bool IsTempName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + kTempSuffixLength || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::strchr(kTempAlphabet, name[i])) return false;
    return true;
}

/// Creates a new temporary file beside `path`, never following a link and never
/// opening one that exists. The descriptor, or -1 with `error` set.
int CreateTemp(const std::string& path, unsigned mode, std::string& temp, std::string& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TempFilePrefix(path) + RandomSuffix();
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                        static_cast<mode_t>(mode));
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            error = Cat("cannot write ", path, ": cannot create a temporary file beside it: ", ErrnoText(errno));
            return -1;
        }
    }
    error = Cat("cannot write ", path, ": no free temporary name beside it");
    return -1;
}

bool WriteAllAndSync(int fd, std::string_view bytes, const std::string& path, std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = Cat("cannot write ", path, ": ", ErrnoText(n < 0 ? errno : EIO));
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        error = Cat("cannot write ", path, ": cannot sync it to the disk: ", ErrnoText(errno));
        return false;
    }
    return true;
}

enum class Target { Missing, Regular, Refused };

/// What is at `path` now; a target that may not be replaced sets `error`.
Target Inspect(const std::string& path, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return Target::Missing;
        error = Cat("cannot write ", path, ": ", ErrnoText(errno));
        return Target::Refused;
    }
    if (S_ISREG(st.st_mode)) return Target::Regular;
    error = Cat("cannot write ", path, ": it is ", FileKindOf(st.st_mode),
                ", and outputs only replace a regular file or go to a new path");
    return Target::Refused;
}

/// Renames `from` to `to` only if `to` does not exist: 0, or the errno of the failure.
int RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
    // A file system without a no-replace rename: the target was missing when inspected.
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string TempFilePrefix(const std::string& path) { return path + ".tmp-"; }

void SyncFolder(const std::string& path) {
    int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::vector<std::string> RemoveStaleTempFiles(const std::string& path) {
    std::vector<std::string> removed;
    const std::string folder = FolderOf(path);
    const std::string prefix = NameOf(TempFilePrefix(path));
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return removed;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (!IsTempName(name, prefix)) continue;
        std::string full = folder == "/" ? "/" + name : folder + "/" + name;
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(full.c_str()) == 0) removed.push_back(full);
    }
    ::closedir(dir);
    return removed;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    return WriteFileAtomically(path, bytes, error, WriteOptions{});
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         const WriteOptions& options) {
    if (path.empty() || path.back() == '/') {
        error = Cat("cannot write \"", path, "\": not a file name");
        return false;
    }
    // Refuse before writing anything; checked again at the rename.
    if (Inspect(path, error) == Target::Refused) return false;

    std::string temp;
    int fd = CreateTemp(path, options.mode, temp, error);
    if (fd < 0) return false;
    bool ok = WriteAllAndSync(fd, bytes, path, error);
    if (::close(fd) != 0 && ok) {
        error = Cat("cannot write ", path, ": ", ErrnoText(errno));
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    if (options.beforeRename) options.beforeRename();

    // A new path is taken only if it is still free, so an entry made there meanwhile
    // (a link, a FIFO) is inspected rather than replaced. Renaming never follows a link.
    for (int attempt = 0;; ++attempt) {
        Target target = Inspect(path, error);
        int err = 0;
        if (target == Target::Missing) {
            err = RenameNoReplace(temp, path);
            if (err == EEXIST && attempt < 3) continue;
        } else if (target == Target::Regular) {
            err = std::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
        } else {
            ::unlink(temp.c_str());
            return false;
        }
        if (err != 0) {
            error =
                Cat("cannot write ", path, ": cannot rename the temporary file ", temp, " over it: ", ErrnoText(err));
            ::unlink(temp.c_str());
            return false;
        }
        break;
    }
    SyncFolder(path);
    return true;
}

}  // namespace propwash
