#pragma once
// GameManager: the entry point of every scene. Its creation, which runs before
// that of any other simulated object of the scene, applies the frame-rate and
// quality settings, rebuilds the scene-wide registries and, in a flight scene,
// reads the mission keys from the settings and spawns the squadrons.
//
// The registries are process-wide and rebuilt at every start-up: other
// components reach the scene's manager, weather, map and lists through them.

#include <vector>

#include "game/BattleLog.h"
#include "game/Game.h"
#include "platform/core/Component.h"

namespace propwash {

class Airfield;
class AircraftsList;
class Camera;
class MapData;
class MapTool;
class OrvAircraft;
class OrvObject;
class RigidBody;
class Settings;
class UIManager;
class UIStyle;
class Weather;

class GameManager final : public Component {
    PROPWASH_COMPONENT(GameManager)
public:
    void Reflect(Fields& f) override;
    int creationOrder() const override { return -1000; }
    void OnCreate() override;
    void OnStep() override;

    /// Spawns one squadron in the air, in formation, at its starting speed.
    void SpawnAir(Game::Squadron& squad);
    /// Makes the aircraft the player's, and its pilot (crew member 0) the crew member under
    /// the player's control; the one controlled before is handed back to the computer.
    static void SetPlayer(OrvAircraft* aircraft);
    /// One aircraft of a squadron of `team` cloned from `tmpl` at `position`, `rotation`,
    /// tagged by its side and entered in its side's list; null (logged, the clone destroyed)
    /// when the template carries no aircraft.
    static OrvAircraft* CloneSquadronAircraft(Scene& scene, const GameObject& tmpl, Vec3 position, Quat rotation,
                                              Game::Team team);
    /// A placed and initialised squadron aircraft takes its place in the squadron: its look,
    /// its place and squadron numbers, the player's seat when `player`, and its marker.
    static void EnterSquadron(OrvAircraft& aircraft, int place, int squadronId, bool player);

    // Authored.
    bool playableScene = true;             ///< false in menu scenes: settings only, empty registries
    const UIStyle* style = nullptr;        ///< holds the flight interface templates
    Ref<GameObject> playerCamera;          ///< the object carrying the player's camera
    const AircraftsList* list = nullptr;   ///< every aircraft type, indexed by the mission keys
    Ref<MapData> mapData;                  ///< the map: height grid, extent, temperature by hour
    std::vector<Ref<Airfield>> airfields;  ///< indexed by a squadron's "Airfield" key
    Ref<RigidBody> mapRb;                  ///< the terrain's body; simple objects use it

    // Scene-wide registries, rebuilt at every start-up.
    static inline bool war = false;  ///< war mode: war-only objects stay
    static inline Ref<GameManager> gm;
    static inline Ref<UIManager> ui;
    static inline Ref<Weather> weather;
    static inline Ref<MapTool> map;
    static inline Ref<Camera> mainCam;
    static inline Ref<OrvAircraft> player;
    /// One array per spawned squadron, in mission order; element 0 is its leader.
    static inline std::vector<std::vector<Ref<OrvAircraft>>> squadrons;
    static inline std::vector<Ref<OrvObject>> orvObjects;       ///< every registered simulated object
    static inline std::vector<Ref<OrvAircraft>> axisAircrafts;  ///< side Axis or Neutral
    static inline std::vector<Ref<OrvAircraft>> allyAircrafts;  ///< side Ally
    /// Every aircraft destroyed in the scene, oldest first.
    static inline BattleLog battleLog;

    /// Removes a simulated object from orvObjects (simple objects do when destroyed).
    static void Unregister(OrvObject* object);
    /// Empties every registry (and the player camera's state): what an earlier scene left
    /// refers to destroyed objects. `war` is left as it is.
    static void ResetRegistries();

    /// Bad mission keys the last start-up found; when there are any, no squadron is spawned.
    static inline int missionErrors = 0;

private:
    /// Spawns a checked squadron: in the air, or at its airfield.
    void SpawnSquadron(Game::Squadron& squad);
};

}  // namespace propwash
