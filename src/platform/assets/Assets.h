#pragma once
// Assets: everything under content/. JSON files become data assets (cached by
// path and type) and object templates (hierarchies kept in a dormant scene and
// cloned into live ones). Every error names the file and the JSON pointer of
// the field, falls back to the default and loading carries on.
//
// Content paths are relative to content/, without the extension, and may not
// leave it: absolute paths and ".." are refused.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/assets/DataAsset.h"
#include "platform/core/Fields.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"

namespace propwash {

class GameObject;
class Scene;

class Assets {
public:
    /// `root` is the content folder. Loads layers.json from it when present.
    explicit Assets(std::string root);
    ~Assets();

    const std::string& root() const { return root_; }
    const Layers& layers() const { return layers_; }

    /// Content path to a file path, or nothing (logged) if the path is unsafe.
    std::optional<std::string> FilePath(std::string_view contentPath, std::string_view extension = ".json") const;
    /// Parses content/<path>.json; a missing file or syntax error is logged with the file name.
    std::optional<Json> ReadJson(std::string_view contentPath) const;
    /// The bytes of content/<path><extension> (for binary data such as height grids);
    /// a missing file is logged with its name.
    std::optional<std::vector<uint8_t>> ReadBinary(std::string_view contentPath, std::string_view extension) const;
    /// The name used in messages: "content/<path>.json".
    static std::string DisplayFile(std::string_view contentPath);

    /// The data asset at `path`, loaded once and shared; nullptr (logged) if the file is
    /// missing or unreadable. A file with bad fields still loads, with defaults for them.
    template <class T>
    const T* Get(std::string_view path);

    /// The template hierarchy at `path` (kept inactive-safe in the dormant template scene),
    /// or nullptr (logged). Clone it into a live scene with Scene::Clone.
    GameObject* Template(std::string_view path);
    /// Builds an object hierarchy from its JSON description into `scene`, under `parent`.
    /// `file` names the source in messages. Lifecycle runs once the whole tree is built.
    GameObject* Instantiate(const Json& description, Scene& scene, GameObject* parent, LoadContext& ctx);
    /// Loads content/scenes/<name>.json into `scene`: its objects, in order. False if the
    /// file could not be read; bad entries inside it are logged and skipped.
    bool LoadScene(Scene& scene, std::string_view name);

    /// Number of files read so far (for load progress).
    int filesRead() const { return filesRead_; }

private:
    template <class T>
    friend const DataAsset* LoadAssetErased(Assets&, const std::string&, LoadContext&);

    GameObject* Build(const Json& j, Scene& scene, GameObject* parent, LoadContext& ctx, int depth);
    void ApplyObject(GameObject& o, const Json& j, LoadContext& ctx, int depth);
    void ResolveRefs(GameObject& root, LoadContext& ctx);
    void LoadLayers();

    std::string root_;
    Layers layers_;
    std::map<std::pair<std::string, std::type_index>, std::unique_ptr<DataAsset>> assets_;
    std::map<std::pair<std::string, std::type_index>, bool> failed_;
    std::unique_ptr<Scene> templates_;
    std::map<std::string, GameObject*, std::less<>> templateRoots_;
    mutable int filesRead_ = 0;
    std::vector<std::string> loading_;  ///< paths being loaded, to catch cycles
};

template <class T>
const T* Assets::Get(std::string_view pathView) {
    static_assert(std::is_base_of_v<DataAsset, T>, "Assets::Get loads data assets");
    std::string path(pathView);
    auto key = std::make_pair(path, std::type_index(typeid(T)));
    if (auto it = assets_.find(key); it != assets_.end()) return static_cast<const T*>(it->second.get());
    if (failed_.count(key)) return nullptr;
    for (auto& l : loading_)
        if (l == path) {
            Log::Error(DisplayFile(path) + ": refers to itself through its own assets");
            return nullptr;
        }
    auto json = ReadJson(path);
    if (!json) {
        failed_[key] = true;
        return nullptr;
    }
    auto asset = std::make_unique<T>();
    asset->assetPath_ = path;
    loading_.push_back(path);
    LoadContext ctx(DisplayFile(path), this);
    if (!json->is_object())
        ctx.Error("expected an object");
    else
        Fields::Load(*asset, *json, ctx);
    loading_.pop_back();
    asset->OnLoaded();
    const T* p = asset.get();
    assets_.emplace(key, std::move(asset));
    return p;
}

template <class T>
const DataAsset* LoadAssetErased(Assets& assets, const std::string& path, LoadContext&) {
    return assets.Get<T>(path);
}

}  // namespace propwash
