/*
 * Filters log messages by a switch and a level, and builds debug shapes out of straight lines. The
 * log methods ask Shows before they write. The drawing methods break down into simpler ones until
 * Line is reached: 2D shapes go through DrawLine2D, while circles, cylinders and capsules go
 * through Ring. Enable is tested on each of these paths before a line is drawn.
 */
#include "zemra/core/debugger.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/debug_lines.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"

#include <cmath>

namespace zemra {
namespace {

constexpr float Pi = 3.14159265358979f;
// Ring and DrawCylinder step by Pi / 10, which makes one full turn only with 20 segments; change
// the step along with this number.
constexpr int CircleSegments = 20;

DebuggerLevel level = DebuggerLevel::Error;

// Puts the switch and the level back to their starting values on a reset, so settings don't carry
// over.
const bool registered = ResetRegistry::Register("Debugger", [] {
    Debugger::Enable = false;
    level = DebuggerLevel::Error;
});

// At level Debug (1), Info (0) and Debug messages pass, while Warning (2) and Error (3) do not.
// NoDebug (-1) lies below each threshold and hides them all.
bool Shows(DebuggerLevel threshold) { return Debugger::Enable && level >= threshold; }

void Line(Vec3 a, Vec3 b, Color color, float duration) { DebugLines::Draw(a, b, color, duration); }

// The two axes of the plane perpendicular to n, as every 3D circle uses them. n is taken as given:
// only the first axis is normalised, so a longer normal stretches the circle along the second.
void PlaneAxes(Vec3 n, Vec3 &a, Vec3 &b) {
    // The cross product with up shrinks to nothing as n nears the vertical and leaves no direction
    // to normalise, so left takes its place there.
    a = std::fabs(Dot(n, Vec3::Up())) >= 0.99f ? Cross(Vec3::Left(), n).Normalized()
                                               : Cross(Vec3::Up(), n).Normalized();
    b = Cross(n, a);
}

void Ring(Vec3 center, Vec3 a, Vec3 b, float radius, Color color, float duration) {
    // This is the point at angle 0, so the loop starts at 1, and its last step, at 2 Pi, comes
    // back here and closes the ring.
    Vec3 previous = center + radius * a;
    for (int i = 1; i <= CircleSegments; ++i) {
        float theta = i * Pi / 10;
        Vec3 next = center + radius * (a * std::cos(theta) + b * std::sin(theta));
        Line(previous, next, color, duration);
        previous = next;
    }
}

} // namespace

bool Debugger::Enable = false;

std::string ToString(DebuggerLevel value) {
    switch (value) {
    case DebuggerLevel::NoDebug:
        return "NoDebug";
    case DebuggerLevel::Info:
        return "Info";
    case DebuggerLevel::Debug:
        return "Debug";
    case DebuggerLevel::Warning:
        return "Warning";
    case DebuggerLevel::Error:
        return "Error";
    }
    return "?";
}

void Debugger::SetDebuggerLevel(DebuggerLevel value) { level = value; }
DebuggerLevel Debugger::Level() { return level; }

void Debugger::Info(const std::string &message, const std::string &color) {
    if (!Shows(DebuggerLevel::Info)) return;
    LogConsole::Info(FormatComposite("<color={0}>{1}</color>, <color=green>Time = {2}</color>",
                                     {color, message, FloatText(Time::ScaledTime())}));
}

void Debugger::Log(const std::string &message, const std::string &context) {
    if (Shows(DebuggerLevel::Debug)) LogConsole::Info(message, context);
}

void Debugger::LogWarning(const std::string &message, const std::string &context) {
    if (Shows(DebuggerLevel::Warning)) LogConsole::Warning(message, context);
}

void Debugger::LogException(const std::exception &exception, const std::string &context) {
    if (Shows(DebuggerLevel::Error)) LogConsole::Exception(exception, context);
}

void Debugger::LogError(const std::string &message, const std::string &context) {
    if (Shows(DebuggerLevel::Error)) LogConsole::Error(message, context);
}

void Debugger::LogAssertion(const std::string &message, const std::string &context) {
    if (Shows(DebuggerLevel::Error)) LogConsole::Error(message, context);
}

void Debugger::DrawLine2D(Vec2 start, Vec2 end, Color color, float duration) {
    if (Enable) Line(ToVec3(start), ToVec3(end), color, duration);
}

void Debugger::DrawLine2D(Vec2 start, Vec2 end, Color color, float wide, float density, float duration) {
    if (!Enable) return;
    // The centre line is drawn before the width test, so the overloads that pass 0 for wide and
    // density still get a plain line.
    Line(ToVec3(start), ToVec3(end), color, duration);
    if (wide <= 0 || density <= 0) return;
    Vec3 along = ToVec3(end - start);
    // The direction turned by 90 degrees within the plane. A segment shorter than 1e-5 has no
    // usable direction, and with a zero normal its copies fall onto the segment itself.
    Vec3 normal = along.Magnitude() < 1e-5f ? Vec3{} : Vec3{-along.y, along.x, 0}.Normalized();
    for (int k = 1;; ++k) {
        // With wide 1 and density 5 the offsets are 0.2 and 0.4, and 0.6 stops the loop at the
        // limit of 0.5: two copies on each side and five lines in all.
        float e = k / density;
        if (e >= wide / 2) break;
        Line(ToVec3(start) + normal * e, ToVec3(end) + normal * e, color, duration);
        Line(ToVec3(start) - normal * e, ToVec3(end) - normal * e, color, duration);
    }
}

void Debugger::DrawRect2D(Vec2 origin, Vec2 size, Color color, float duration) {
    DrawRect2D(origin, size, color, 0, 0, duration);
}

void Debugger::DrawRect2D(Vec2 origin, Vec2 size, Color color, float wide, float density, float duration) {
    // Corners in order around the edge: origin (1, 2) with size (3, 4) gives (1, 2), (4, 2), (4,
    // 6), (1, 6).
    Vec2 a = origin, b{origin.x + size.x, origin.y}, c = origin + size, d{origin.x, origin.y + size.y};
    DrawLine2D(a, b, color, wide, density, duration);
    DrawLine2D(b, c, color, wide, density, duration);
    DrawLine2D(c, d, color, wide, density, duration);
    DrawLine2D(d, a, color, wide, density, duration);
}

void Debugger::DrawRegularPolygon2D(Vec2 center, float radius, int sides, Color color, float duration) {
    DrawRegularPolygon2D(center, radius, sides, color, 0, 0, duration);
}

void Debugger::DrawRegularPolygon2D(Vec2 center, float radius, int sides, Color color, float wide, float density,
                                    float duration) {
    // Also keeps the division by sides in vertex away from zero.
    if (sides <= 0) return;
    auto vertex = [&](int i) {
        float theta = 2 * Pi * i / sides;
        // Sine goes to x and cosine to y, which puts angle 0 at the top. Four sides with radius 1
        // give (0, 1), (1, 0), (0, -1), (-1, 0) around the centre.
        return center + Vec2{std::sin(theta), std::cos(theta)} * radius;
    };
    // The last round asks for vertex(sides), a full turn and so the first vertex again, which
    // closes the outline.
    for (int i = 0; i < sides; ++i) DrawLine2D(vertex(i), vertex(i + 1), color, wide, density, duration);
}

void Debugger::DrawCircle2D(Vec2 center, float radius, Color color, float duration) {
    DrawRegularPolygon2D(center, radius, CircleSegments, color, duration);
}

void Debugger::DrawCircle2D(Vec2 center, float radius, Color color, float wide, float density, float duration) {
    DrawRegularPolygon2D(center, radius, CircleSegments, color, wide, density, duration);
}

void Debugger::DrawPolygon2D(Color color, float duration, const std::vector<Vec2> &vertexes) {
    DrawPolygon2D(color, 0, 0, duration, vertexes);
}

void Debugger::DrawPolygon2D(Color color, float wide, float density, float duration,
                             const std::vector<Vec2> &vertexes) {
    if (vertexes.size() < 2) return;
    // Starting from the last vertex makes the first line the closing edge. Two vertices therefore
    // draw the same segment twice, once each way.
    Vec2 previous = vertexes.back();
    for (const auto &v : vertexes) {
        DrawLine2D(previous, v, color, wide, density, duration);
        previous = v;
    }
}

void Debugger::DrawRect(Vec3 origin, Vec2 size, Color color, float duration) {
    if (!Enable) return;
    Vec3 a = origin, b{origin.x + size.x, origin.y, origin.z}, c{origin.x + size.x, origin.y, origin.z + size.y},
         d{origin.x, origin.y, origin.z + size.y};
    Line(a, b, color, duration);
    Line(b, c, color, duration);
    Line(c, d, color, duration);
    Line(d, a, color, duration);
}

void Debugger::DrawCircle(Vec3 center, Vec3 normal, float radius, Color color, float duration) {
    if (!Enable) return;
    Vec3 a, b;
    PlaneAxes(normal, a, b);
    Ring(center, a, b, radius, color, duration);
}

void Debugger::DrawSphere(Vec3 center, float radius, Color color, float duration) {
    // Three circles at right angles stand for the sphere; DrawCircle tests Enable for each.
    DrawCircle(center, Vec3::Forward(), radius, color, duration); // right-up plane
    DrawCircle(center, Vec3::Right(), radius, color, duration);   // forward-up plane
    DrawCircle(center, Vec3::Up(), radius, color, duration);      // right-forward plane
}

void Debugger::DrawCylinder(Vec3 center, Vec3 normal, float radius, float halfHeight, Color color, float duration) {
    if (!Enable) return;
    Vec3 a, b;
    PlaneAxes(normal, a, b);
    // Goes from the centre to one end, so halfHeight 1 with a unit normal sets the two rings 2
    // apart.
    Vec3 offset = normal * halfHeight;
    Ring(center + offset, a, b, radius, color, duration);
    Ring(center - offset, a, b, radius, color, duration);
    for (int i = 0; i < CircleSegments; ++i) {
        // The same angles as in Ring, so each side line joins matching corners of the two rings.
        float theta = i * Pi / 10;
        Vec3 rim = radius * (a * std::cos(theta) + b * std::sin(theta));
        Line(center + offset + rim, center - offset + rim, color, duration);
    }
}

void Debugger::DrawCapsule(Vec3 center, Vec3 dir, float radius, float height, Color color, float duration) {
    if (!Enable) return;
    // dir is taken as given, like the normals.
    float h = (height - 2 * radius) / 2;
    // The cross product with up is zero for a dir that points straight up, so left is used there.
    // For height 4 and radius 1, h is (4 - 2) / 2 = 1: the end circles sit 1 from the centre and
    // reach out to 2.
    Vec3 side = AngleDegrees(dir, Vec3::Up()) < 0.001f ? Cross(dir, Vec3::Left()) : Cross(dir, Vec3::Up());
    // The end circles lie in the plane of dir and side, so their outer halves form the round caps
    // and their inner halves run inside the cylinder.
    Ring(center + dir * h, dir, side, radius, color, duration);
    Ring(center - dir * h, dir, side, radius, color, duration);
    DrawCylinder(center, dir, radius, h, color, duration);
}

void Debugger::DrawArrow(Vec3 pos, Vec3 direction, Color color, float length, float tipSize, float width) {
    if (!Enable) return;
    Vec3 d = direction.Normalized();
    // Points sideways from the arrow. For a horizontal direction its length is width, which makes
    // the shaft 0.6 and the head 1.0 times width across.
    Vec3 s = Cross(d, Vec3::Up()) * width;
    // tipSize is the head's share of the length: length 10 with tipSize 0.3 starts the head at 7
    // and ends it at 10.
    Vec3 tipBase = pos + d * (length - length * tipSize);
    Vec3 tip = pos + d * length;
    Vec3 outline[] = {pos + 0.3f * s,     pos - 0.3f * s,     tipBase - 0.3f * s, tipBase - 0.5f * s, tip,
                      tipBase + 0.5f * s, tipBase + 0.3f * s, pos + 0.3f * s};
    // The eighth point repeats the first, so seven lines close the outline.
    for (int i = 0; i < 7; ++i) Line(outline[i], outline[i + 1], color, 0);
}

void Debugger::DrawArrow(Vec3 pos, float angle, Color color, float length, float tipSize, float width) {
    DrawArrow(pos, RotateAboutUp(Vec3::Forward(), angle), color, length, tipSize, width);
}

void Debugger::DrawArrow(Vec3 pos, Vec2 direction, Color color, float length, float tipSize, float width) {
    // The 2D y becomes z, so the arrow lies flat at the height of pos.
    DrawArrow(pos, Vec3{direction.x, 0, direction.y}, color, length, tipSize, width);
}

} // namespace zemra
