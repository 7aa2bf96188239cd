#pragma once
// UnitsConverter: the display units the player chose. A stand-in until the interface's
// units are built: for now start-up only marks it initialised, and readouts use km/h
// and metres.

namespace propwash {

class Settings;

class UnitsConverter {
public:
    /// Reads the unit choices from the settings (none are used yet).
    static void Initialize(Settings* settings);
    static inline bool initialized = false;
};

}  // namespace propwash
