#pragma once
// TerrainRenderer: draws the map's height grid. The grid is cut into square chunks of
// chunkCells cells a side, each a child object with a MeshRenderer. A chunk has
// levelCount levels of detail (every grid point, every 2nd, 4th and 8th, always keeping
// its last row and column), built when first needed and kept while near the level in
// use. Each frame the chunk's level follows its distance to the main camera, and the
// mesh changes only when the level does. A skirt hangs from every chunk edge, deep
// enough to hide the gap to a neighbour drawn at any other level.
//
// Grid points are placed exactly where the height look-up and the heightfield collider
// put them, at the same heights. Vertex colours come from height and slope: sand at
// the shore, grass, rock on steep ground and snow on the heights, or snow everywhere but
// the steepest ground in winter (the "Winter" setting is 1). Triangles lying wholly at
// sea level are left out: the sea surface covers them.
//
// The grid comes from the MapTerrain on the same object (its map data and map tool),
// or else from the game manager's map.

#include <array>
#include <vector>

#include "environment/ViewCamera.h"
#include "platform/core/Component.h"
#include "platform/render/Color.h"
#include "platform/render/MaterialAsset.h"
#include "platform/render/Mesh.h"

namespace propwash {

class MeshRenderer;
struct HeightGrid;

/// Terrain colours by height and slope.
struct TerrainPalette {
    void Reflect(Fields& f);
    /// The colour of ground at `height` m whose surface normal has vertical part `upness`
    /// (1 level, 0 a cliff).
    Color Shade(float height, float upness, bool winter) const;

    Color sand{0.76f, 0.70f, 0.50f};
    Color grass{0.30f, 0.45f, 0.20f};
    Color rock{0.45f, 0.42f, 0.38f};
    Color snow{0.92f, 0.93f, 0.96f};
    float sandHeight = 4;        ///< m, sand up to here, blending into grass over as much again
    float snowHeight = 450;      ///< m, snow from here up, blending in over 50 m
    float rockSlope = 30;        ///< degrees, ground steeper than this turns to rock (blended over 10)
    float winterRockSlope = 45;  ///< degrees, in winter only ground steeper than this stays bare
};

class TerrainRenderer final : public Component {
    PROPWASH_COMPONENT(TerrainRenderer)
public:
    static constexpr int levelCount = 4;

    struct Chunk {
        int i0 = 0, i1 = 0;                  ///< first and last grid row (x) covered, inclusive
        int j0 = 0, j1 = 0;                  ///< first and last grid entry (z) covered, inclusive
        float minHeight = 0, maxHeight = 0;  ///< m, of its grid points
        float skirtDepth = 1;                ///< m its skirts hang below its edges
        int level = -1;                      ///< the level drawn; -1 before the first pass
        Ref<MeshRenderer> renderer;          ///< on its child object, placed at grid point (i0, j0)
        bool visible = true;                 ///< within the draw distance at the last pass
        /// Built levels. A level's mesh holds its grid points first, x-major (the rows of
        /// LevelSamples(i0, i1) each with the entries of LevelSamples(j0, j1)), then the skirts.
        std::array<MeshRef, levelCount> meshes;
    };

    void Reflect(Fields& f) override;
    /// Builds the chunks and draws each at the level its distance asks for.
    void OnStart() override;
    /// The level-of-detail pass for the main camera.
    void OnFrame() override;

    /// Cuts the grid into chunks and makes their objects; false (logged) without a grid.
    bool Build();
    /// Sets every chunk's level for a viewer at `viewer` (m, world), building at most
    /// `maxBuilds` missing meshes (a chunk whose mesh is not built yet keeps its level;
    /// a negative budget builds all). Chunks further than `drawDistance` m are hidden.
    void UpdateLevels(Vec3 viewer, float drawDistance, int maxBuilds = -1);
    /// The level for a chunk `distance` m from the viewer.
    int LevelForDistance(float distance) const;
    /// The mesh of chunk `c` at `level`, built now if it is not.
    MeshRef ChunkMesh(Chunk& c, int level);
    /// Grid indices from `first` to `last` taken at `level`: every 2^level-th, and `last`.
    static std::vector<int> LevelSamples(int first, int last, int level);
    /// m, from `viewer` to the chunk's box.
    float DistanceTo(const Chunk& c, Vec3 viewer) const;

    const std::vector<Chunk>& chunks() const { return chunks_; }
    std::vector<Chunk>& chunks() { return chunks_; }
    /// The grid's points along x and z; 0 before Build.
    int xLength() const { return xLength_; }
    int zLength() const { return zLength_; }
    /// World position of grid point (i, j) on the terrain.
    Vec3 GridPoint(int i, int j) const;
    bool winter() const { return winter_; }

    // Authored.
    int chunkCells = 64;         ///< cells per chunk side
    float lodDistance = 2500;    ///< m: level 1 from here, each next level from twice as far
    float lodHysteresis = 1.1f;  ///< a chunk goes coarser only this factor past the distance
    int buildsPerFrame = 4;      ///< meshes the frame pass may build
    TerrainPalette palette;
    MaterialRef material;  ///< none: content/render/terrain, or a plain vertex-coloured one

private:
    float Height(int i, int j) const;
    Vec3 Normal(int i, int j, int step) const;
    void MakeChunkObjects();
    float SkirtDepthFor(const Chunk& c) const;

    ViewCamera camera_;
    const HeightGrid* grid_ = nullptr;
    float maxCode_ = 0;  ///< the map's maxHeight, m
    float spacing_ = 0;  ///< m between grid points
    Vec3 origin_;        ///< m, world position of grid point (0, 0)
    int xLength_ = 0, zLength_ = 0;
    bool winter_ = false;
    std::vector<Chunk> chunks_;
};

}  // namespace propwash
