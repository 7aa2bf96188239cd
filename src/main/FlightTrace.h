#pragma once
// FlightTrace: a CSV of every aircraft's flight, one row per living aircraft every N
// physics steps, for plotting and for scenario tests. Rows are taken at the end of the
// frame in which the N-th step fell; a headless run steps once a frame, so there that is
// the step itself, while a replayed window flight's frames may run several steps or none. The first row names the
// columns: time, the aircraft's name, side, squadron and place, its position, the flight data the headless report lists
// (vectors split into .x, .y, .z), the pilot's control inputs, the rounds fired and hits taken so far, and the control
// surfaces' commands and deflections. A cell the aircraft lacks (no flight data, no rudder) is empty.
//
// The rows are kept in memory as the run goes and written once at the end, atomically.
// Numbers are formatted without the locale, floats with 9 significant digits, so the same
// build, seed and mission give the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace propwash {

class Scene;

class FlightTrace {
public:
    static constexpr std::size_t maxBytes = std::size_t(256) << 20;  ///< bytes a trace may hold
    /// Bytes a numeric cell takes at most with its separator ("-1.23456789e-38,").
    static constexpr std::size_t bytesPerColumn = 24;

    FlightTrace(std::string path, int64_t every);

    /// Checks, before the run, that the file can be written (a new path in an existing
    /// folder, or a regular file) and that `steps` steps with the scene's aircraft stay
    /// within maxBytes. False with the reason, naming the file or --trace, in `error`.
    [[nodiscard]] bool Begin(const Scene& scene, int64_t steps, std::string& error);
    /// After each frame: when its steps reached a multiple of N, a row per aircraft not
    /// destroyed, at the time of the frame's last step.
    void AfterFrame(const Scene& scene);
    /// Writes the trace. False with the reason, naming the file, in `error`.
    [[nodiscard]] bool Write(std::string& error) const;

    /// The header's column names, in order.
    static std::vector<std::string> Columns();
    const std::string& text() const { return text_; }

private:
    std::string path_;
    int64_t every_ = 5;     ///< physics steps between rows
    int64_t lastStep_ = 0;  ///< the scene's step count at the last frame's end
    std::string text_;
};

}  // namespace propwash
