#pragma once
// Weather: today's sea-level temperature, read by the flight data. A stand-in until the
// weather system is built: for now the temperature is authored directly; the clouds and
// the hour and season curve come with that system.

#include "platform/core/Component.h"

namespace propwash {

class Weather final : public Component {
    PROPWASH_COMPONENT(Weather)
public:
    void Reflect(Fields& f) override;

    float localTemperature = 15;  ///< °C at sea level today
};

}  // namespace propwash
