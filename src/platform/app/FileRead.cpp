#include "platform/app/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Text.h"

namespace propwash {
namespace {

FileReadResult Fail(FileReadError error, std::string why) {
    FileReadResult r;
    r.error = error;
    r.why = std::move(why);
    return r;
}

}  // namespace

const char* FileKindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        return Fail(err == ENOENT || err == ENOTDIR ? FileReadError::Missing : FileReadError::Unreadable,
                    std::strerror(err));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return Fail(FileReadError::Unreadable, std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(FileReadError::NotRegular, Cat("not a regular file (", FileKindOf(st.st_mode), ")"));
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return Fail(FileReadError::TooLarge, Cat("too large (", st.st_size, " bytes, at most ", maxBytes, ")"));
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return Fail(FileReadError::Unreadable, std::strerror(err));
        }
        if (n == 0) break;
        // The file may grow while it is read: the limit holds for what is read, too.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return Fail(FileReadError::TooLarge, Cat("too large (more than ", maxBytes, " bytes)"));
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    FileReadResult r;
    r.bytes = std::move(bytes);
    return r;
}

}  // namespace propwash
