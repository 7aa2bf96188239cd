/*
 * Moves authored fields between JSON and live objects, driven by the entry list a Reflect call
 * builds. LoadInto enters each key on the context and sets that field's range. It then calls the
 * type's read function, which mostly ends in the number, vector, asset or curve readers below.
 * Those readers rely on the context's pointer and range, which guards restore on scope exit.
 * Failures travel through the context's error count, so a load carries on past a bad field and
 * reports the rest too.
 */
#include "platform/core/Fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/assets/DataAsset.h"
#include "platform/core/JsonRead.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace propwash {
namespace {

/// A number as a modder would write it: whole numbers in full, others in the shortest
/// form that reads back the same; "inf" or "nan".
std::string NumberText(double x) {
    // 250.0 gives "250". The 1e15 limit keeps the cast well inside long long and leaves larger
    // values to the exponent form below.
    if (std::isfinite(x) && std::fabs(x) < 1e15 && x == std::nearbyint(x)) return std::to_string((long long)x);
    char buf[32];
    // Adds digits until the text parses back to x: 0.25 prints as "0.2" at one digit, which fails,
    // then "0.25" at two. Seventeen digits are enough for any double. Infinity and NaN leave on
    // the first pass, since NaN never equals itself.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, x);
        if (!std::isfinite(x) || std::strtod(buf, nullptr) == x) break;
    }
    return buf;
}

/// ", expected a number from 0 to 1000000"; "" without bounds.
std::string RangeText(const LoadContext::NumberRange& r) {
    bool hasLo = std::isfinite(r.lo), hasHi = std::isfinite(r.hi);
    if (hasLo && hasHi) return Cat(" from ", NumberText(r.lo), " to ", NumberText(r.hi));
    if (hasLo) return Cat(" of at least ", NumberText(r.lo));
    if (hasHi) return Cat(" of at most ", NumberText(r.hi));
    return "";
}

}  // namespace

// Starting rfind at position 0 makes this a prefix test; the rest of the key is not searched.
bool IsCommentKey(std::string_view key) { return key.rfind("//", 0) == 0; }

void LoadContext::Error(std::string_view message) {
    // LoadInto compares this count before and after to decide its result, so Warning must leave it
    // alone.
    errors_++;
    Log::Error(file_ + ": " + (pointer_.empty() ? std::string("/") : pointer_) + ": " + std::string(message));
}

void LoadContext::Warning(std::string_view message) {
    Log::Warning(file_ + ": " + (pointer_.empty() ? std::string("/") : pointer_) + ": " + std::string(message));
}

LoadContext::Scope LoadContext::Enter(std::string_view key) {
    // The old length is all the guard needs to undo this step: entering "mass" at "/wing" gives
    // "/wing/mass", and the guard cuts it back to 5 characters. Guards must therefore end in
    // reverse order of creation.
    std::size_t len = pointer_.size();
    pointer_ += '/';
    pointer_ += JsonPointerToken(key);
    return {*this, len};
}

LoadContext::Scope LoadContext::Enter(std::size_t index) {
    std::size_t len = pointer_.size();
    pointer_ += '/';
    pointer_ += std::to_string(index);
    return {*this, len};
}

Fields& Fields::Range(double lo, double hi) {
    // Applies to the entry added last, so it must directly follow its field; on an empty list it
    // does nothing.
    if (!entries_.empty()) entries_.back().range = {lo, hi};
    return *this;
}

bool Fields::LoadInto(const Json& j, LoadContext& ctx, std::initializer_list<std::string_view> ignore) {
    if (!j.is_object()) {
        ctx.Error(std::string("expected an object, found ") + detail::JsonTypeName(j));
        return false;
    }
    // Only errors added from here on count, including those of nested structs, so earlier failures
    // in the same context do not fail this object.
    int before = ctx.errors();
    for (auto& e : entries_) {
        auto it = j.find(e.name);
        // An absent key is no error; the field keeps the value it already has.
        if (it == j.end()) continue;
        auto scope = ctx.Enter(e.name);
        // The entry's own range replaces the surrounding one instead of narrowing it; a field
        // listed without Range gets infinite bounds.
        auto range = ctx.WithRange(e.range);
        // The returned bool is dropped on purpose: the error count already records a failure, and
        // the loop goes on to the next field.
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

Json Fields::DumpAll(std::size_t maxElements) const {
    Json out = Json::object();
    for (auto& e : entries_) {
        // Counted before writing, so an oversized list is never converted. A list of exactly
        // maxElements is still written in full.
        if (std::size_t n = e.ops->elements(e.field); n > maxElements) {
            out[e.name] = Json{{"elements", n}};
            continue;
        }
        Json v;
        e.ops->write(e.field, v);
        out[e.name] = std::move(v);
    }
    return out;
}

void Fields::CopyFrom(const Fields& src, const CloneMap& map) {
    // Both lists come from the same Reflect of the same type, so they line up.
    std::size_t n = std::min(entries_.size(), src.entries_.size());
    // The map lets reference fields point at the copy of their target when that target was cloned
    // too.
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
        // The JSON parser stores 5 as unsigned and -5 as signed; both read as whole numbers to an
        // author.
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

// Writes out only on success. The order of tests picks the message: with Range(0, 1e6), 1e39 is
// reported as out of range; without bounds it passes that test and fails the float limit, which
// protects the caller's cast to float.
bool ReadNumber(const Json& j, LoadContext& ctx, NumberType type, double& out) {
    if (!ExpectNumber(j, ctx)) return false;
    const double x = j.get<double>();
    const LoadContext::NumberRange& r = ctx.range();
    const double largest =
        type == NumberType::Float ? double(std::numeric_limits<float>::max()) : std::numeric_limits<double>::max();
    if (!std::isfinite(x)) {
        ctx.Error(Cat("found ", NumberText(x), ", expected a finite number", RangeText(r)));
        return false;
    }
    if (!(x >= r.lo && x <= r.hi)) {
        ctx.Error(Cat("found ", NumberText(x), ", expected a number", RangeText(r)));
        return false;
    }
    if (std::fabs(x) > largest) {
        char floatMax[16];  // the float's own shortest form, 3.4028235e+38
        std::snprintf(floatMax, sizeof floatMax, "%.8g", double(std::numeric_limits<float>::max()));
        ctx.Error(
            Cat("found ", NumberText(x), ", expected a number that fits a float (at most ", floatMax, " in size)"));
        return false;
    }
    out = x;
    return true;
}

bool ReadWholeNumber(const Json& j, LoadContext& ctx, long long least, unsigned long long largest, long long& out) {
    // True for signed and unsigned storage, but not for 3.0, which JSON holds as a float.
    if (!j.is_number_integer()) {
        ctx.Error(std::string("expected a whole number, found ") + JsonTypeName(j));
        return false;
    }
    // The result travels as a long long, so even an unsigned 64-bit field accepts at most
    // 9223372036854775807.
    largest = std::min(largest, static_cast<unsigned long long>(std::numeric_limits<long long>::max()));
    const LoadContext::NumberRange& r = ctx.range();
    // The tighter of type limit and authored range wins on each side: an 8-bit unsigned field with
    // Range(-5, 100) accepts 0 to 100.
    long double lo = std::max(static_cast<long double>(least), static_cast<long double>(r.lo));
    long double hi = std::min(static_cast<long double>(largest), static_cast<long double>(r.hi));
    const bool isUnsigned = j.is_number_unsigned();
    const unsigned long long u = isUnsigned ? j.get<unsigned long long>() : 0;
    const long long x = isUnsigned ? 0 : j.get<long long>();
    const long double value = isUnsigned ? static_cast<long double>(u) : static_cast<long double>(x);
    // The integer comparison is exact. Where long double is no wider than double,
    // 9223372036854775807 rounds up to 9223372036854775808, and the floating test alone would let
    // that value through.
    if ((isUnsigned && u > largest) || value < lo || value > hi) {
        std::string found = isUnsigned ? std::to_string(u) : std::to_string(x);
        ctx.Error(Cat("found ", found, ", expected a whole number",
                      RangeText({static_cast<double>(lo), static_cast<double>(hi)})));
        return false;
    }
    out = isUnsigned ? static_cast<long long>(u) : x;
    return true;
}

bool ReadVecComponents(const Json& j, LoadContext& ctx, float* out, int n) {
    if (!j.is_array() || int(j.size()) != n) {
        ctx.Error("expected an array of " + std::to_string(n) + " numbers, found " + JsonTypeName(j));
        return false;
    }
    // Components are staged here so that a bad third one leaves out untouched. The buffer limits n
    // to 4.
    double c[4];
    for (int i = 0; i < n; ++i) {
        auto scope = ctx.Enter(std::size_t(i));
        if (!ReadNumber(j[i], ctx, NumberType::Float, c[i])) return false;
    }
    for (int i = 0; i < n; ++i) out[i] = float(c[i]);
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
    // The void pointer holds a DataAsset address, so a caller must cast back to DataAsset before
    // casting down to the concrete type.
    out = a;
}

std::string AssetPath(const DataAsset* asset) { return asset ? asset->assetPath() : std::string(); }

}  // namespace detail

bool FieldTraits<Curve>::Read(Curve& v, const Json& j, LoadContext& ctx) {
    // The order matters: indexing a const object with a missing key is undefined, so contains must
    // come first.
    if (!j.is_object() || !j.contains("keys") || !j["keys"].is_array()) {
        ctx.Error("expected a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}");
        return false;
    }
    const LoadContext::NumberRange valueRange = ctx.range();
    auto keysScope = ctx.Enter("keys");
    const Json& keys = j["keys"];
    std::vector<Curve::Key> out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto scope = ctx.Enter(i);
        const Json& k = keys[i];
        // Three numbers are refused, since a lone tangent would be ambiguous; with two, both
        // tangents stay 0.
        bool ok = k.is_array() && (k.size() == 2 || k.size() == 4) &&
                  std::all_of(k.begin(), k.end(), [](const Json& x) { return x.is_number(); });
        if (!ok) {
            ctx.Error("expected a key [time, value] or [time, value, inTangent, outTangent]");
            return false;
        }
        // The field's range bounds the values; times and tangents need only be finite floats.
        double c[4] = {0, 0, 0, 0};
        for (std::size_t n = 0; n < k.size(); ++n) {
            auto component = ctx.Enter(n);
            // Under Range(0, 1), the key [5, 0.8] passes because 5 is a time, while [5, 1.2] fails
            // at index 1.
            auto range = ctx.WithRange(n == 1 ? valueRange : LoadContext::NumberRange{});
            if (!detail::ReadNumber(k[n], ctx, detail::NumberType::Float, c[n])) return false;
        }
        out.push_back({float(c[0]), float(c[1]), float(c[2]), float(c[3])});
    }
    // Reached only when every key was read, so one bad key leaves the old curve whole.
    v = Curve(std::move(out));
    return true;
}

void FieldTraits<Curve>::Write(const Curve& v, Json& out) {
    Json keys = Json::array();
    // Uses the four-number form, which Read accepts.
    for (auto& k : v.keys()) keys.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
    out = Json{{"keys", keys}};
}

}  // namespace propwash
