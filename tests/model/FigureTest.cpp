/*
 * Checks the 64 lattice points and 48 square faces of a newly built form against geometry stated
 * separately here. Fixture tests each get their own headless application and read its form through
 * F. IndexOf turns corner pointers back into vertex numbers, so faces can be compared as integers,
 * while InRing describes the solid without the face table, so both sides of a face can be probed.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>

#include "model/FaceTable.h"
#include "support/HeadlessApp.h"

namespace {

// p must point into form.Vertices, since the subtraction counts elements from the start of that
// array.
int IndexOf(const Tf& form, const TScenePoint* p) { return int(p - form.Vertices); }

class Figure : public ::testing::Test {
protected:
    THeadlessApp App;
    // Bound from App, so App must stay declared above it: members are initialized in declaration
    // order.
    Tf& F = App.Form();
};

TEST_F(Figure, LatticeIsScaledByThirty)
{
    EXPECT_EQ(FaceCount, 48);
    // The index is 16 * z + 4 * x + y in steps 0..3, each step 60 units up from -90. Index 2 is y
    // = -90 + 2 * 60 = 30.
    const struct {
        int N;
        float X, Y, Z;
    } cases[] = {{0, -90, -90, -90}, {1, -90, -30, -90}, {4, -30, -90, -90}, {16, -90, -90, -30},
                 {63, 90, 90, 90},   {2, -90, 30, -90}};
    for (const auto& c : cases) {
        EXPECT_EQ(F.Vertices[c.N].x, c.X) << c.N;
        EXPECT_EQ(F.Vertices[c.N].y, c.Y) << c.N;
        EXPECT_EQ(F.Vertices[c.N].z, c.Z) << c.N;
    }
    for (const TScenePoint& v : F.Vertices) {
        EXPECT_EQ(v.sx, 0);
        EXPECT_EQ(v.sy, 0);
    }
}

TEST_F(Figure, FirstAndLastFacesOfTheTable)
{
    const int first[4] = {2, 18, 19, 3}, last[4] = {26, 30, 31, 27};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(IndexOf(F, F.Faces[0].Corners[i]), first[i]);
        EXPECT_EQ(IndexOf(F, F.Faces[47].Corners[i]), last[i]);
    }
    const TScenePoint& c0 = *F.Faces[0].Corners[0];
    const TScenePoint& c1 = *F.Faces[0].Corners[1];
    const TScenePoint& c2 = *F.Faces[0].Corners[2];
    // Edges (0, 0, 60) and (0, 60, 0) give x = 0 * 0 - 60 * 60 = -3600, outward from the side at x
    // = -90.
    const TScenePoint n = CrossProduct(SubtractVectors(c1, c0), SubtractVectors(c2, c1));
    EXPECT_EQ(n.x, -3600);
    EXPECT_EQ(n.y, 0);
    EXPECT_EQ(n.z, 0);
}

TEST_F(Figure, SurfaceIsClosedWithEveryEdgeSharedInOppositeDirections)
{
    std::set<std::pair<int, int>> edges;
    for (const TFace& face : F.Faces)
        for (int i = 0; i < 4; ++i)
            edges.insert({IndexOf(F, face.Corners[i]), IndexOf(F, face.Corners[(i + 1) % 4])});
    // 48 faces with 4 directed edges each; the set drops duplicates, so a direction used twice
    // would make it smaller.
    EXPECT_EQ(edges.size(), 192u);
    for (const auto& [a, b] : edges)
        EXPECT_TRUE(edges.count({b, a})) << a << "->" << b;
}

// Cell (cx, cy, cz), each 0..2 for the ranges -3..-1, -1..1, 1..3 in lattice units.
bool InRing(int cx, int cy, int cz)
{
    // Twelve cells in a closed loop: 12 * 6 sides less the 2 * 12 hidden where neighbours touch
    // leaves 48 faces.
    static const std::set<std::array<int, 3>> ring = {
        {0, 0, 2}, {0, 1, 2}, {0, 2, 2}, {0, 2, 1}, {0, 2, 0}, {1, 2, 0},
        {2, 2, 0}, {2, 1, 0}, {2, 0, 0}, {2, 0, 1}, {2, 0, 2}, {1, 0, 2}};
    return ring.count({cx, cy, cz}) > 0;
}

bool InRingAt(float x, float y, float z)
{
    // Scene units to cells: -90..-30 is 0, -30..30 is 1, 30..90 is 2; outside is empty.
    auto cell = [](float v) { return v < -90 || v > 90 ? -1 : v < -30 ? 0 : v < 30 ? 1 : 2; };
    const int cx = cell(x), cy = cell(y), cz = cell(z);
    return cx >= 0 && cy >= 0 && cz >= 0 && InRing(cx, cy, cz);
}

TEST_F(Figure, EveryFaceSeparatesTheRingFromOutsideAndPointsOut)
{
    std::set<std::array<int, 3>> seen;
    for (int j = 0; j < 48; ++j) {
        const TFace& face = F.Faces[j];
        const TScenePoint& c0 = *face.Corners[0];
        const TScenePoint& c1 = *face.Corners[1];
        const TScenePoint& c2 = *face.Corners[2];
        const TScenePoint& c3 = *face.Corners[3];
        const TScenePoint n = CrossProduct(SubtractVectors(c1, c0), SubtractVectors(c2, c1));
        // A square of side 60 in an axis plane: the normal is 3600 along one axis.
        EXPECT_EQ(std::abs(n.x) + std::abs(n.y) + std::abs(n.z), 3600) << j;
        const TScenePoint d13 = SubtractVectors(c3, c1), d02 = SubtractVectors(c2, c0);
        EXPECT_EQ(DotProduct(d13, d13), DotProduct(d02, d02)) << j;
        // The middle of a diagonal has in-plane coordinates of -60, 0 or 60, clear of the cell
        // borders, so a step along the normal lands well inside one cell.
        const TScenePoint mid = DividedBy(AddVectors(c0, c2), 2);
        const float k = 1.0f / 360;  // a step of 10 scene units along the normal
        EXPECT_FALSE(InRingAt(mid.x + n.x * k, mid.y + n.y * k, mid.z + n.z * k)) << j;
        EXPECT_TRUE(InRingAt(mid.x - n.x * k, mid.y - n.y * k, mid.z - n.z * k)) << j;
        seen.insert({int(mid.x), int(mid.y), int(mid.z)});
    }
    EXPECT_EQ(seen.size(), 48u) << "two faces in the same place";
}

TEST_F(Figure, ExactlyTheVerticesAroundTheTwoMissingCornerCellsAreUnused)
{
    std::set<int> used;
    for (const TFace& face : F.Faces)
        for (const TScenePoint* c : face.Corners) {
            const int n = IndexOf(F, c);
            ASSERT_GE(n, 0);
            ASSERT_LT(n, 64);
            used.insert(n);
        }
    // The corners of cell (0, 0, 0), then those of cell (2, 2, 2), which start at 2 * 16 + 2 * 4 +
    // 2 = 42.
    const std::set<int> unused = {0, 1, 4, 5, 16, 17, 20, 21, 42, 43, 46, 47, 58, 59, 62, 63};
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(used.count(n) == 0, unused.count(n) == 1) << n;
}

TEST_F(Figure, PerFrameFieldsStartAtZero)
{
    for (const TFace& face : F.Faces) {
        EXPECT_EQ(face.Center.x + face.Center.y + face.Center.z + face.Center.sx + face.Center.sy, 0);
        EXPECT_EQ(face.ViewVector.x + face.ViewVector.y + face.ViewVector.z, 0);
        EXPECT_EQ(face.Normal.x + face.Normal.y + face.Normal.z, 0);
        EXPECT_EQ(face.Depth, 0);
        EXPECT_EQ(face.Shade, 0);
        EXPECT_EQ(face.Next, nullptr);
    }
}

TEST(FigureBuilders, ASecondFormGetsItsOwnFortyEightFaces)
{
    {
        THeadlessApp first;
    }
    THeadlessApp second;
    // A count carried over from the first form would read 96.
    EXPECT_EQ(FaceCount, 48);
    EXPECT_EQ(f->Faces[47].Corners[0], &f->Vertices[26]);
}

}  // namespace
