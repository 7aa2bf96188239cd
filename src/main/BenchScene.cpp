#include "main/BenchScene.h"

#include "game/GameManager.h"

namespace propwash {

BenchScene::BenchScene(Assets& assets, std::string name) : scene_(Services(assets), std::move(name)) {
    GameManager::ResetRegistries();
}

BenchScene::~BenchScene() { GameManager::ResetRegistries(); }

void BenchScene::Frame(float dt) {
    scene_.Frame(dt);
    input_.NewFrame();
    render_.RenderFrame(dt);
}

SceneServices BenchScene::Services(Assets& assets) {
    SceneServices s;
    s.assets = &assets;
    s.settings = &settings_;
    s.input = &input_;
    s.render = &render_;
    s.sound = &sound_;
    return s;
}

}  // namespace propwash
