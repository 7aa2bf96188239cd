#include "platform/assets/Assets.h"

#include <filesystem>

#include "platform/app/FileRead.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonRead.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"

namespace propwash {
namespace {

constexpr int kMaxDepth = 64;  // deeper hierarchies are refused: almost surely a template cycle

}  // namespace

Assets::Assets(std::string root) : root_(std::move(root)) {
    templates_ = std::make_unique<Scene>(SceneServices{}, "templates", Scene::Kind::Dormant);
    LoadLayers();
    templates_->layers() = layers_;
}

Assets::~Assets() = default;

std::string Assets::DisplayFile(std::string_view contentPath) {
    return "content/" + std::string(contentPath) + ".json";
}

std::optional<std::string> Assets::FilePath(std::string_view contentPath, std::string_view extension) const {
    std::filesystem::path p{std::string(contentPath)};
    bool safe = !contentPath.empty() && !p.is_absolute() && contentPath.find('\\') == std::string_view::npos;
    for (auto& part : p)
        if (part == "..") safe = false;
    if (!safe) {
        Log::Error(Cat("content path \"", contentPath, "\" refused: it must stay inside content/"));
        return std::nullopt;
    }
    return (std::filesystem::path(root_) / (std::string(contentPath) + std::string(extension))).string();
}

std::optional<Json> Assets::ReadJson(std::string_view contentPath) const {
    auto file = FilePath(contentPath);
    if (!file) return std::nullopt;
    FileReadResult read = ReadRegularFile(*file, FileLimits::content);
    if (!read.bytes) {
        Log::Error(Cat(DisplayFile(contentPath), ": cannot be read (",
                       read.error == FileReadError::Missing ? std::string("missing file") : read.why, ")"));
        return std::nullopt;
    }
    filesRead_++;
    JsonParseResult parsed = ParseJson(*read.bytes, /*comments=*/true);
    if (!parsed.json) {
        Log::Error(Cat(DisplayFile(contentPath), ": ", parsed.error));
        return std::nullopt;
    }
    return std::move(parsed.json);
}

std::optional<std::vector<uint8_t>> Assets::ReadBinary(std::string_view contentPath, std::string_view extension) const {
    auto file = FilePath(contentPath, extension);
    if (!file) return std::nullopt;
    FileReadResult read = ReadRegularFile(*file, FileLimits::heightGrid);
    if (!read.bytes) {
        Log::Error(Cat("content/", contentPath, extension, ": cannot be read (",
                       read.error == FileReadError::Missing ? std::string("missing file") : read.why, ")"));
        return std::nullopt;
    }
    filesRead_++;
    return std::vector<uint8_t>(read.bytes->begin(), read.bytes->end());
}

void Assets::LoadLayers() {
    auto file = FilePath("layers");
    if (!file || !std::filesystem::exists(*file)) return;
    auto j = ReadJson("layers");
    if (!j) return;
    LoadContext ctx(DisplayFile("layers"), this);
    if (auto it = j->find("names"); it != j->end()) {
        auto scope = ctx.Enter("names");
        if (!it->is_object())
            ctx.Error("expected an object of layer number to name");
        else
            for (auto n = it->begin(); n != it->end(); ++n) {
                auto s = ctx.Enter(n.key());
                int layer = -1;
                try {
                    layer = std::stoi(n.key());
                } catch (...) {
                }
                if (layer < 0 || layer > 31 || !n->is_string())
                    ctx.Error("expected a layer number 0 to 31 and a name");
                else
                    layers_.SetName(layer, n->get<std::string>());
            }
    }
    if (auto it = j->find("ignoreCollisions"); it != j->end()) {
        auto scope = ctx.Enter("ignoreCollisions");
        if (!it->is_array())
            ctx.Error("expected an array of layer-name pairs");
        else
            for (std::size_t i = 0; i < it->size(); ++i) {
                auto s = ctx.Enter(i);
                const Json& pair = (*it)[i];
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                    ctx.Error("expected a pair of layer names");
                    continue;
                }
                int a = layers_.NameToLayer(pair[0].get<std::string>());
                int b = layers_.NameToLayer(pair[1].get<std::string>());
                if (a < 0 || b < 0)
                    ctx.Error("unknown layer name");
                else
                    layers_.SetCollides(a, b, false);
            }
    }
}

// ---- hierarchies -------------------------------------------------------------------

GameObject* Assets::Template(std::string_view pathView) {
    std::string path(pathView);
    if (auto it = templateRoots_.find(path); it != templateRoots_.end()) return it->second;
    auto j = ReadJson(path);
    if (!j) {
        templateRoots_[path] = nullptr;
        return nullptr;
    }
    LoadContext ctx(DisplayFile(path), this);
    loading_.push_back(path);
    GameObject* root = Instantiate(*j, *templates_, nullptr, ctx);
    loading_.pop_back();
    templateRoots_[path] = root;
    return root;
}

GameObject* Assets::Instantiate(const Json& j, Scene& scene, GameObject* parent, LoadContext& ctx) {
    GameObject* root = Build(j, scene, parent, ctx, 0);
    if (!root) return nullptr;
    ResolveRefs(*root, ctx);
    scene.RunCreation(*root);
    return root;
}

GameObject* Assets::Build(const Json& j, Scene& scene, GameObject* parent, LoadContext& ctx, int depth) {
    if (!j.is_object()) {
        ctx.Error(std::string("expected an object description, found ") + detail::JsonTypeName(j));
        return nullptr;
    }
    if (depth > kMaxDepth) {
        ctx.Error("hierarchy too deep (a template that contains itself?)");
        return nullptr;
    }
    std::string name = "Object";
    if (auto it = j.find("name"); it != j.end() && it->is_string()) name = it->get<std::string>();
    GameObject* o = scene.Create(name, parent);

    // An object may start from another template's description and then override it.
    if (auto it = j.find("template"); it != j.end()) {
        auto scope = ctx.Enter("template");
        if (!it->is_string()) {
            ctx.Error("expected a template path");
        } else {
            std::string tpath = it->get<std::string>();
            bool cycle = std::find(loading_.begin(), loading_.end(), tpath) != loading_.end();
            if (cycle) {
                ctx.Error("template \"" + tpath + "\" includes itself");
            } else if (auto tj = ReadJson(tpath)) {
                loading_.push_back(tpath);
                LoadContext inner(DisplayFile(tpath), this);
                ApplyObject(*o, *tj, inner, depth + 1);
                // References inside the included template are relative to its own root.
                ResolveRefs(*o, inner);
                loading_.pop_back();
            } else {
                ctx.Error("missing template \"" + tpath + "\"");
            }
        }
    }
    ApplyObject(*o, j, ctx, depth);
    return o;
}

void Assets::ApplyObject(GameObject& o, const Json& j, LoadContext& ctx, int depth) {
    static const char* known[] = {"name",     "tag",   "layer",      "active",   "position",
                                  "rotation", "scale", "components", "children", "template"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!IsCommentKey(it.key()) && std::find(std::begin(known), std::end(known), it.key()) == std::end(known)) {
            auto scope = ctx.Enter(it.key());
            ctx.Warning("unknown field, ignored");
        }
    }
    if (auto it = j.find("name"); it != j.end()) {
        auto scope = ctx.Enter("name");
        std::string name = o.name();
        if (FieldTraits<std::string>::Read(name, *it, ctx)) o.SetName(name);
    }
    if (auto it = j.find("tag"); it != j.end()) {
        auto scope = ctx.Enter("tag");
        std::string tag;
        if (FieldTraits<std::string>::Read(tag, *it, ctx)) o.SetTag(tag);
    }
    if (auto it = j.find("layer"); it != j.end()) {
        auto scope = ctx.Enter("layer");
        if (it->is_string()) {
            int l = layers_.NameToLayer(it->get<std::string>());
            if (l < 0)
                ctx.Error("unknown layer \"" + it->get<std::string>() + "\"");
            else
                o.SetLayer(l);
        } else if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 31) {
            o.SetLayer(it->get<int>());
        } else {
            ctx.Error("expected a layer name or a number 0 to 31");
        }
    }
    if (auto it = j.find("active"); it != j.end()) {
        auto scope = ctx.Enter("active");
        bool active = true;
        if (FieldTraits<bool>::Read(active, *it, ctx)) o.SetActive(active);
    }
    Transform& t = o.transform();
    if (auto it = j.find("position"); it != j.end()) {
        auto scope = ctx.Enter("position");
        Vec3 p;
        if (FieldTraits<Vec3>::Read(p, *it, ctx)) t.SetLocalPosition(p);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        auto scope = ctx.Enter("rotation");
        Quat q;
        if (FieldTraits<Quat>::Read(q, *it, ctx)) t.SetLocalRotation(q);
    }
    if (auto it = j.find("scale"); it != j.end()) {
        auto scope = ctx.Enter("scale");
        Vec3 s;
        if (FieldTraits<Vec3>::Read(s, *it, ctx)) t.SetLocalScale(s);
    }
    if (auto it = j.find("components"); it != j.end()) {
        auto scope = ctx.Enter("components");
        if (!it->is_array())
            ctx.Error("expected an array of components");
        else
            for (std::size_t i = 0; i < it->size(); ++i) {
                auto s = ctx.Enter(i);
                const Json& cj = (*it)[i];
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    ctx.Error("expected a component {\"type\": name, ...}");
                    continue;
                }
                std::string type = cj["type"].get<std::string>();
                auto component = ComponentTypes::Create(type);
                if (!component) {
                    auto ts = ctx.Enter("type");
                    ctx.Error("unknown component type \"" + type + "\", skipped");
                    continue;
                }
                if (auto e = cj.find("enabled"); e != cj.end()) {
                    auto es = ctx.Enter("enabled");
                    bool enabled = true;
                    if (FieldTraits<bool>::Read(enabled, *e, ctx)) component->SetEnabled(enabled);
                }
                Fields f;
                component->Reflect(f);
                f.LoadInto(cj, ctx, {"type", "enabled"});
                o.AddComponent(std::move(component), false);
            }
    }
    if (auto it = j.find("children"); it != j.end()) {
        auto scope = ctx.Enter("children");
        if (!it->is_array())
            ctx.Error("expected an array of objects");
        else
            for (std::size_t i = 0; i < it->size(); ++i) {
                auto s = ctx.Enter(i);
                Build((*it)[i], o.scene(), &o, ctx, depth + 1);
            }
    }
}

void Assets::ResolveRefs(GameObject& root, LoadContext& ctx) {
    for (auto& ref : ctx.TakePendingRefs()) {
        // "/Name/Child" starts at the scene's roots; anything else inside this hierarchy.
        GameObject* target = ref.path.empty()          ? &root
                             : ref.path.front() == '/' ? root.scene().Find(std::string_view(ref.path).substr(1))
                                                       : root.Find(ref.path);
        std::string problem;
        if (!target)
            problem = "no object at \"" + ref.path + "\" in this hierarchy";
        else if (!ref.assign(*target))
            problem = "the object at \"" + ref.path + "\" lacks the component this field needs";
        if (!problem.empty()) {
            Log::Error(ctx.file() + ": " + ref.pointer + ": " + problem);
        }
    }
}

bool Assets::LoadScene(Scene& scene, std::string_view name) {
    std::string path = "scenes/" + std::string(name);
    auto j = ReadJson(path);
    if (!j) return false;
    LoadContext ctx(DisplayFile(path), this);
    if (!j->is_object() || !j->contains("objects") || !(*j)["objects"].is_array()) {
        ctx.Error("expected {\"objects\": [...]}");
        return false;
    }
    const Json& objects = (*j)["objects"];
    // Build everything first, so references may point from one root to another
    // ("/Map"), then create it together, so the scene's manager is created before
    // the objects that read it.
    std::vector<GameObject*> roots;
    std::vector<std::unique_ptr<LoadContext>> contexts;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto rootCtx = std::make_unique<LoadContext>(ctx.file(), this);
        auto s1 = rootCtx->Enter("objects");
        auto s2 = rootCtx->Enter(i);
        if (GameObject* o = Build(objects[i], scene, nullptr, *rootCtx, 0)) {
            roots.push_back(o);
            contexts.push_back(std::move(rootCtx));
        }
    }
    for (std::size_t i = 0; i < roots.size(); ++i) ResolveRefs(*roots[i], *contexts[i]);
    scene.RunCreation(roots);
    return true;
}

}  // namespace propwash
