#include "platform/render/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/Log.h"
#include "support/Approx.h"

namespace propwash {
namespace {

/// Volume enclosed by a closed mesh, positive when its faces wind outwards.
double SignedVolume(const Mesh& m) {
    double v = 0;
    for (int t = 0; t < m.triangleCount(); ++t) {
        Vec3 a = m.vertices[m.triangles[3 * t]], b = m.vertices[m.triangles[3 * t + 1]],
             c = m.vertices[m.triangles[3 * t + 2]];
        // With this frame's winding the outward normal is Cross(b - a, c - a).
        v += Dot(a, Cross(b - a, c - a)) / 6.0;
    }
    return v;
}

/// Every vertex normal on the same side as the faces that use the vertex.
bool NormalsAgreeWithWinding(const Mesh& m) {
    for (int t = 0; t < m.triangleCount(); ++t) {
        Vec3 face = m.FaceNormal(t);
        for (int k = 0; k < 3; ++k)
            if (Dot(face, m.normals[m.triangles[3 * t + k]]) <= 0) return false;
    }
    return true;
}

TEST(MeshBuilderTest, ClosedShapesFaceOutwardsAndEncloseTheirVolume) {
    struct Case {
        const char* what;
        std::function<Mesh()> build;
        double volume;     // m³, analytic
        double tolerance;  // fraction; tessellation loses a little
    };
    const Case cases[] = {
        {"box",
         [] {
             return MeshBuilder::Box({2, 3, 4}, {1, -1, 5});
         },
         24, 1e-5},
        {"sphere", [] { return MeshBuilder::Sphere(1.5f, 48, 24); }, 4.0 / 3.0 * M_PI * 1.5 * 1.5 * 1.5, 0.01},
        {"coarse sphere", [] { return MeshBuilder::Sphere(1, 6, 3); }, 4.0 / 3.0 * M_PI, 0.6},
        {"cylinder", [] { return MeshBuilder::Cylinder(0.5f, 2, 64); }, M_PI * 0.25 * 2, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m = c.build();
        EXPECT_EQ(m.Validate(), "");
        EXPECT_NEAR(SignedVolume(m), c.volume, c.volume * c.tolerance);
        EXPECT_TRUE(NormalsAgreeWithWinding(m));
        ASSERT_EQ(m.uvs.size(), m.vertices.size());
        for (int t = 0; t < m.triangleCount(); ++t) ASSERT_NE(m.FaceNormal(t), Vec3{}) << "degenerate triangle " << t;
    }
    Mesh box = MeshBuilder::Box({2, 3, 4}, {1, -1, 5});
    EXPECT_NEAR3(box.ComputeBounds().min, Vec3(0, -2.5f, 3), 1e-6f);
    EXPECT_NEAR3(box.ComputeBounds().max, Vec3(2, 0.5f, 7), 1e-6f);
    EXPECT_EQ(box.triangleCount(), 12);
}

TEST(MeshBuilderTest, GridFollowsItsHeightFunctionAndFacesUp) {
    auto slope = [](float x, float) { return 0.5f * x; };
    Mesh g = MeshBuilder::Grid({10, 20}, 5, 4, slope, {-5, 100});
    EXPECT_EQ(g.Validate(), "");
    EXPECT_EQ(g.vertexCount(), 6 * 5);
    EXPECT_EQ(g.triangleCount(), 5 * 4 * 2);
    for (const Vec3& v : g.vertices) {
        EXPECT_FLOAT_EQ(v.y, 0.5f * v.x);
        EXPECT_GE(v.x, -5);
        EXPECT_LE(v.x, 5);
        EXPECT_GE(v.z, 100);
        EXPECT_LE(v.z, 120);
    }
    Vec3 expected = Vec3{-0.5f, 1, 0}.Normalized();  // up the slope's back
    for (int t = 0; t < g.triangleCount(); ++t) EXPECT_NEAR3(g.FaceNormal(t), expected, 1e-5f);
    for (const Vec3& n : g.normals) EXPECT_NEAR3(n, expected, 1e-5f);

    Mesh flat = MeshBuilder::Grid({1, 1}, 1, 1);
    EXPECT_NEAR3(flat.FaceNormal(0), Vec3(0, 1, 0), 1e-6f) << "no height function: flat and facing up";
}

TEST(MeshBuilderTest, MergeMovesPartsAndKeepsThemFacingOut) {
    Mesh box = MeshBuilder::Box({1, 1, 1});
    Mesh ball = MeshBuilder::Sphere(0.5f, 16, 8);
    ball.colors.assign(ball.vertices.size(), Color{1, 0, 0});
    MeshPart parts[] = {
        {&box, Mat4::TRS({10, 0, 0}, Quat::Identity())},
        {&ball, Mat4::TRS({0, 0, 5}, Quat::Euler(0, 90, 0), {2, 2, 2})},
        {&box, Mat4::TRS({-10, 0, 0}, Quat::Identity(), {-1, 1, 1})},  // mirrored
    };
    Mesh m = MeshBuilder::Merge(parts);
    EXPECT_EQ(m.Validate(), "");
    EXPECT_EQ(m.vertexCount(), 2 * box.vertexCount() + ball.vertexCount());
    EXPECT_EQ(m.triangleCount(), 2 * box.triangleCount() + ball.triangleCount());
    EXPECT_TRUE(NormalsAgreeWithWinding(m)) << "the mirrored box was turned the right way out";
    double ballVolume = 8 * SignedVolume(ball);
    EXPECT_NEAR(SignedVolume(m), 2 + ballVolume, 1e-3);
    Bounds b = m.ComputeBounds();
    EXPECT_NEAR3(b.min, Vec3(-10.5f, -1, -0.5f), 1e-5f);
    EXPECT_NEAR3(b.max, Vec3(10.5f, 1, 6), 1e-5f);

    ASSERT_EQ(m.colors.size(), m.vertices.size()) << "colours of one part fill the rest with white";
    EXPECT_EQ(m.colors.front(), Color::White());
    EXPECT_EQ(m.colors[std::size_t(box.vertexCount())], (Color{1, 0, 0}));
    // The first part is only moved, so its normals are unchanged.
    EXPECT_NEAR3(m.normals[0], box.normals[0], 1e-6f);
}

TEST(MeshBuilderTest, MergeRecomputesMissingNormalsAndSkipsBrokenParts) {
    Mesh bare = MeshBuilder::Box({1, 1, 1});
    bare.normals.clear();
    Mesh lit = MeshBuilder::Box({1, 1, 1});
    Mesh broken = lit;
    broken.triangles.push_back(999);
    MeshPart parts[] = {{&lit, Mat4::Identity()},
                        {&bare, Mat4::TRS({3, 0, 0}, Quat{})},
                        {&broken, Mat4::Identity()},
                        {nullptr, Mat4::Identity()}};
    LogCapture log;
    Log::SetStderr(false);
    Mesh m = MeshBuilder::Merge(parts);
    Log::SetStderr(true);
    EXPECT_EQ(m.Validate(), "");
    EXPECT_EQ(m.triangleCount(), 24) << "the broken and the empty part are left out";
    EXPECT_EQ(log.Count(LogLevel::Warning, "left out"), 2) << log.Dump();
    EXPECT_TRUE(NormalsAgreeWithWinding(m));
}

TEST(MeshBuilderTest, ValidateNamesWhatIsWrong) {
    struct Case {
        const char* what;
        std::function<void(Mesh&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"index past the end", [](Mesh& m) { m.triangles[5] = 24; }, "past the 24 vertices"},
        {"loose index", [](Mesh& m) { m.triangles.push_back(0); }, "not a multiple of 3"},
        {"short normals", [](Mesh& m) { m.normals.pop_back(); }, "normals for 24 vertices"},
        {"short uvs", [](Mesh& m) { m.uvs.resize(3); }, "texture coordinates"},
        {"not finite", [](Mesh& m) { m.vertices[7].y = NAN; }, "vertex 7 is not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m = MeshBuilder::Box({1, 1, 1});
        c.spoil(m);
        EXPECT_NE(m.Validate().find(c.message), std::string::npos) << m.Validate();
    }
}

TEST(MeshBuilderTest, OutOfRangeCountsAreClampedWithAWarning) {
    LogCapture log;
    Log::SetStderr(false);
    Mesh s = MeshBuilder::Sphere(1, 1, 1);
    Mesh g = MeshBuilder::Grid({1, 1}, 0, 100000);
    Log::SetStderr(true);
    EXPECT_EQ(s.Validate(), "");
    EXPECT_GT(SignedVolume(s), 0);
    EXPECT_EQ(g.triangleCount(), 1 * MeshBuilder::maxGridCells * 2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "out of range"), 4) << log.Dump();
}

}  // namespace
}  // namespace propwash
