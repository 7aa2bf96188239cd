#pragma once
// Material: how a surface is shaded (shader, colour, texture, blending and named
// float parameters). Shared as std::shared_ptr<const Material>; per-object values
// go in a PropertyBlock on the renderer, so one material serves many objects.
// In content: {"shader": "Standard", "color": [r, g, b], "blend": "Transparent",
// "floats": {"_Glossiness": 0.4}}.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Image.h"
#include "platform/render/NamedEnum.h"

namespace propwash {

/// Named float values: a material's parameters, or a renderer's per-object overrides.
class PropertyBlock {
public:
    struct Entry {
        std::string name;
        float value = 0;
    };

    void SetFloat(std::string_view name, float value);
    /// The value set under `name`, or `fallback`.
    float GetFloat(std::string_view name, float fallback = 0) const;
    bool Has(std::string_view name) const;
    void Clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    /// In the order first set.
    const std::vector<Entry>& entries() const { return entries_; }
    bool operator==(const PropertyBlock&) const = default;

private:
    std::vector<Entry> entries_;
};

enum class BlendMode { Opaque, Transparent, Additive };
inline constexpr EnumName<BlendMode> kBlendModeNames[] = {
    {BlendMode::Opaque, "Opaque"}, {BlendMode::Transparent, "Transparent"}, {BlendMode::Additive, "Additive"}};
template <>
struct FieldTraits<BlendMode> : NamedEnumTraits<BlendMode, kBlendModeNames> {};

struct Material {
    void Reflect(Fields& f);

    std::string name;                 ///< the content path for authored materials
    std::string shader = "Standard";  ///< "Standard" (lit), "Unlit", "Particle", "Line", ...
    Color color;
    ImageRef texture;  ///< none: the colour alone
    BlendMode blend = BlendMode::Opaque;
    bool doubleSided = false;
    PropertyBlock floats;  ///< shader parameters
};

using MaterialRef = std::shared_ptr<const Material>;

/// A property block is a JSON object of names and numbers.
template <>
struct FieldTraits<PropertyBlock> : SimpleCopy<PropertyBlock> {
    static bool Read(PropertyBlock& v, const Json& j, LoadContext& ctx);
    static void Write(const PropertyBlock& v, Json& out);
};

}  // namespace propwash
