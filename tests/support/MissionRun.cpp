#include "support/MissionRun.h"

#include <cmath>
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
    auto loaded = MissionFile::Load(path);
    if (!loaded) return;
    const std::string name = PrepareMissionScene(*loaded, path, settings_, assets_);
    if (name.empty()) return;
    SceneServices services;
    services.assets = &assets_;
    services.settings = &settings_;
    services.input = &input_;
    services.render = &render_;
    auto scene = std::make_unique<Scene>(services, name);
    scene->random().Seed(seed);
    if (!assets_.LoadScene(*scene, name)) return;
    if (GameManager::missionErrors > 0) return;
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
