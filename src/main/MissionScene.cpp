#include "main/MissionScene.h"

#include "game/AircraftCard.h"
#include "main/MissionFile.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace propwash {
namespace {

/// The first component of `type` described in an object or its children, or nullptr.
/// Read from the description alone, so that nothing is built to find it.
const Json* FindComponent(const Json& object, std::string_view type, int depth = 0) {
    if (!object.is_object() || depth > 64) return nullptr;
    if (auto c = object.find("components"); c != object.end() && c->is_array())
        for (const Json& comp : *c)
            if (comp.is_object() && comp.value("type", Json()) == type) return &comp;
    if (auto ch = object.find("children"); ch != object.end() && ch->is_array())
        for (const Json& child : *ch)
            if (const Json* found = FindComponent(child, type, depth + 1)) return found;
    return nullptr;
}

const Json* FindGameManager(const Json& objects) {
    if (!objects.is_array()) return nullptr;
    for (const Json& o : objects)
        if (const Json* found = FindComponent(o, "GameManager")) return found;
    return nullptr;
}

const MissionKey* FindKey(const MissionFile& mission, const std::string& name) {
    for (const MissionKey& k : mission.keys)
        if (k.name == name) return &k;
    return nullptr;
}

/// Checks the squadrons' aircraft and airfield indices against what the scene's game
/// manager offers (its aircraft list and airfields), before anything is written or
/// built, so that a fault names the mission file. False (each fault logged) on any.
bool CheckAgainstScene(const MissionFile& mission, const std::string& file, const std::string& sceneName,
                       Assets& assets) {
    auto description = assets.ReadJson("scenes/" + sceneName);
    if (!description || !description->is_object()) return true;  // loading the scene reports it
    auto objects = description->find("objects");
    const Json* gm = objects == description->end() ? nullptr : FindGameManager(*objects);
    if (!gm) return true;
    const AircraftsList* list = nullptr;
    if (auto l = gm->find("list"); l != gm->end() && l->is_string())
        list = assets.Get<AircraftsList>(l->get<std::string>());
    std::size_t airfields = 0;
    if (auto a = gm->find("airfields"); a != gm->end() && a->is_array()) airfields = a->size();

    const MissionKey* amount = FindKey(mission, "SquadronsAmount");
    int squadrons = amount ? std::get<int>(amount->value) : 0;
    int errors = 0;
    for (int i = 0; i < squadrons; ++i) {
        std::string key = Cat("Squadron", i);
        const MissionKey* aircraft = FindKey(mission, key + "Aircraft");
        int index = aircraft ? std::get<int>(aircraft->value) : 0;
        if (!list || !list->CardAt(index)) {
            ++errors;
            Log::Error(Cat(file, ": /keys/", key, "Aircraft: ", index, ": expected an aircraft of the list ",
                           list ? Assets::DisplayFile(list->assetPath()) : std::string("(the scene has none)"),
                           list ? Cat(" (", list->list.size(), " entries, some may be empty)") : std::string()));
        }
        const MissionKey* airfield = FindKey(mission, key + "Airfield");
        int field = airfield ? std::get<int>(airfield->value) : -1;
        if (field != -1 && std::size_t(field) >= airfields) {
            ++errors;
            Log::Error(Cat(file, ": /keys/", key, "Airfield: ", field,
                           ": expected -1 for an air start or an airfield of the map (", airfields, " in scene \"",
                           sceneName, "\")"));
        }
    }
    if (errors > 0)
        Log::Error(Cat(file, ": the mission is not flown: ", errors, errors == 1 ? " bad key" : " bad keys"));
    return errors == 0;
}

}  // namespace

std::string PrepareMissionScene(const MissionFile& mission, const std::string& file, Settings& settings,
                                Assets& assets) {
    // The map's description names its scene; the scene builds the map itself, so building
    // it here too would load its height grid twice.
    auto description = assets.ReadJson(mission.map);
    const Json* data = description ? FindComponent(*description, "MapData") : nullptr;
    if (!data) {
        Log::Error(Cat(file, ": /map: \"", mission.map, "\" is not a map (no MapData)"));
        return {};
    }
    auto scene = data->find("assignedScene");
    if (scene == data->end() || !scene->is_string() || scene->get<std::string>().empty()) {
        Log::Error(Cat(file, ": /map: \"", mission.map, "\" names no scene (", Assets::DisplayFile(mission.map),
                       ": MapData has no assignedScene)"));
        return {};
    }
    const std::string sceneName = scene->get<std::string>();
    // Only a mission that can be flown leaves its keys in the settings.
    if (!CheckAgainstScene(mission, file, sceneName, assets)) return {};
    mission.WriteKeys(settings);
    return sceneName;
}

}  // namespace propwash
