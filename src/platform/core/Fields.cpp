#include "platform/core/Fields.h"

#include <algorithm>

#include "platform/assets/DataAsset.h"
#include "platform/core/Log.h"

namespace propwash {
namespace {

void AppendPointerToken(std::string& pointer, std::string_view token) {
    pointer += '/';
    for (char ch : token) {
        if (ch == '~')
            pointer += "~0";
        else if (ch == '/')
            pointer += "~1";
        else
            pointer += ch;
    }
}

}  // namespace

bool IsCommentKey(std::string_view key) { return key.rfind("//", 0) == 0; }

void LoadContext::Error(std::string_view message) {
    errors_++;
    Log::Error(file_ + ": " + (pointer_.empty() ? std::string("/") : pointer_) + ": " + std::string(message));
}

void LoadContext::Warning(std::string_view message) {
    Log::Warning(file_ + ": " + (pointer_.empty() ? std::string("/") : pointer_) + ": " + std::string(message));
}

LoadContext::Scope LoadContext::Enter(std::string_view key) {
    std::size_t len = pointer_.size();
    AppendPointerToken(pointer_, key);
    return {*this, len};
}

LoadContext::Scope LoadContext::Enter(std::size_t index) {
    std::size_t len = pointer_.size();
    pointer_ += '/';
    pointer_ += std::to_string(index);
    return {*this, len};
}

bool Fields::LoadInto(const Json& j, LoadContext& ctx, std::initializer_list<std::string_view> ignore) {
    if (!j.is_object()) {
        ctx.Error(std::string("expected an object, found ") + detail::JsonTypeName(j));
        return false;
    }
    int before = ctx.errors();
    for (auto& e : entries_) {
        auto it = j.find(e.name);
        if (it == j.end()) continue;
        auto scope = ctx.Enter(e.name);
        e.ops->read(e.field, *it, ctx);
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (IsCommentKey(key) || std::find(ignore.begin(), ignore.end(), key) != ignore.end()) continue;
        bool known = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return key == e.name; });
        if (!known) {
            auto scope = ctx.Enter(key);
            ctx.Warning("unknown field, ignored");
        }
    }
    return ctx.errors() == before;
}

Json Fields::DumpAll() const {
    Json out = Json::object();
    for (auto& e : entries_) {
        Json v;
        e.ops->write(e.field, v);
        out[e.name] = std::move(v);
    }
    return out;
}

void Fields::CopyFrom(const Fields& src, const CloneMap& map) {
    // Both lists come from the same Reflect of the same type, so they line up.
    std::size_t n = std::min(entries_.size(), src.entries_.size());
    for (std::size_t i = 0; i < n; ++i) entries_[i].ops->copy(entries_[i].field, src.entries_[i].field, map);
}

namespace detail {

const char* JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::boolean:
            return "true or false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "a whole number";
        case Json::value_t::number_float:
            return "a number";
        default:
            return "something else";
    }
}

bool ExpectNumber(const Json& j, LoadContext& ctx) {
    if (j.is_number()) return true;
    ctx.Error(std::string("expected a number, found ") + JsonTypeName(j));
    return false;
}

bool ReadVecComponents(const Json& j, LoadContext& ctx, float* out, int n) {
    if (!j.is_array() || int(j.size()) != n) {
        ctx.Error("expected an array of " + std::to_string(n) + " numbers, found " + JsonTypeName(j));
        return false;
    }
    for (int i = 0; i < n; ++i)
        if (!j[i].is_number()) {
            auto scope = ctx.Enter(std::size_t(i));
            ctx.Error(std::string("expected a number, found ") + JsonTypeName(j[i]));
            return false;
        }
    for (int i = 0; i < n; ++i) out[i] = j[i].get<float>();
    return true;
}

void ResolveAsset(const void*& out, const std::string& path, LoadContext& ctx,
                  const DataAsset* (*load)(Assets&, const std::string&, LoadContext&)) {
    out = nullptr;
    if (!ctx.assets()) {
        ctx.Error("no content library to load \"" + path + "\" from");
        return;
    }
    const DataAsset* a = load(*ctx.assets(), path, ctx);
    if (!a) ctx.Error("missing asset \"" + path + "\"");
    out = a;
}

std::string AssetPath(const DataAsset* asset) { return asset ? asset->assetPath() : std::string(); }

}  // namespace detail

bool FieldTraits<Curve>::Read(Curve& v, const Json& j, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("keys") || !j["keys"].is_array()) {
        ctx.Error("expected a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}");
        return false;
    }
    auto keysScope = ctx.Enter("keys");
    const Json& keys = j["keys"];
    std::vector<Curve::Key> out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto scope = ctx.Enter(i);
        const Json& k = keys[i];
        bool ok = k.is_array() && (k.size() == 2 || k.size() == 4) &&
                  std::all_of(k.begin(), k.end(), [](const Json& x) { return x.is_number(); });
        if (!ok) {
            ctx.Error("expected a key [time, value] or [time, value, inTangent, outTangent]");
            return false;
        }
        Curve::Key key{k[0].get<float>(), k[1].get<float>(), 0, 0};
        if (k.size() == 4) {
            key.inTangent = k[2].get<float>();
            key.outTangent = k[3].get<float>();
        }
        out.push_back(key);
    }
    v = Curve(std::move(out));
    return true;
}

void FieldTraits<Curve>::Write(const Curve& v, Json& out) {
    Json keys = Json::array();
    for (auto& k : v.keys()) keys.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
    out = Json{{"keys", keys}};
}

}  // namespace propwash
