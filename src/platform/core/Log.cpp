#include "platform/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>

namespace propwash {
namespace {

struct LogState {
    LogLevel level = LogLevel::Info;
    bool toStderr = true;
    std::FILE* file = nullptr;
    std::map<int, Log::Sink> sinks;  // ordered by id, so sinks are called in the order they were added
    int nextSink = 1;
    int counts[3] = {0, 0, 0};
};

// The log is process-wide: every scene, test and tool writes to the same sinks.
LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        default:
            return "";
    }
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    if (level >= LogLevel::Off) return;
    s.counts[static_cast<int>(level)]++;
    if (level < s.level) return;
    if (s.toStderr) std::fprintf(stderr, "propwash: %s: %.*s\n", Prefix(level), int(message.size()), message.data());
    if (s.file) {
        std::fprintf(s.file, "%s: %.*s\n", Prefix(level), int(message.size()), message.data());
        std::fflush(s.file);
    }
    if (!s.sinks.empty()) {
        LogEntry entry{level, std::string(message)};
        // Copy: a sink may remove itself.
        auto sinks = s.sinks;
        for (auto& [id, sink] : sinks) sink(entry);
    }
}

void Log::SetLevel(LogLevel level) { State().level = level; }
LogLevel Log::Level() { return State().level; }

bool Log::ParseLevel(std::string_view text, LogLevel& out) {
    if (text == "info")
        out = LogLevel::Info;
    else if (text == "warning")
        out = LogLevel::Warning;
    else if (text == "error")
        out = LogLevel::Error;
    else if (text == "off")
        out = LogLevel::Off;
    else
        return false;
    return true;
}

void Log::SetStderr(bool on) { State().toStderr = on; }

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    // Only a regular file is appended to. O_NONBLOCK: an existing FIFO would otherwise
    // wait for a reader; O_NOFOLLOW: a link planted at the name cannot redirect the log.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    s.file = ::fdopen(fd, "a");
    if (!s.file) ::close(fd);
    return s.file != nullptr;
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) { State().sinks.erase(id); }

int Log::Count(LogLevel level) {
    if (level >= LogLevel::Off) return 0;
    return State().counts[static_cast<int>(level)];
}

LogCapture::LogCapture() {
    sinkId_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() { Log::RemoveSink(sinkId_); }

int LogCapture::Count(LogLevel level, std::string_view text) const {
    int n = 0;
    for (auto& e : entries_)
        if (e.level == level && e.message.find(text) != std::string::npos) n++;
    return n;
}

bool LogCapture::Contains(std::string_view text) const {
    for (auto& e : entries_)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

std::string LogCapture::Dump() const {
    std::string out;
    for (auto& e : entries_) out += std::string(Prefix(e.level)) + ": " + e.message + "\n";
    return out;
}

}  // namespace propwash
