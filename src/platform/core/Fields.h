#pragma once
// Fields: a component or data asset lists its authored fields once,
//
//   void Reflect(Fields& f) override { f("mass", mass)("drag", drag)("target", target); }
//
// and that one list drives loading from JSON, cloning and debug dumps.
// Supported field types: bool, integers, float, double, std::string, enums (as
// integers), Vec2, Vec3, Quat (Euler degrees in JSON), Curve, Ref<T> (a path in
// the template), const T* for data assets (a content path), std::vector and
// std::array of these, and plain structs that have a Reflect(Fields&) member.
//
// Every number read must be finite and fit the field's type. A field may also state
// the range its numbers must lie in, right after it in the same list:
//
//   f("mass", mass).Range(0, 1e6)("offset", offset).Range(-1e4, 1e4);
//
// The range holds for every number the field carries: each component of a vector or
// rotation, each element of a list, each value of a curve (not its times or tangents).
// A number that breaks either rule is an error naming the file, the pointer, the value
// found and what was expected, and the field keeps its default.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/Curve.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace propwash {

class Assets;
class DataAsset;
class GameObject;
using Json = nlohmann::json;

/// Where a load is reading, so that every error names the file and the JSON pointer.
class LoadContext {
public:
    LoadContext(std::string file, Assets* assets) : file_(std::move(file)), assets_(assets) {}

    const std::string& file() const { return file_; }
    const std::string& pointer() const { return pointer_; }
    Assets* assets() const { return assets_; }
    /// Logs "file: /pointer: message" at error level.
    void Error(std::string_view message);
    void Warning(std::string_view message);
    int errors() const { return errors_; }

    /// The bounds every number read now must lie within (inclusive).
    struct NumberRange {
        double lo = -std::numeric_limits<double>::infinity();
        double hi = std::numeric_limits<double>::infinity();
    };
    const NumberRange& range() const { return range_; }
    /// Sets the range for the lifetime of the returned guard.
    struct RangeScope {
        LoadContext& ctx;
        NumberRange saved;
        ~RangeScope() { ctx.range_ = saved; }
    };
    [[nodiscard]] RangeScope WithRange(NumberRange r) {
        RangeScope s{*this, range_};
        range_ = r;
        return s;
    }

    /// Descends into a key or index for the lifetime of the returned guard.
    struct Scope {
        LoadContext& ctx;
        std::size_t length;
        ~Scope() { ctx.pointer_.resize(length); }
    };
    [[nodiscard]] Scope Enter(std::string_view key);
    [[nodiscard]] Scope Enter(std::size_t index);

    /// A reference to another object of the hierarchy being loaded, resolved once it is built.
    struct PendingRef {
        std::string path;                         ///< relative to the root of the hierarchy
        std::string pointer;                      ///< where it was written, for the error message
        std::function<bool(GameObject&)> assign;  ///< false when the target lacks the component
    };
    void AddPendingRef(std::string path, std::function<bool(GameObject&)> assign) {
        pendingRefs_.push_back({std::move(path), pointer_, std::move(assign)});
    }
    std::vector<PendingRef> TakePendingRefs() { return std::move(pendingRefs_); }

private:
    std::string file_;
    std::string pointer_;
    Assets* assets_;
    int errors_ = 0;
    NumberRange range_;
    std::vector<PendingRef> pendingRefs_;
};

/// Keys starting with "//" are comments in content files: never fields, never warned about.
bool IsCommentKey(std::string_view key);

/// Old object to its copy, for remapping references while cloning.
struct CloneMap {
    std::unordered_map<const Object*, Object*> map;
    Object* Find(const Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? nullptr : it->second;
    }
};

class Fields;

template <class T, class = void>
struct FieldTraits;  // specialised per supported type below

struct FieldOps {
    /// Reads the value; false (after logging through ctx) when the JSON has the wrong type.
    bool (*read)(void* field, const Json& j, LoadContext& ctx);
    void (*write)(const void* field, Json& out);
    void (*copy)(void* dst, const void* src, const CloneMap& map);
    /// Elements of a list field (0 for any other), so that a dump can summarise a huge one.
    std::size_t (*elements)(const void* field);
};

template <class T>
inline constexpr FieldOps kFieldOps = {
    [](void* f, const Json& j, LoadContext& ctx) { return FieldTraits<T>::Read(*static_cast<T*>(f), j, ctx); },
    [](const void* f, Json& out) { FieldTraits<T>::Write(*static_cast<const T*>(f), out); },
    [](void* d, const void* s, const CloneMap& m) {
        FieldTraits<T>::Copy(*static_cast<T*>(d), *static_cast<const T*>(s), m);
    },
    [](const void* f) -> std::size_t {
        if constexpr (!std::is_same_v<T, std::string> && requires(const T& t) { t.size(); })
            return static_cast<const T*>(f)->size();
        else
            return 0;
    },
};

class Fields {
public:
    struct Entry {
        const char* name;
        void* field;
        const FieldOps* ops;
        LoadContext::NumberRange range;  ///< bounds of every number of the field
    };

    template <class T>
    Fields& operator()(const char* name, T& field) {
        entries_.push_back({name, &field, &kFieldOps<T>, {}});
        return *this;
    }
    /// Bounds (inclusive) the numbers of the field listed just before.
    Fields& Range(double lo, double hi);
    const std::vector<Entry>& entries() const { return entries_; }

    /// Reads every listed field present in the JSON object; warns about keys no
    /// field claims (except those in `ignore`). False if any field had errors.
    template <class R>
    static bool Load(R& target, const Json& j, LoadContext& ctx, std::initializer_list<std::string_view> ignore = {}) {
        Fields f;
        target.Reflect(f);
        return f.LoadInto(j, ctx, ignore);
    }
    /// The fields as JSON. A list longer than `maxElements` is written as {"elements": n}
    /// (a terrain's heights have no place in a report).
    template <class R>
    static Json Dump(R& target, std::size_t maxElements = SIZE_MAX) {
        Fields f;
        target.Reflect(f);
        return f.DumpAll(maxElements);
    }
    /// Copies every field of `src` into `dst` (the same type), remapping references.
    template <class R>
    static void Copy(R& dst, const R& src, const CloneMap& map) {
        Fields fd, fs;
        dst.Reflect(fd);
        const_cast<R&>(src).Reflect(fs);
        fd.CopyFrom(fs, map);
    }

    bool LoadInto(const Json& j, LoadContext& ctx, std::initializer_list<std::string_view> ignore = {});
    Json DumpAll(std::size_t maxElements = SIZE_MAX) const;
    void CopyFrom(const Fields& src, const CloneMap& map);

private:
    std::vector<Entry> entries_;
};

// ---- field traits ------------------------------------------------------------------

/// Loads a data asset of type T by content path; defined in platform/assets/Assets.h.
template <class T>
const DataAsset* LoadAssetErased(Assets& assets, const std::string& path, LoadContext& ctx);

namespace detail {
const char* JsonTypeName(const Json& j);
bool ExpectNumber(const Json& j, LoadContext& ctx);
enum class NumberType { Float, Double };
/// A JSON number that is finite, fits `type` and lies within the context's range;
/// otherwise false, logged with the value found and what was expected.
bool ReadNumber(const Json& j, LoadContext& ctx, NumberType type, double& out);
/// A JSON whole number from `least` to `largest` (the field type's limits) and within
/// the context's range; otherwise false, logged like ReadNumber.
bool ReadWholeNumber(const Json& j, LoadContext& ctx, long long least, unsigned long long largest, long long& out);
bool ReadVecComponents(const Json& j, LoadContext& ctx, float* out, int n);
void ResolveAsset(const void*& out, const std::string& path, LoadContext& ctx,
                  const DataAsset* (*load)(Assets&, const std::string&, LoadContext&));
std::string AssetPath(const DataAsset* asset);
}  // namespace detail

template <class T>
struct SimpleCopy {
    static void Copy(T& d, const T& s, const CloneMap&) { d = s; }
};

template <>
struct FieldTraits<bool> : SimpleCopy<bool> {
    static bool Read(bool& v, const Json& j, LoadContext& ctx) {
        if (!j.is_boolean()) {
            ctx.Error(std::string("expected true or false, found ") + detail::JsonTypeName(j));
            return false;
        }
        v = j.get<bool>();
        return true;
    }
    static void Write(const bool& v, Json& out) { out = v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : SimpleCopy<T> {
    static bool Read(T& v, const Json& j, LoadContext& ctx) {
        long long x = 0;
        if (!detail::ReadWholeNumber(j, ctx, static_cast<long long>(std::numeric_limits<T>::min()),
                                     static_cast<unsigned long long>(std::numeric_limits<T>::max()), x))
            return false;
        v = static_cast<T>(x);
        return true;
    }
    static void Write(const T& v, Json& out) { out = v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> : SimpleCopy<T> {
    static bool Read(T& v, const Json& j, LoadContext& ctx) {
        std::underlying_type_t<T> raw{};
        if (!FieldTraits<std::underlying_type_t<T>>::Read(raw, j, ctx)) return false;
        v = static_cast<T>(raw);
        return true;
    }
    static void Write(const T& v, Json& out) { out = static_cast<std::underlying_type_t<T>>(v); }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> : SimpleCopy<T> {
    static bool Read(T& v, const Json& j, LoadContext& ctx) {
        double x = 0;
        constexpr auto type = sizeof(T) <= sizeof(float) ? detail::NumberType::Float : detail::NumberType::Double;
        if (!detail::ReadNumber(j, ctx, type, x)) return false;
        v = static_cast<T>(x);
        return true;
    }
    static void Write(const T& v, Json& out) { out = v; }
};

template <>
struct FieldTraits<std::string> : SimpleCopy<std::string> {
    static bool Read(std::string& v, const Json& j, LoadContext& ctx) {
        if (!j.is_string()) {
            ctx.Error(std::string("expected a text, found ") + detail::JsonTypeName(j));
            return false;
        }
        v = j.get<std::string>();
        return true;
    }
    static void Write(const std::string& v, Json& out) { out = v; }
};

template <>
struct FieldTraits<Vec2> : SimpleCopy<Vec2> {
    static bool Read(Vec2& v, const Json& j, LoadContext& ctx) {
        float c[2];
        if (!detail::ReadVecComponents(j, ctx, c, 2)) return false;
        v = {c[0], c[1]};
        return true;
    }
    static void Write(const Vec2& v, Json& out) { out = Json::array({v.x, v.y}); }
};

template <>
struct FieldTraits<Vec3> : SimpleCopy<Vec3> {
    static bool Read(Vec3& v, const Json& j, LoadContext& ctx) {
        float c[3];
        if (!detail::ReadVecComponents(j, ctx, c, 3)) return false;
        v = {c[0], c[1], c[2]};
        return true;
    }
    static void Write(const Vec3& v, Json& out) { out = Json::array({v.x, v.y, v.z}); }
};

/// Rotations are written as Euler degrees [x, y, z].
template <>
struct FieldTraits<Quat> : SimpleCopy<Quat> {
    static bool Read(Quat& v, const Json& j, LoadContext& ctx) {
        Vec3 e;
        if (!FieldTraits<Vec3>::Read(e, j, ctx)) return false;
        v = Quat::Euler(e);
        return true;
    }
    static void Write(const Quat& v, Json& out) { FieldTraits<Vec3>::Write(v.EulerAngles(), out); }
};

/// Free-form JSON kept as authored (reference tables, notes).
template <>
struct FieldTraits<Json> : SimpleCopy<Json> {
    static bool Read(Json& v, const Json& j, LoadContext&) {
        v = j;
        return true;
    }
    static void Write(const Json& v, Json& out) { out = v; }
};

template <>
struct FieldTraits<Curve> : SimpleCopy<Curve> {
    static bool Read(Curve& v, const Json& j, LoadContext& ctx);
    static void Write(const Curve& v, Json& out);
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static bool Read(std::vector<T>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error(std::string("expected an array, found ") + detail::JsonTypeName(j));
            return false;
        }
        std::vector<T> out(j.size());
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            auto scope = ctx.Enter(i);
            ok &= FieldTraits<T>::Read(out[i], j[i], ctx);
        }
        // One bad element keeps the whole list's default: a list with a hole in it (a
        // formation place at zero, say) does more harm than the authored default.
        if (ok) v = std::move(out);
        return ok;
    }
    static void Write(const std::vector<T>& v, Json& out) {
        out = Json::array();
        for (auto& e : v) {
            Json je;
            FieldTraits<T>::Write(e, je);
            out.push_back(std::move(je));
        }
    }
    static void Copy(std::vector<T>& d, const std::vector<T>& s, const CloneMap& m) {
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(d[i], s[i], m);
    }
};

template <class T, std::size_t N>
struct FieldTraits<std::array<T, N>> {
    static bool Read(std::array<T, N>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N) {
            ctx.Error("expected an array of " + std::to_string(N) + " elements");
            return false;
        }
        std::array<T, N> out = v;
        bool ok = true;
        for (std::size_t i = 0; i < N; ++i) {
            auto scope = ctx.Enter(i);
            ok &= FieldTraits<T>::Read(out[i], j[i], ctx);
        }
        if (ok) v = std::move(out);
        return ok;
    }
    static void Write(const std::array<T, N>& v, Json& out) {
        out = Json::array();
        for (auto& e : v) {
            Json je;
            FieldTraits<T>::Write(e, je);
            out.push_back(std::move(je));
        }
    }
    static void Copy(std::array<T, N>& d, const std::array<T, N>& s, const CloneMap& m) {
        for (std::size_t i = 0; i < N; ++i) FieldTraits<T>::Copy(d[i], s[i], m);
    }
};

/// A reference to another object of the same hierarchy: in JSON, a path of names
/// from the hierarchy's root ("Wing/LeftAileron"); "" is the root itself.
template <class T>
struct FieldTraits<Ref<T>> {
    static bool Read(Ref<T>& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v.Reset();
            return true;
        }
        if (!j.is_string()) {
            ctx.Error(std::string("expected a path to an object, found ") + detail::JsonTypeName(j));
            return false;
        }
        Ref<T>* target = &v;
        ctx.AddPendingRef(j.get<std::string>(), [target](GameObject& o) {
            if constexpr (std::is_same_v<T, GameObject>) {
                *target = &o;
            } else {
                T* c = o.template Get<T>();
                if (!c) return false;
                *target = c;
            }
            return true;
        });
        return true;
    }
    static void Write(const Ref<T>& v, Json& out) {
        T* p = v.get();
        if (!p)
            out = nullptr;
        else
            out = p->DisplayName();
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, const CloneMap& m) {
        T* p = s.get();
        if (Object* copy = m.Find(p))
            d = static_cast<T*>(copy);
        else
            d = p;
    }
};

/// A shared data asset: in JSON, its content path without the extension.
template <class T>
struct FieldTraits<const T*, std::enable_if_t<std::is_base_of_v<DataAsset, T>>> {
    static bool Read(const T*& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) {
            ctx.Error(std::string("expected an asset path, found ") + detail::JsonTypeName(j));
            return false;
        }
        const void* out = nullptr;
        detail::ResolveAsset(out, j.get<std::string>(), ctx, &LoadAssetErased<T>);
        v = static_cast<const T*>(static_cast<const DataAsset*>(out));
        return v != nullptr;
    }
    static void Write(const T* const& v, Json& out) {
        if (!v)
            out = nullptr;
        else
            out = detail::AssetPath(v);
    }
    static void Copy(const T*& d, const T* const& s, const CloneMap&) { d = s; }
};

/// A plain struct with its own Reflect: a nested JSON object.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_class_v<T> &&
                                       std::is_void_v<decltype(std::declval<T&>().Reflect(std::declval<Fields&>()))>>> {
    static bool Read(T& v, const Json& j, LoadContext& ctx) {
        if (!j.is_object()) {
            ctx.Error(std::string("expected an object, found ") + detail::JsonTypeName(j));
            return false;
        }
        return Fields::Load(v, j, ctx);
    }
    static void Write(const T& v, Json& out) { out = Fields::Dump(const_cast<T&>(v)); }
    static void Copy(T& d, const T& s, const CloneMap& m) { Fields::Copy(d, s, m); }
};

}  // namespace propwash
