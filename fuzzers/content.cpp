// Content JSON from arbitrary text, through the reflected fields: parsed with the
// nesting bound, built as an object template into a live headless scene that then
// plays a few frames (a scene file's "objects" too), and loaded as every kind of data
// asset, whose fields are then dumped back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "flight/AirfoilPreset.h"
#include "game/AircraftCard.h"
#include "game/Formation.h"
#include "objects/MaterialsList.h"
#include "objects/PartMaterial.h"
#include "platform/assets/Assets.h"
#include "platform/core/JsonRead.h"
#include "platform/core/Scene.h"
#include "platform/render/MaterialAsset.h"
#include "platform/render/MeshAsset.h"
#include "platform/sound/Mixer.h"
#include "ui/UIStyle.h"

using namespace propwash;

namespace {

template <class T>
void LoadAsData(const Json& json, Assets& assets) {
    T asset;
    LoadContext ctx("content/fuzz.json", &assets);
    if (json.is_object()) (void)Fields::Load(asset, json, ctx);
    asset.OnLoaded();
    (void)Fields::Dump(asset);
}

void LoadAsObjects(const Json& json) {
    fuzz::HeadlessWorld world;
    Scene scene(world.services, "fuzz");
    Assets& assets = fuzz::SharedAssets();
    LoadContext ctx("content/fuzz.json", &assets);
    (void)assets.Instantiate(json, scene, nullptr, ctx);
    if (json.is_object())
        if (auto it = json.find("objects"); it != json.end() && it->is_array())
            for (const Json& entry : *it) {
                LoadContext entryCtx("content/fuzz.json", &assets);
                (void)assets.Instantiate(entry, scene, nullptr, entryCtx);
            }
    for (int i = 0; i < 3; ++i) world.Frame(scene);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Assets& assets = fuzz::SharedAssets();
    auto parsed = ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.json) return 0;
    const Json& json = *parsed.json;
    LoadAsObjects(json);
    LoadAsData<AirfoilPreset>(json, assets);
    LoadAsData<PartMaterial>(json, assets);
    LoadAsData<MaterialsList>(json, assets);
    LoadAsData<MaterialAsset>(json, assets);
    LoadAsData<MeshAsset>(json, assets);
    LoadAsData<Formation>(json, assets);
    LoadAsData<AircraftCard>(json, assets);
    LoadAsData<AircraftsList>(json, assets);
    LoadAsData<UIStyle>(json, assets);
    LoadAsData<MixerAsset>(json, assets);
    return 0;
}
