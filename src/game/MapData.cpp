#include "game/MapData.h"

#include <algorithm>

#include "platform/assets/Assets.h"

namespace propwash {
bool FieldTraits<HeightMapField>::Read(HeightMapField& v, const Json& j, LoadContext& ctx) {
    if (!j.is_string()) {
        ctx.Error(std::string("expected the path of a height grid, found ") + detail::JsonTypeName(j));
        return false;
    }
    std::string path = j.get<std::string>();
    if (!ctx.assets()) {
        ctx.Error("no content library to load \"" + path + "\" from");
        return false;
    }
    auto bytes = ctx.assets()->ReadBinary(path, ".heights");
    if (!bytes) {
        ctx.Error("missing height grid \"" + path + "\"");
        return false;
    }
    std::string error;
    auto grid = HeightGrid::Parse(*bytes, error);
    if (!grid) {
        const std::string file = "content/" + path + ".heights";
        ctx.Error(file + ": " + error);
        return false;
    }
    v.path = path;
    v.grid = std::move(*grid);
    return true;
}

void MapData::Reflect(Fields& f) {
    f("temperature", temperature)("winterOffset", winterOffset)("maxHeight", maxHeight)("heightMap", heightMap)(
        "assignedScene", assignedScene)("upRef", upRef)("downRef", downRef)("rightRef", rightRef)("leftRef", leftRef)(
        "defaultSize", defaultSize);
}

Vec3 MapData::RealMapPosition(Vec2 rel, float altitude) const {
    float x = std::clamp(rel.x, 0.0f, 1.0f), y = std::clamp(rel.y, 0.0f, 1.0f);
    return {leftRef + (rightRef - leftRef) * x, altitude, downRef + (upRef - downRef) * y};
}

}  // namespace propwash
