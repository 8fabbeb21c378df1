/*
 * Checks two sides of Debugger: messages, read back through LogCapture, and shapes, read back as
 * the line segments collected in DebugLines. Both are gated by the static Debugger::Enable, so
 * tests that expect output turn it on first. Segments pile up from call to call, and a test that
 * draws several shapes clears them in between. Many checks index straight into the list, which
 * makes the order in which a shape emits its segments part of what is tested.
 */
#include "zemra/core/debugger.h"

#include "zemra/platform/engine/debug_lines.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace zemra {
namespace {

// The case table fills these flags by position, and they all have the same type, so reordering
// them would silently change the meaning of every row.
struct Shown {
    bool info, log, warning, exception, error, assertion;
};

// Sends one message of each kind under the current settings and reports which ones reached the
// console. Info and Log share LogLevel::Info, and errors and assertions share LogLevel::Error, so
// the distinct texts are what tells them apart.
Shown Probe() {
    LogCapture capture;
    Debugger::Info("#info", "red");
    Debugger::Log("#log");
    Debugger::LogWarning("#warning");
    Debugger::LogException(std::runtime_error("#exception"));
    Debugger::LogError("#error");
    Debugger::LogAssertion("#assertion");
    auto has = [&](LogLevel level, const char *text) { return capture.Contains(level, text); };
    return {has(LogLevel::Info, "#info"),           has(LogLevel::Info, "#log"),    has(LogLevel::Warning, "#warning"),
            has(LogLevel::Exception, "#exception"), has(LogLevel::Error, "#error"), has(LogLevel::Error, "#assertion")};
}

TEST(DebuggerTest, AHigherLevelShowsMoreKindsOfMessage) {
    // Error lets the most through and NoDebug nothing: at Warning the info, log and warning texts
    // pass, at Debug only info and log. With Enable off the level makes no difference.
    struct Case {
        bool enable;
        DebuggerLevel level;
        Shown shown;
    } cases[] = {
        {false, DebuggerLevel::Error, {false, false, false, false, false, false}},
        {false, DebuggerLevel::Info, {false, false, false, false, false, false}},
        {true, DebuggerLevel::Error, {true, true, true, true, true, true}},
        {true, DebuggerLevel::Warning, {true, true, true, false, false, false}},
        {true, DebuggerLevel::Debug, {true, true, false, false, false, false}},
        {true, DebuggerLevel::Info, {true, false, false, false, false, false}},
        {true, DebuggerLevel::NoDebug, {false, false, false, false, false, false}},
    };
    for (const auto &c : cases) {
        Debugger::Enable = c.enable;
        Debugger::SetDebuggerLevel(c.level);
        Shown s = Probe();
        SCOPED_TRACE(std::string("enable ") + (c.enable ? "on" : "off") + ", level " + ToString(c.level));
        EXPECT_EQ(s.info, c.shown.info);
        EXPECT_EQ(s.log, c.shown.log);
        EXPECT_EQ(s.warning, c.shown.warning);
        EXPECT_EQ(s.exception, c.shown.exception);
        EXPECT_EQ(s.error, c.shown.error);
        EXPECT_EQ(s.assertion, c.shown.assertion);
    }
}

// Reads the static settings without setting them first, so changes made by other tests must be
// undone before this one starts.
TEST(DebuggerTest, DefaultsAreOffAtErrorLevel) {
    EXPECT_FALSE(Debugger::Enable);
    EXPECT_EQ(Debugger::Level(), DebuggerLevel::Error);
}

TEST(DebuggerTest, InfoTextCarriesColorAndGameTime) {
    Debugger::Enable = true;
    // The time in the text comes from the frame clock, so the frame has to be advanced before the
    // message is built.
    Time::AdvanceFrame(1.5f);
    LogCapture capture;
    Debugger::Info("hello", "yellow");
    ASSERT_EQ(capture.Entries().size(), 1u);
    // The caller's color wraps only the message; the time part is green whatever color was passed.
    EXPECT_EQ(capture.Entries()[0].message, "<color=yellow>hello</color>, <color=green>Time = 1.5</color>");
}

TEST(DebuggerTest, LogKeepsContextAndExceptionNamesItsType) {
    Debugger::Enable = true;
    LogCapture capture;
    Debugger::Log("m", "Player");
    Debugger::LogException(std::out_of_range("bad index"), "Bag");
    ASSERT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(capture.Entries()[0].context, "Player");
    // The type name is printed without its std:: qualifier, followed by the text from what().
    EXPECT_EQ(capture.Entries()[1].message, "out_of_range: bad index");
    EXPECT_EQ(capture.Entries()[1].context, "Bag");
}

// Segments drawn by one call, compared with a tolerance.
void ExpectSegments(const std::vector<std::pair<Vec3, Vec3>> &expected) {
    const auto &lines = DebugLines::Lines();
    // A failed ASSERT returns from this helper only: it prevents indexing past the end, but the
    // calling test carries on.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        EXPECT_NEAR(lines[i].start.x, expected[i].first.x, 1e-4);
        EXPECT_NEAR(lines[i].start.y, expected[i].first.y, 1e-4);
        EXPECT_NEAR(lines[i].start.z, expected[i].first.z, 1e-4);
        EXPECT_NEAR(lines[i].end.x, expected[i].second.x, 1e-4);
        EXPECT_NEAR(lines[i].end.y, expected[i].second.y, 1e-4);
        EXPECT_NEAR(lines[i].end.z, expected[i].second.z, 1e-4);
    }
}

// Enable keeps its default, off, throughout; the switch has to stop drawing as well as messages.
TEST(DebuggerTest, NothingIsDrawnWhileDisabled) {
    Debugger::DrawLine2D({0, 0}, {1, 0}, Color::Red(), 1);
    Debugger::DrawSphere({0, 0, 0}, 1);
    Debugger::DrawArrow({0, 0, 0}, Vec3::Forward(), Color::Red(), 1, 0.2f, 1);
    EXPECT_TRUE(DebugLines::Lines().empty());
}

TEST(DebuggerTest, WideLineAddsParallelCopies) {
    Debugger::Enable = true;
    // wide 1, density 4: offsets 0.25 only (0.5 is not below wide / 2).
    Debugger::DrawLine2D({0, 0}, {2, 0}, Color::Red(), 1, 4, 3);
    // The segment itself comes first, then one copy on each side. The line runs along x, so the
    // copies are shifted along y by +0.25 and -0.25.
    ExpectSegments({{{0, 0, 0}, {2, 0, 0}}, {{0, 0.25f, 0}, {2, 0.25f, 0}}, {{0, -0.25f, 0}, {2, -0.25f, 0}}});
    EXPECT_EQ(DebugLines::Lines()[0].duration, 3);
    EXPECT_EQ(DebugLines::Lines()[0].color, Color::Red());
}

TEST(DebuggerTest, DegenerateWideLineStacksCopiesOnTheSegment) {
    Debugger::Enable = true;
    // With start equal to end there is no perpendicular to shift along. The count stays at three
    // as for a real line, and the copies get a zero offset; a NaN from normalising a zero vector
    // would fail the comparison.
    Debugger::DrawLine2D({1, 1}, {1, 1}, Color::Red(), 1, 4, 0);
    ExpectSegments({{{1, 1, 0}, {1, 1, 0}}, {{1, 1, 0}, {1, 1, 0}}, {{1, 1, 0}, {1, 1, 0}}});
}

TEST(DebuggerTest, Rect2DAndPolygons) {
    Debugger::Enable = true;
    // The first pair is a corner and the second a size, so the opposite corner is (1 + 3, 2 + 4) =
    // (4, 6).
    Debugger::DrawRect2D({1, 2}, {3, 4}, Color::Red(), 0);
    ExpectSegments({{{1, 2, 0}, {4, 2, 0}}, {{4, 2, 0}, {4, 6, 0}}, {{4, 6, 0}, {1, 6, 0}}, {{1, 6, 0}, {1, 2, 0}}});
    // ExpectSegments compares the whole list, so the segments of one shape must go before the next
    // is drawn.
    DebugLines::Clear();

    // Radius 2 with four corners: the first corner is straight up at (0, 2), the others follow
    // clockwise in quarter turns, and the last segment returns to the first corner.
    Debugger::DrawRegularPolygon2D({0, 0}, 2, 4, Color::Red(), 0);
    ExpectSegments(
        {{{0, 2, 0}, {2, 0, 0}}, {{2, 0, 0}, {0, -2, 0}}, {{0, -2, 0}, {-2, 0, 0}}, {{-2, 0, 0}, {0, 2, 0}}});
    DebugLines::Clear();

    // Zero sides or a single point draw nothing at all, not even a segment of zero length.
    Debugger::DrawRegularPolygon2D({0, 0}, 2, 0, Color::Red(), 0);
    Debugger::DrawPolygon2D(Color::Red(), 0, {{5, 5}});
    EXPECT_TRUE(DebugLines::Lines().empty());

    // The closing edge, from the last point back to the first, is emitted before the other edges.
    Debugger::DrawPolygon2D(Color::Red(), 0, {{0, 0}, {1, 0}, {1, 1}});
    ExpectSegments({{{1, 1, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}});
    DebugLines::Clear();

    // The circle is drawn as 20 segments that begin and end at its top point, (0, 1).
    Debugger::DrawCircle2D({0, 0}, 1, Color::Red(), 0);
    EXPECT_EQ(DebugLines::Lines().size(), 20u);
    EXPECT_NEAR(DebugLines::Lines()[0].start.y, 1, 1e-5);
    EXPECT_NEAR(DebugLines::Lines()[19].end.y, 1, 1e-4);
}

TEST(DebuggerTest, HorizontalRectUsesXAndZ) {
    Debugger::Enable = true;
    // All four corners keep the height y = 5, and the second size component runs along z: 2 + 4 =
    // 6.
    Debugger::DrawRect({1, 5, 2}, {3, 4}, Color::Red(), 0);
    ExpectSegments({{{1, 5, 2}, {4, 5, 2}}, {{4, 5, 2}, {4, 5, 6}}, {{4, 5, 6}, {1, 5, 6}}, {{1, 5, 6}, {1, 5, 2}}});
}

TEST(DebuggerTest, CirclesLieInThePlanePerpendicularToTheNormal) {
    Debugger::Enable = true;
    // Up itself and a normal about 0.6 degrees away from it are the hard cases, because a cross
    // product with up is zero or very short there and cannot give a usable axis without care.
    struct Case {
        Vec3 normal;
    } cases[] = {{Vec3::Up()}, {Vec3::Forward()}, {Vec3{1, 1, 0}.Normalized()}, {Vec3{0, 0.999f, 0.01f}.Normalized()}};
    for (const auto &c : cases) {
        DebugLines::Clear();
        Vec3 center{1, 2, 3};
        Debugger::DrawCircle(center, c.normal, 2, Color::Red(), 0);
        const auto &lines = DebugLines::Lines();
        ASSERT_EQ(lines.size(), 20u);
        Vec3 n = c.normal.Normalized();
        for (const auto &l : lines) {
            // A zero dot product puts the point in the plane through the centre, and the magnitude
            // check puts it on the circle of radius 2, so a tilted or stretched ring fails.
            EXPECT_NEAR(Dot(l.start - center, n), 0, 1e-4);
            EXPECT_NEAR((l.start - center).Magnitude(), 2, 1e-4);
        }
        EXPECT_NEAR((lines[0].start - lines[19].end).Magnitude(), 0, 1e-4); // closed
    }
}

TEST(DebuggerTest, SphereCylinderAndCapsuleSegmentCounts) {
    Debugger::Enable = true;
    Debugger::DrawSphere({0, 0, 0}, 1);
    EXPECT_EQ(DebugLines::Lines().size(), 60u);
    EXPECT_EQ(DebugLines::Lines()[0].color, Color::White());
    DebugLines::Clear();

    // Three blocks of 20 segments: top ring, bottom ring, then the side lines. The height argument
    // is a half height, so 2 reaches from y = 2 down to y = -2.
    Debugger::DrawCylinder({0, 0, 0}, Vec3::Up(), 1, 2, Color::Red(), 0);
    const auto &lines = DebugLines::Lines();
    ASSERT_EQ(lines.size(), 60u);
    EXPECT_NEAR(lines[0].start.y, 2, 1e-5);   // top ring
    EXPECT_NEAR(lines[20].start.y, -2, 1e-5); // bottom ring
    EXPECT_NEAR(lines[40].start.y, 2, 1e-5);  // axis-parallel lines run top to bottom
    EXPECT_NEAR(lines[40].end.y, -2, 1e-5);
    DebugLines::Clear();

    // height 6, radius 1: h = 2; two extra rings around centre +/- dir * 2, then the cylinder.
    Debugger::DrawCapsule({0, 0, 0}, Vec3::Up(), 1, 6, Color::Red(), 0);
    // The full height includes both caps, which gives h = (6 - 2 * 1) / 2 = 2. Two rings of 20 and
    // the cylinder's 60 segments make 100.
    ASSERT_EQ(DebugLines::Lines().size(), 100u);
    EXPECT_NEAR(DebugLines::Lines()[0].start.y, 3, 1e-5); // centre + dir*h + radius*dir
}

TEST(DebuggerTest, NormalsAndDirectionsAreUsedAsGiven) {
    Debugger::Enable = true;
    // n = (0, 0, 2): a = normalize(up x n) = (1, 0, 0), b = n x a = (0, 2, 0); i = 5 is at a quarter turn.
    Debugger::DrawCircle({0, 0, 0}, Vec3{0, 0, 2}, 1, Color::Red(), 0);
    // Segment 4 ends at point 5 of 20. A unit normal would give y = 1 here; the length of 2
    // stretches b and turns the ring into an ellipse, so callers who want a true circle pass a
    // unit vector.
    EXPECT_NEAR(DebugLines::Lines()[4].end.y, 2, 1e-5);
    DebugLines::Clear();
    Debugger::DrawCylinder({0, 0, 0}, Vec3{0, 2, 0}, 1, 1, Color::Red(), 0);
    EXPECT_NEAR(DebugLines::Lines()[0].start.y, 2, 1e-5); // the top ring at centre + normal * halfHeight
    DebugLines::Clear();
    // h = 2: the first ring around centre + dir * h = (0, 0, 4), its first point one radius * dir further.
    Debugger::DrawCapsule({0, 0, 0}, Vec3{0, 0, 2}, 1, 6, Color::Red(), 0);
    EXPECT_NEAR(DebugLines::Lines()[0].start.z, 6, 1e-5);
}

TEST(DebuggerTest, ArrowOutline) {
    Debugger::Enable = true;
    // Length 2 with a tip share of 0.25 puts the tip base at 2 * (1 - 0.25) = 1.5. Width 1 gives
    // the tip a half width of 0.5 and the shaft one of 0.3.
    Debugger::DrawArrow({0, 0, 0}, Vec3::Forward(), Color::Red(), 2, 0.25f, 1);
    // d = forward, s = d x up = (-1, 0, 0); tip base at 1.5.
    ExpectSegments({{{-0.3f, 0, 0}, {0.3f, 0, 0}},
                    {{0.3f, 0, 0}, {0.3f, 0, 1.5f}},
                    {{0.3f, 0, 1.5f}, {0.5f, 0, 1.5f}},
                    {{0.5f, 0, 1.5f}, {0, 0, 2}},
                    {{0, 0, 2}, {-0.5f, 0, 1.5f}},
                    {{-0.5f, 0, 1.5f}, {-0.3f, 0, 1.5f}},
                    {{-0.3f, 0, 1.5f}, {-0.3f, 0, 0}}});
    // No duration is passed, so the default of 0 applies.
    EXPECT_EQ(DebugLines::Lines()[0].duration, 0);
    DebugLines::Clear();

    Debugger::DrawArrow({0, 0, 0}, 90.0f, Color::Red(), 2, 0.25f, 1); // forward turned to +x
    // Segment 3 ends at the arrow's point, so this one coordinate shows which way the arrow was
    // turned.
    EXPECT_NEAR(DebugLines::Lines()[3].end.x, 2, 1e-4);
    DebugLines::Clear();
    Debugger::DrawArrow({0, 0, 0}, Vec2{0, -1}, Color::Red(), 2, 0.25f, 1); // (x, 0, y)
    EXPECT_NEAR(DebugLines::Lines()[3].end.z, -2, 1e-4);
}

} // namespace
} // namespace zemra
