#include "environment/TerrainRenderer.h"

#include <algorithm>
#include <cmath>

#include "game/GameManager.h"
#include "game/HeightGrid.h"
#include "game/MapData.h"
#include "game/MapTool.h"
#include "platform/assets/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/render/Camera.h"
#include "platform/render/Matrix4.h"
#include "platform/render/MeshRenderer.h"

namespace propwash {
namespace {

constexpr float seaLevelEpsilon = 1e-3f;  ///< m: a triangle whose corners are all this low lies at sea level

float Smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

MaterialRef DefaultMaterial(Scene& scene, const char* path, const Material& fallback) {
    if (Assets* assets = scene.services().assets)
        if (auto* a = assets->Get<MaterialAsset>(path); a && a->shared) return a->shared;
    return std::make_shared<Material>(fallback);
}

}  // namespace

void TerrainPalette::Reflect(Fields& f) {
    f("sand", sand)("grass", grass)("rock", rock)("snow", snow)("sandHeight", sandHeight)("snowHeight", snowHeight);
    f("rockSlope", rockSlope)("winterRockSlope", winterRockSlope);
}

Color TerrainPalette::Shade(float height, float upness, bool winter) const {
    const float slope = std::acos(std::clamp(upness, 0.0f, 1.0f)) * kRadToDeg;  // degrees from level
    if (winter) {
        const float bare = Smooth(winterRockSlope - 5, winterRockSlope + 5, slope);
        return Lerp(snow, rock, bare);
    }
    Color c = Lerp(sand, grass, Smooth(sandHeight, 2 * sandHeight, height));
    c = Lerp(c, snow, Smooth(snowHeight, snowHeight + 50, height));
    return Lerp(c, rock, Smooth(rockSlope - 5, rockSlope + 5, slope));
}

void TerrainRenderer::Reflect(Fields& f) {
    f("chunkCells", chunkCells)("lodDistance", lodDistance)("lodHysteresis", lodHysteresis);
    f("buildsPerFrame", buildsPerFrame)("palette", palette)("material", material);
}

float TerrainRenderer::Height(int i, int j) const {
    i = std::clamp(i, 0, xLength_ - 1);
    j = std::clamp(j, 0, zLength_ - 1);
    return HeightGrid::Decode(grid_->At(i, j), maxCode_);
}

Vec3 TerrainRenderer::GridPoint(int i, int j) const {
    if (!grid_) return {};
    return origin_ + Vec3{float(i) * spacing_, Height(i, j), float(j) * spacing_};
}

Vec3 TerrainRenderer::Normal(int i, int j, int step) const {
    const int il = std::max(i - step, 0), ih = std::min(i + step, xLength_ - 1);
    const int jl = std::max(j - step, 0), jh = std::min(j + step, zLength_ - 1);
    const float dx = ih > il ? (Height(ih, j) - Height(il, j)) / (float(ih - il) * spacing_) : 0;
    const float dz = jh > jl ? (Height(i, jh) - Height(i, jl)) / (float(jh - jl) * spacing_) : 0;
    return Vec3{-dx, 1, -dz}.Normalized();
}

std::vector<int> TerrainRenderer::LevelSamples(int first, int last, int level) {
    const int step = 1 << std::clamp(level, 0, levelCount - 1);
    std::vector<int> out;
    for (int k = first; k < last; k += step) out.push_back(k);
    out.push_back(last);
    return out;
}

bool TerrainRenderer::Build() {
    for (Chunk& c : chunks_)
        if (MeshRenderer* r = c.renderer.get()) scene().Destroy(&r->gameObject());
    chunks_.clear();
    grid_ = nullptr;
    xLength_ = zLength_ = 0;

    const MapTerrain* terrain = gameObject().Get<MapTerrain>();
    const MapData* data = terrain ? terrain->mapData.get() : nullptr;
    const MapTool* tool = terrain ? terrain->mapTool.get() : nullptr;
    if (const GameManager* gm = GameManager::gm.get(); !data && gm && &gm->scene() == &scene())
        data = gm->mapData.get();
    if (const MapTool* t = GameManager::map.get(); !tool && t && &t->scene() == &scene()) tool = t;
    if (!data || !tool || data->heightMap.grid.empty() || !(tool->spaceBetweenPoints > 0)) {
        Log::Error(gameObject().Path() + ": the terrain renderer needs map data with a height grid and a map tool");
        return false;
    }
    if (chunkCells < 8) {
        Log::Warning(Cat(gameObject().Path(), ": chunkCells ", chunkCells, " is too small, using 8"));
        chunkCells = 8;
    }
    grid_ = &data->heightMap.grid;
    maxCode_ = data->maxHeight;
    spacing_ = tool->spaceBetweenPoints;
    origin_ = tool->transform().position();
    xLength_ = grid_->xLength;
    zLength_ = grid_->zLength;
    winter_ = ReadSettingNumber(scene().services().settings, "Winter", 0) == 1;
    if (!material) material = DefaultMaterial(scene(), "render/terrain", Material{.name = "terrain", .floats = {}});

    MakeChunkObjects();
    return true;
}

void TerrainRenderer::MakeChunkObjects() {
    const int lastI = std::max(xLength_ - 1, 1), lastJ = std::max(zLength_ - 1, 1);
    for (int i0 = 0; i0 < lastI; i0 += chunkCells)
        for (int j0 = 0; j0 < lastJ; j0 += chunkCells) {
            Chunk c;
            c.i0 = i0;
            c.j0 = j0;
            c.i1 = std::min(i0 + chunkCells, std::max(xLength_ - 1, 0));
            c.j1 = std::min(j0 + chunkCells, std::max(zLength_ - 1, 0));
            c.minHeight = c.maxHeight = Height(i0, j0);
            for (int i = c.i0; i <= c.i1; ++i)
                for (int j = c.j0; j <= c.j1; ++j) {
                    c.minHeight = std::min(c.minHeight, Height(i, j));
                    c.maxHeight = std::max(c.maxHeight, Height(i, j));
                }
            c.skirtDepth = SkirtDepthFor(c);
            GameObject* o = scene().Create(Cat("Chunk ", i0 / chunkCells, ",", j0 / chunkCells), &gameObject());
            o->SetLayer(gameObject().layer());
            Vec3 corner = GridPoint(i0, j0);
            o->transform().SetPosition({corner.x, origin_.y, corner.z});
            auto* r = o->Add<MeshRenderer>();
            r->SetMaterial(material);
            r->SetCastShadows(false);
            c.renderer = r;
            chunks_.push_back(std::move(c));
        }
}

float TerrainRenderer::SkirtDepthFor(const Chunk& c) const {
    // Every level samples the same edge points at different strides; where two levels
    // meet, their edge lines differ by at most the sum of their departures from the full
    // grid, so twice the largest departure hides any crack.
    float worst = 0;
    auto edge = [&](bool alongJ, int fixed, int first, int last) {
        auto h = [&](int k) { return alongJ ? Height(fixed, k) : Height(k, fixed); };
        for (int level = 1; level < levelCount; ++level) {
            std::vector<int> s = LevelSamples(first, last, level);
            for (std::size_t n = 0; n + 1 < s.size(); ++n)
                for (int k = s[n] + 1; k < s[n + 1]; ++k) {
                    float t = float(k - s[n]) / float(s[n + 1] - s[n]);
                    float line = h(s[n]) + (h(s[n + 1]) - h(s[n])) * t;
                    worst = std::max(worst, std::fabs(h(k) - line));
                }
        }
    };
    edge(true, c.i0, c.j0, c.j1);
    edge(true, c.i1, c.j0, c.j1);
    edge(false, c.j0, c.i0, c.i1);
    edge(false, c.j1, c.i0, c.i1);
    return 2 * worst + 1;
}

MeshRef TerrainRenderer::ChunkMesh(Chunk& c, int level) {
    level = std::clamp(level, 0, levelCount - 1);
    if (c.meshes[std::size_t(level)]) return c.meshes[std::size_t(level)];
    MeshRenderer* r = c.renderer.get();
    if (!grid_ || !r) return nullptr;
    const std::vector<int> is = LevelSamples(c.i0, c.i1, level), js = LevelSamples(c.j0, c.j1, level);
    const std::size_t ni = is.size(), nj = js.size();
    const Mat4 toLocal = LocalToWorldMatrix(r->transform()).Inverse();
    const int step = 1 << level;

    auto mesh = std::make_shared<Mesh>();
    Mesh& m = *mesh;
    m.name = Cat(r->gameObject().name(), " level ", level);
    const std::size_t gridCount = ni * nj;
    const std::size_t skirtCount = 2 * (ni + nj);
    m.vertices.reserve(gridCount + skirtCount);
    m.normals.reserve(gridCount + skirtCount);
    m.colors.reserve(gridCount + skirtCount);
    std::vector<float> heights;
    heights.reserve(gridCount);
    for (int i : is)
        for (int j : js) {
            Vec3 p = GridPoint(i, j);
            heights.push_back(p.y);
            m.vertices.push_back(toLocal.TransformPoint(p));
            m.normals.push_back(Normal(i, j, step));
            // Colours follow the full grid's slope at every level, so a chunk keeps its
            // colours when its level changes.
            m.colors.push_back(palette.Shade(Height(i, j), Normal(i, j, 1).y, winter_));
        }
    auto at = [&](std::size_t a, std::size_t b) { return uint32_t(a * nj + b); };
    m.triangles.reserve((ni - 1) * (nj - 1) * 6 + skirtCount * 12);
    auto addTriangle = [&](uint32_t a, uint32_t b, uint32_t d) {
        if (a < gridCount && b < gridCount && d < gridCount && heights[a] <= seaLevelEpsilon &&
            heights[b] <= seaLevelEpsilon && heights[d] <= seaLevelEpsilon)
            return;
        m.triangles.insert(m.triangles.end(), {a, b, d});
    };
    for (std::size_t a = 0; a + 1 < ni; ++a)
        for (std::size_t b = 0; b + 1 < nj; ++b) {
            addTriangle(at(a, b), at(a, b + 1), at(a + 1, b));
            addTriangle(at(a + 1, b), at(a, b + 1), at(a + 1, b + 1));
        }

    // Skirts: each edge's vertices again, dropped by the skirt depth, joined to the edge
    // by quads facing both ways (the crack they fill may be seen from either side).
    const Vec3 down = toLocal.TransformVector({0, -c.skirtDepth, 0});
    auto skirt = [&](const std::vector<uint32_t>& edge) {
        for (std::size_t k = 0; k + 1 < edge.size(); ++k) {
            uint32_t a = edge[k], b = edge[k + 1];
            if (heights[a] <= seaLevelEpsilon && heights[b] <= seaLevelEpsilon) continue;
            uint32_t base = uint32_t(m.vertices.size());
            for (uint32_t v : {a, b}) {
                m.vertices.push_back(m.vertices[v] + down);
                m.normals.push_back(m.normals[v]);
                m.colors.push_back(m.colors[v]);
            }
            m.triangles.insert(m.triangles.end(), {a, base, b, b, base, base + 1});
            m.triangles.insert(m.triangles.end(), {a, b, base, b, base + 1, base});
        }
    };
    std::vector<uint32_t> edge;
    for (std::size_t b = 0; b < nj; ++b) edge.push_back(at(0, b));
    skirt(edge);
    edge.clear();
    for (std::size_t b = 0; b < nj; ++b) edge.push_back(at(ni - 1, b));
    skirt(edge);
    edge.clear();
    for (std::size_t a = 0; a < ni; ++a) edge.push_back(at(a, 0));
    skirt(edge);
    edge.clear();
    for (std::size_t a = 0; a < ni; ++a) edge.push_back(at(a, nj - 1));
    skirt(edge);

    c.meshes[std::size_t(level)] = mesh;
    return mesh;
}

int TerrainRenderer::LevelForDistance(float distance) const {
    float limit = std::max(lodDistance, 1.0f);
    int level = 0;
    while (level < levelCount - 1 && distance >= limit) {
        ++level;
        limit *= 2;
    }
    return level;
}

float TerrainRenderer::DistanceTo(const Chunk& c, Vec3 v) const {
    const Vec3 lo = GridPoint(c.i0, c.j0), hi = GridPoint(c.i1, c.j1);
    auto gap = [](float x, float a, float b) { return std::max({a - x, 0.0f, x - b}); };
    Vec3 d{gap(v.x, lo.x, hi.x), gap(v.y, origin_.y + c.minHeight, origin_.y + c.maxHeight), gap(v.z, lo.z, hi.z)};
    return d.Length();
}

void TerrainRenderer::UpdateLevels(Vec3 viewer, float drawDistance, int maxBuilds) {
    int budget = maxBuilds;
    for (Chunk& c : chunks_) {
        MeshRenderer* r = c.renderer.get();
        if (!r) continue;
        const float d = DistanceTo(c, viewer);
        const bool visible = d <= drawDistance;
        if (visible != c.visible) {
            c.visible = visible;
            r->SetEnabled(visible);
        }
        int target = LevelForDistance(d);
        // Going coarser waits until the chunk is clearly past the distance, so a viewer
        // hovering at a boundary does not make it flicker between levels.
        if (c.level >= 0 && target > c.level && LevelForDistance(d / lodHysteresis) <= c.level) target = c.level;
        if (target == c.level) continue;
        if (!c.meshes[std::size_t(target)]) {
            if (budget == 0 && c.level >= 0) continue;
            if (budget > 0) --budget;
        }
        r->SetMesh(ChunkMesh(c, target));
        c.level = target;
        for (int l = 0; l < levelCount; ++l)
            if (std::abs(l - target) > 1) c.meshes[std::size_t(l)].reset();
    }
}

void TerrainRenderer::OnStart() {
    if (!Build()) return;
    if (Camera* cam = camera_.Get(scene())) {
        UpdateLevels(cam->transform().position(), cam->farClip());
    } else {
        // Nothing to measure from: everything at the coarsest level until a camera appears.
        for (Chunk& c : chunks_)
            if (MeshRenderer* r = c.renderer.get()) {
                r->SetMesh(ChunkMesh(c, levelCount - 1));
                c.level = levelCount - 1;
            }
    }
}

void TerrainRenderer::OnFrame() {
    if (chunks_.empty()) return;
    if (Camera* cam = camera_.Get(scene())) UpdateLevels(cam->transform().position(), cam->farClip(), buildsPerFrame);
}

}  // namespace propwash
