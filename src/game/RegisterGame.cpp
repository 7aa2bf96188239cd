#include "game/RegisterGame.h"

#include "environment/Weather.h"
#include "flight/RegisterFlight.h"
#include "game/ActiveRange.h"
#include "game/Airfield.h"
#include "game/Autopilot.h"
#include "game/FollowCamera.h"
#include "game/GameManager.h"
#include "game/MapData.h"
#include "game/MapTool.h"
#include "game/RangeByAltitude.h"
#include "objects/RegisterObjects.h"
#include "platform/core/ComponentTypes.h"
#include "ui/AircraftMarkers.h"
#include "ui/BattleFeed.h"
#include "ui/DebugOverlay.h"
#include "ui/GunsightReticle.h"
#include "ui/ScreenshotButton.h"
#include "ui/UIManager.h"

namespace propwash {

void RegisterGameComponents() {
    ComponentTypes::Register<GameManager>();
    ComponentTypes::Register<MapData>();
    ComponentTypes::Register<MapTool>();
    ComponentTypes::Register<MapTerrain>();
    ComponentTypes::Register<Airfield>();
    ComponentTypes::Register<Weather>();
    ComponentTypes::Register<UIManager>();
    ComponentTypes::Register<FollowCamera>();
    ComponentTypes::Register<Autopilot>();
    ComponentTypes::Register<DebugOverlay>();
    ComponentTypes::Register<BattleFeed>();
    ComponentTypes::Register<GunsightReticle>();
    ComponentTypes::Register<ScreenshotButton>();
    ComponentTypes::Register<AircraftMarkers>();
    ComponentTypes::Register<ActiveRange>();
    ComponentTypes::Register<RangeByAltitude>();
    RegisterObjectComponents();
    RegisterFlightComponents();
}

}  // namespace propwash
