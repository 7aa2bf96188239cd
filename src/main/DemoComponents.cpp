#include "main/DemoComponents.h"

#include <cmath>

#include "platform/assets/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

namespace propwash {

void WavyTerrain::Reflect(Fields& f) {
    f("points", points)("cellSize", cellSize)("amplitude", amplitude)("wavelength", wavelength);
}

void WavyTerrain::OnCreate() {
    auto* field = gameObject().Get<HeightfieldCollider>();
    if (!field) {
        Log::Error(gameObject().Path() + ": WavyTerrain needs a HeightfieldCollider on the same object");
        return;
    }
    int n = std::max(points, 2);
    std::vector<float> h(std::size_t(n) * std::size_t(n));
    float k = 2 * kPi / std::max(wavelength, 1.0f);
    for (int iz = 0; iz < n; ++iz)
        for (int ix = 0; ix < n; ++ix) {
            float x = float(ix) * cellSize, z = float(iz) * cellSize;
            h[std::size_t(iz) * std::size_t(n) + std::size_t(ix)] =
                amplitude * 0.5f * (std::sin(k * x) + std::cos(k * 0.7f * z));
        }
    field->cellSize = cellSize;
    field->origin = {-0.5f * cellSize * float(n - 1), 0, -0.5f * cellSize * float(n - 1)};
    field->SetHeights(n, n, std::move(h));

    // The same ground drawn, when the object has a renderer to draw it with.
    if (auto* renderer = gameObject().Get<MeshRenderer>()) {
        const Vec3 origin = field->origin;
        const float extent = cellSize * float(n - 1);
        auto height = [&](float x, float z) {
            return amplitude * 0.5f * (std::sin(k * (x - origin.x)) + std::cos(k * 0.7f * (z - origin.z)));
        };
        auto mesh =
            std::make_shared<Mesh>(MeshBuilder::Grid({extent, extent}, n - 1, n - 1, height, {origin.x, origin.z}));
        mesh->name = gameObject().Path();
        renderer->SetMesh(std::move(mesh));
    }
}

void Scatter::Reflect(Fields& f) {
    f("templates", templates)("count", count)("halfWidth", halfWidth)("heightSpread", heightSpread);
}

void Scatter::OnStart() {
    Assets* assets = scene().services().assets;
    if (!assets) return;
    Random& random = scene().random();
    Vec3 base = transform().position();
    for (const std::string& path : templates) {
        GameObject* t = assets->Template(path);
        if (!t) continue;
        for (int i = 0; i < count; ++i) {
            Vec3 p = base + Vec3{random.Range(-halfWidth, halfWidth), random.Range(0.0f, heightSpread),
                                 random.Range(-halfWidth, halfWidth)};
            Quat q = Quat::Euler(random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f));
            GameObject* o = scene().Clone(*t, p, q);
            o->SetName(t->name() + " " + std::to_string(i + 1));
        }
    }
}

}  // namespace propwash
