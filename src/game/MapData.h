#pragma once
// MapData: one flight scene's map: the world extent of its picture, the scene to
// load, the terrain height grid and the day's temperature curve.

#include <string>

#include "game/HeightGrid.h"
#include "platform/core/Component.h"
#include "platform/core/Curve.h"
#include "platform/core/Fields.h"

namespace propwash {

/// A height grid field: in content, the path of a .heights file ("maps/channel").
struct HeightMapField {
    std::string path;
    HeightGrid grid;
};

template <>
struct FieldTraits<HeightMapField> : SimpleCopy<HeightMapField> {
    static bool Read(HeightMapField& v, const Json& j, LoadContext& ctx);
    static void Write(const HeightMapField& v, Json& out) { out = v.path; }
};

class MapData final : public Component {
    PROPWASH_COMPONENT(MapData)
public:
    void Reflect(Fields& f) override;

    /// World position of a point of the map picture: x and y in [0, 1] from its left and
    /// bottom edges (clamped), at `altitude` m.
    Vec3 RealMapPosition(Vec2 relativePosition, float altitude) const;

    Curve temperature;                       ///< °C at sea level by hour of day (0 to 24)
    float winterOffset = 10;                 ///< °C taken off in winter
    float maxHeight = 300;                   ///< m, the height the top of the 16-bit range stands for
    HeightMapField heightMap;                ///< the terrain height grid
    std::string assignedScene = "Map";       ///< the flight scene this map belongs to
    float upRef = 1000, downRef = -1000;     ///< m, world z of the picture's top and bottom edges
    float rightRef = 1000, leftRef = -1000;  ///< m, world x of the picture's right and left edges
    Vec2 defaultSize{1024, 1024};            ///< UI units, the picture's size
};

}  // namespace propwash
