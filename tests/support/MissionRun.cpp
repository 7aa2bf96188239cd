#include "support/MissionRun.h"

#include <cmath>
#include <optional>
#include <regex>

#include "game/GameManager.h"
#include "main/GameTypes.h"
#include "main/MissionFile.h"
#include "main/MissionScene.h"
#include "main/SceneFrame.h"
#include "objects/OrvAircraft.h"
#include "platform/core/Scene.h"
#include "platform/time/Time.h"
#include "support/TestScene.h"

namespace propwash::test {
namespace {

std::unique_ptr<Scene> LoadMissionScene(const std::string& path, const MissionServices& services,
                                        const std::vector<MissionKey>& keys, std::optional<uint64_t> seed) {
    auto mission = MissionFile::Load(path);
    if (!mission) return nullptr;
    for (const MissionKey& key : keys)
        for (MissionKey& k : mission->keys)
            if (k.name == key.name) k.value = key.value;
    const std::string name = PrepareMissionScene(*mission, path, services.settings, services.assets);
    if (name.empty()) return nullptr;
    SceneServices s;
    s.assets = &services.assets;
    s.settings = &services.settings;
    s.input = &services.input;
    s.render = &services.render;
    auto scene = std::make_unique<Scene>(s, name);
    if (seed) scene->random().Seed(*seed);
    if (!services.assets.LoadScene(*scene, name)) return nullptr;
    return scene;
}

}  // namespace

std::unique_ptr<Scene> LoadMissionScene(const std::string& path, const MissionServices& services,
                                        const std::vector<MissionKey>& keys) {
    return LoadMissionScene(path, services, keys, std::nullopt);
}

MissionRun::MissionRun(const std::string& mission, const Json& overrides, uint64_t seed)
    : assets_(TestScene::ContentRoot()) {
    RegisterGameTypes();
    Json file = Json::parse(TempDir::Read(TestScene::ContentRoot() + "/missions/" + mission + ".json"));
    Json& keys = file["keys"];
    for (const auto& [key, value] : overrides.items()) {
        if (value.is_null())
            keys.erase(key);
        else
            keys[key] = value;
    }
    // A smaller squadron count drops the keys of the squadrons it no longer has.
    const int squadrons = keys.value("SquadronsAmount", 0);
    for (auto it = keys.begin(); it != keys.end();) {
        std::smatch m;
        const std::string key = it.key();
        if (std::regex_match(key, m, std::regex("Squadron([0-9]+)[A-Za-z]+")) && std::stoi(m[1]) >= squadrons)
            it = keys.erase(it);
        else
            ++it;
    }
    const std::string path = dir_.Write(mission + ".json", file.dump(2));
    auto scene = LoadMissionScene(path, {settings_, assets_, input_, render_}, {}, seed);
    if (!scene || GameManager::missionErrors > 0) return;
    scene_ = std::move(scene);
}

MissionRun::~MissionRun() {
    GameManager::SetPlayer(nullptr);
    scene_.reset();
    GameManager::ResetRegistries();
}

double MissionRun::time() const { return scene_ ? scene_->time().time : 0.0; }

void MissionRun::Seconds(double seconds, const std::function<void()>& perStep) {
    if (!scene_) return;
    const FrameInputs inputs;
    const auto steps = int64_t(std::llround(seconds / Time::fixedDeltaTime));
    for (int64_t i = 0; i < steps; ++i) {
        RunSceneFrame(*scene_, input_, Time::fixedDeltaTime, inputs);
        if (perStep) perStep();
    }
}

std::vector<OrvAircraft*> MissionRun::Squadron(std::size_t s) const {
    std::vector<OrvAircraft*> list;
    if (s >= GameManager::squadrons.size()) return list;
    for (const Ref<OrvAircraft>& ref : GameManager::squadrons[s])
        if (OrvAircraft* a = ref.get()) list.push_back(a);
    return list;
}

std::vector<OrvAircraft*> MissionRun::Aircraft() const {
    std::vector<OrvAircraft*> list;
    for (std::size_t s = 0; s < GameManager::squadrons.size(); ++s)
        for (OrvAircraft* a : Squadron(s)) list.push_back(a);
    return list;
}

const BattleLog& MissionRun::battleLog() const { return GameManager::battleLog; }

}  // namespace propwash::test
