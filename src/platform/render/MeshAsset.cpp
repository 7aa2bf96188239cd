#include "platform/render/MeshAsset.h"

#include "platform/assets/Assets.h"
#include "platform/render/MeshBuilder.h"

namespace propwash {

void MeshShape::Reflect(Fields& f) {
    f("shape", shape)("size", size)("radius", radius)("height", height)("segments", segments)("rings", rings);
    f("cells", cells)("position", position)("rotation", rotation)("scale", scale);
}

Mesh MeshShape::Build() const {
    Mesh m;
    switch (shape) {
        case MeshShapeKind::Box:
            m = MeshBuilder::Box(size);
            break;
        case MeshShapeKind::Sphere:
            m = MeshBuilder::Sphere(radius, segments, rings);
            break;
        case MeshShapeKind::Cylinder:
            m = MeshBuilder::Cylinder(radius, height, segments);
            break;
        case MeshShapeKind::Plane:
            m = MeshBuilder::Grid({size.x, size.z}, cells, cells, {}, {-size.x * 0.5f, -size.z * 0.5f});
            break;
    }
    if (position == Vec3{} && rotation == Quat{} && scale == Vec3::One()) return m;
    MeshPart part{&m, Mat4::TRS(position, rotation, scale)};
    Mesh moved = MeshBuilder::Merge({&part, 1});
    moved.name = m.name;
    return moved;
}

Mesh MeshDescription::Build() const {
    if (parts.size() == 1) return parts[0].Build();
    std::vector<Mesh> built;
    built.reserve(parts.size());
    for (const MeshShape& s : parts) built.push_back(s.Build());
    std::vector<MeshPart> list;
    for (const Mesh& m : built) list.push_back({&m, Mat4::Identity()});
    return MeshBuilder::Merge(list);
}

void MeshAsset::OnLoaded() {
    Mesh m = description.Build();
    m.name = assetPath();
    mesh = std::make_shared<const Mesh>(std::move(m));
}

bool FieldTraits<MeshRef>::Read(MeshRef& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return true;
    }
    if (j.is_string()) {
        if (!ctx.assets()) {
            ctx.Error("a mesh asset path needs the content folder, and none is loaded");
            return false;
        }
        const MeshAsset* asset = ctx.assets()->Get<MeshAsset>(j.get<std::string>());
        if (!asset) {
            ctx.Error("mesh asset \"" + j.get<std::string>() + "\" could not be loaded");
            return false;
        }
        v = asset->mesh;
        return true;
    }
    if (!j.is_object()) {
        ctx.Error(std::string("expected a mesh asset path or a mesh description, found ") + detail::JsonTypeName(j));
        return false;
    }
    MeshDescription d;
    bool ok;
    if (j.contains("parts")) {
        ok = Fields::Load(d, j, ctx);
    } else {
        d.parts.emplace_back();
        ok = Fields::Load(d.parts[0], j, ctx);
    }
    v = std::make_shared<const Mesh>(d.Build());
    return ok;
}

void FieldTraits<MeshRef>::Write(const MeshRef& v, Json& out) {
    if (!v)
        out = nullptr;
    else
        out = v->name;
}

}  // namespace propwash
