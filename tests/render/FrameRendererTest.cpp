/*
 * Runs the renderer on the headless backend and checks what each tick leaves behind: the linked
 * draw list, the rotated vertices and the window's pixels. A THeadlessApp comes first in the tests
 * because it fills the global f that they and the face methods work on. Some tests call single
 * face or list methods on hand-made values, others advance whole frames with Tick and compare them
 * with values recomputed here, a stored picture or a second run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <vector>

#include "model/FaceTable.h"
#include "support/HeadlessApp.h"

namespace {

// Copies the linked list into a vector for indexing. The copy stops at 49 entries, one more than
// there are faces, so a list that loops back on itself ends in a failed size check rather than an
// endless walk.
std::vector<TFace*> ListOf(const Tf& form)
{
    std::vector<TFace*> list;
    for (TFace* face = form.DrawList; face && list.size() <= 48; face = face->Next)
        list.push_back(face);
    return list;
}

TEST(FrameRenderer, NoVisibleFaceGivesABlackFrame)
{
    THeadlessApp app;
    // An ordinary frame comes first, so the empty list and black pixels have to be produced by the
    // next tick and cannot be left from start-up.
    Headless::Tick();
    // Collapsing every vertex onto the origin leaves every normal zero, so nothing faces the viewer.
    f->StepRotation = DiagonalMatrix(0);
    Headless::Tick();
    EXPECT_EQ(f->DrawList, nullptr);
    for (uint32_t p : Headless::Window().Pixels())
        ASSERT_EQ(p, 0u);
}

TEST(FrameRenderer, EdgeOnFacesAndCentresAtZeroDepthAreHidden)
{
    THeadlessApp app;
    TFace face{};
    face.Normal = TScenePoint(0, 0, -1);
    // At right angles the dot product is exactly 0, which counts as hidden; the second vector
    // gives 1e-30, and even that is enough to show the face.
    face.ViewVector = TScenePoint(5, 0, 0);
    EXPECT_FALSE(face.IsFrontFacing());
    face.ViewVector = TScenePoint(0, 0, -1e-30f);
    EXPECT_TRUE(face.IsFrontFacing());

    // At z = 0 the projection leaves x and y as they are, so the view vector is zero.
    for (const TScenePoint& normal : {TScenePoint(0, 0, -1), TScenePoint(3, -4, 0), TScenePoint(1, 1, 1)}) {
        face.Center = TScenePoint(37.5f, -12.25f, 0);
        // This face never went through projection, so its projected centre is filled in by hand
        // before ComputeViewVector reads it.
        face.Center.sx = 37.5f;
        face.Center.sy = -12.25f;
        face.ComputeViewVector();
        face.Normal = normal;
        EXPECT_EQ(face.ViewVector.x, 0);
        EXPECT_EQ(face.ViewVector.y, 0);
        EXPECT_FALSE(face.IsFrontFacing());
    }
    // A centre beyond z = 0 gets a view vector turned toward the viewer.
    face.Center = TScenePoint(10, 20, 30);
    face.Center.sx = 8;
    face.Center.sy = 16;
    face.ComputeViewVector();
    // The x and y parts are projected minus original, 8 - 10 = -2 and 16 - 20 = -4; the z part is
    // the negated distance from z = 0.
    EXPECT_EQ(face.ViewVector.x, -2);
    EXPECT_EQ(face.ViewVector.y, -4);
    EXPECT_EQ(face.ViewVector.z, -30);
}

TEST(FrameRenderer, EqualDepthsKeepTableOrder)
{
    THeadlessApp app;
    Tf& F = app.Form();
    // InsertByDepth links into the list it finds, so the test has to begin with an empty one.
    F.DrawList = nullptr;
    const float depths[] = {5, 3, 5, 3, 7, -1, 5};
    for (int i = 0; i < 7; ++i) {
        F.Faces[i].Depth = depths[i];
        F.InsertByDepth(&F.Faces[i]);
    }
    // Farthest first, with equal depths in order of insertion: 7 is face 4, the three 5s are faces
    // 0, 2 and 6, the 3s are 1 and 3, and -1 is face 5. Inserting before an equal depth instead
    // would reverse the ties.
    const int want[] = {4, 0, 2, 6, 1, 3, 5};
    const std::vector<TFace*> list = ListOf(F);
    ASSERT_EQ(list.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(list[i], &F.Faces[want[i]]) << i;
    // Zero of either sign belongs with the negative depths, matching the frame test below, where a
    // centre at z = 0 counts as near.
    EXPECT_EQ(F.DepthSign(0), -1);
    EXPECT_EQ(F.DepthSign(-0.0f), -1);
    EXPECT_EQ(F.DepthSign(1e-30f), 1);
}

TEST(FrameRenderer, DrawListHoldsEachVisibleFaceOnceFarthestFirst)
{
    THeadlessApp app;
    Tf& F = app.Form();
    Headless::MouseMove({}, 700, 250);
    for (int tick = 0; tick < 60; ++tick) {
        Headless::Tick();
        const std::vector<TFace*> list = ListOf(F);
        ASSERT_LE(list.size(), 48u);
        std::set<TFace*> unique(list.begin(), list.end());
        EXPECT_EQ(unique.size(), list.size());
        // Without this an empty list would pass the checks in the loop below unnoticed.
        EXPECT_GT(list.size(), 0u);
        bool nearSeen = false;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i > 0) {
                EXPECT_LE(list[i]->Depth, list[i - 1]->Depth);
            }
            // Every face with its centre beyond z = 0 comes before every face in front of it.
            if (list[i]->Center.z <= 0)
                nearSeen = true;
            else
                EXPECT_FALSE(nearSeen) << "tick " << tick;
            EXPECT_GT(DotProduct(list[i]->Normal, list[i]->ViewVector), 0);
            // The length is fixed at 10 because shading relies on it; the tolerance covers float
            // rounding.
            EXPECT_NEAR(std::sqrt(double(DotProduct(list[i]->Normal, list[i]->Normal))), 10, 1e-4);
        }
    }
}

TEST(FrameRenderer, ParallelProjectionShowsFacesTurnedTowardTheViewer)
{
    THeadlessApp app;
    Tf& F = app.Form();
    Headless::MouseDown(mbLeft, {}, 0, F.CenterY);  // the centre row: parallel projection
    ASSERT_EQ(F.PerspectiveX, 0);
    for (int tick = 0; tick < 25; ++tick) {
        Headless::Tick();
        const std::vector<TFace*> list = ListOf(F);
        const std::set<TFace*> visible(list.begin(), list.end());
        for (TFace& face : F.Faces) {
            // The normal is recomputed from the corners, independently of the stored one. Only the
            // sign of its z matters here, so it is left unscaled.
            const TScenePoint raw = CrossProduct(SubtractVectors(*face.Corners[1], *face.Corners[0]),
                                                 SubtractVectors(*face.Corners[2], *face.Corners[1]));
            // With a view vector of (0, 0, -|z|) the dot product is -normal.z * |z|: positive for
            // a negative normal.z, but 0 when the centre lies at z = 0, which hides the face
            // whichever way it turns.
            EXPECT_EQ(visible.count(&face) == 1, raw.z < 0 && face.Center.z != 0);
            if (visible.count(&face)) {
                EXPECT_EQ(face.Depth, face.Center.z);
                EXPECT_EQ(face.ViewVector.x, 0);
                EXPECT_EQ(face.ViewVector.z, -std::abs(face.Center.z));
            }
        }
    }
}

TEST(FrameRenderer, RotationAccumulatesInTheVertices)
{
    THeadlessApp app;
    Tf& F = app.Form();
    TScenePoint expected[64];
    for (int i = 0; i < 64; ++i)
        expected[i] = F.Vertices[i];
    // Copied before the pointer moves, since steering changes the step that later ticks apply.
    const TMatrix4 start = F.StepRotation;
    for (int tick = 0; tick < 7; ++tick)
        Headless::Tick();
    Headless::MouseMove({}, 900, 100);
    const TMatrix4 steered = F.StepRotation;
    for (int tick = 0; tick < 5; ++tick)
        Headless::Tick();
    for (int i = 0; i < 64; ++i) {
        // The steps are replayed one by one, as the ticks applied them. A single combined matrix
        // would round differently and break the exact comparisons below.
        for (int n = 0; n < 7; ++n)
            expected[i] = TransformPoint(start, expected[i]);
        for (int n = 0; n < 5; ++n)
            expected[i] = TransformPoint(steered, expected[i]);
        EXPECT_EQ(F.Vertices[i].x, expected[i].x) << i;
        EXPECT_EQ(F.Vertices[i].y, expected[i].y) << i;
        EXPECT_EQ(F.Vertices[i].z, expected[i].z) << i;
    }
}

TEST(FrameRenderer, StartSpinReturnsNearTheStartPoseAfterTwentyTicks)
{
    THeadlessApp app;
    for (int tick = 0; tick < 20; ++tick)
        Headless::Tick();
    // Twenty turns of 18 degrees make a whole turn, up to accumulated rounding.
    EXPECT_NEAR(f->Vertices[0].x, -90, 1e-3);
    EXPECT_NEAR(f->Vertices[63].z, 90, 1e-3);
}

// The window reduced to 8 x 8 blocks of its green channel: enough to see the figure's outline
// and shading, and independent of single-pixel rasterizer choices.
std::vector<uint8_t> Thumbnail(const TPixelBuffer& w)
{
    std::vector<uint8_t> t;
    // A 1024 x 768 window gives 128 x 96 = 12288 values, row by row; a remainder of under 8 pixels
    // at the right or bottom edge is dropped.
    for (int by = 0; by < w.Height() / 8; ++by)
        for (int bx = 0; bx < w.Width() / 8; ++bx) {
            int sum = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    sum += (w.Row(by * 8 + y)[bx * 8 + x] >> 8) & 0xFF;
            t.push_back(uint8_t(sum / 64));
        }
    return t;
}

// Mean absolute difference per block: {10, 20} against {12, 20} gives 1. The vectors must be
// equally long and not empty.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

TEST(FrameRenderer, ThirdFrameMatchesTheReferencePicture)
{
    const std::string path = std::string(TESSARINE_TEST_DATA) + "/frame3_1024x768.pgm";
    THeadlessApp app;
    for (int tick = 0; tick < 3; ++tick)
        Headless::Tick();
    const std::vector<uint8_t> frame3 = Thumbnail(Headless::Window());
    // Setting the variable rewrites the reference from this run, so the first comparison then sees
    // the frame's own data.
    if (std::getenv("TESSARINE_UPDATE_REFERENCE")) {
        // The stream closes at the end of this block, which flushes the file before it is opened
        // for reading.
        std::ofstream out(path, std::ios::binary);
        out << "P5\n128 96\n255\n";
        out.write(reinterpret_cast<const char*>(frame3.data()), std::streamsize(frame3.size()));
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Extraction stops before the newline after 255. Left unread, it would become the first pixel
    // and shift the rest by one.
    in.get();
    ASSERT_EQ(magic, "P5");
    ASSERT_EQ(w * h, int(frame3.size()));
    std::vector<uint8_t> reference(frame3.size());
    in.read(reinterpret_cast<char*>(reference.data()), std::streamsize(reference.size()));
    // Tolerance: a mean of half a grey level per block allows a few pixels of edge placement.
    EXPECT_LT(MeanDifference(frame3, reference), 0.5);

    // One tick further the picture must be clearly different, which shows that the comparison can
    // tell neighbouring frames apart.
    Headless::Tick();
    const std::vector<uint8_t> frame4 = Thumbnail(Headless::Window());
    EXPECT_GT(MeanDifference(frame4, reference), 2.0) << "the control frame should differ";
}

}  // namespace

namespace {

// Factors far outside what a pointer on the screen gives make denominators zero, negative or
// undefined; the frame must stay defined and the picture recover once the factor is back.
TEST(FrameRenderer, WildPerspectiveStaysDefinedAndRecovers)
{
    // With a denominator of 20 + z * factor, 0.2222222 brings z = -90 almost to zero and 1 makes
    // it -70; the negated factors do the same at z = 90.
    const float wild[] = {1.0f, -1.0f, 0.2222222f, -0.2222222f, 1e30f, -1e30f,
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float k : wild) {
        std::vector<uint32_t> expected;
        TScenePoint pose[64];
        {
            // The control run has its own block because both programs live in f, so the first must
            // be gone before the second is created.
            THeadlessApp control(200, 150);
            // Six ticks match the five wild ones plus the recovery tick below, so both runs end in
            // the same pose.
            for (int i = 0; i < 6; ++i)
                Headless::Tick();
            expected = Headless::Window().Pixels();
            for (int i = 0; i < 64; ++i)
                pose[i] = f->Vertices[i];
        }
        THeadlessApp app(200, 150);
        f->PerspectiveX = f->PerspectiveY = k;
        for (int i = 0; i < 5; ++i) {
            Headless::Tick();
            for (TFace* face = f->DrawList; face; face = face->Next)
                ASSERT_GE(face - f->Faces, 0);
        }
        // Back to the start-up factor, which the control run kept throughout.
        f->PerspectiveX = f->PerspectiveY = 0.05f;
        Headless::Tick();
        // The factor must affect projection only; had it leaked into the stored vertices, the pose
        // would differ for good.
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(f->Vertices[i].x, pose[i].x) << k;
        EXPECT_EQ(Headless::Window().Pixels(), expected) << "no recovery after factor " << k;
    }
}

}  // namespace
