// A static filter in front of the engine's log console, off by default (Enable false) and graded
// by a verbosity level: a higher level lets more kinds of message through. It also draws simple
// shapes as debug lines (DebugLines) for a scene view; 2D shapes lie in the plane z = 0. Nothing is
// shown or drawn while Enable is false. Errors and failed assertions are shown as engine error
// entries from level Error on, like exceptions, so that no error the framework reports is lost.
// Main thread only.
#pragma once

#include "zemra/platform/engine/math.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace zemra {

enum class DebuggerLevel : int32_t { NoDebug = -1, Info = 0, Debug = 1, Warning = 2, Error = 3 };
std::string ToString(DebuggerLevel level);

class Debugger {
public:
    static bool Enable; // false by default

    static void SetDebuggerLevel(DebuggerLevel level);
    static DebuggerLevel Level();

    // Shown from level Info: "<color=C>message</color>, <color=green>Time = T</color>" (T scaled game time).
    static void Info(const std::string &message, const std::string &color);
    // Shown from level Debug.
    static void Log(const std::string &message, const std::string &context = {});
    // Shown from level Warning.
    static void LogWarning(const std::string &message, const std::string &context = {});
    // Shown from level Error.
    static void LogException(const std::exception &exception, const std::string &context = {});
    static void LogError(const std::string &message, const std::string &context = {});
    static void LogAssertion(const std::string &message, const std::string &context = {});

    static void DrawLine2D(Vec2 start, Vec2 end, Color color, float duration);
    // The segment plus parallel copies on both sides at offsets 1/density, 2/density, ... below wide/2.
    static void DrawLine2D(Vec2 start, Vec2 end, Color color, float wide, float density, float duration);
    static void DrawRect2D(Vec2 origin, Vec2 size, Color color, float duration);
    static void DrawRect2D(Vec2 origin, Vec2 size, Color color, float wide, float density, float duration);
    // First vertex straight up from the centre, proceeding toward +x.
    static void DrawRegularPolygon2D(Vec2 center, float radius, int sides, Color color, float duration);
    static void DrawRegularPolygon2D(Vec2 center, float radius, int sides, Color color, float wide, float density,
                                     float duration);
    static void DrawCircle2D(Vec2 center, float radius, Color color, float duration);
    static void DrawCircle2D(Vec2 center, float radius, Color color, float wide, float density, float duration);
    // The closed polyline from the last vertex to the first and on through the list.
    static void DrawPolygon2D(Color color, float duration, const std::vector<Vec2> &vertexes);
    static void DrawPolygon2D(Color color, float wide, float density, float duration,
                              const std::vector<Vec2> &vertexes);

    // A rectangle in the horizontal plane at origin's height: size.x along x, size.y along z.
    static void DrawRect(Vec3 origin, Vec2 size, Color color, float duration);
    static void DrawCircle(Vec3 center, Vec3 normal, float radius, Color color, float duration);
    static void DrawSphere(Vec3 center, float radius, Color color = Color::White(), float duration = 0);
    static void DrawCylinder(Vec3 center, Vec3 normal, float radius, float halfHeight, Color color, float duration);
    static void DrawCapsule(Vec3 center, Vec3 dir, float radius, float height, Color color, float duration);
    // A 7-segment arrow outline drawn for one frame.
    static void DrawArrow(Vec3 pos, Vec3 direction, Color color, float length, float tipSize, float width);
    // Direction = forward rotated by `angle` degrees about up.
    static void DrawArrow(Vec3 pos, float angle, Color color, float length, float tipSize, float width);
    // Direction = (x, 0, y).
    static void DrawArrow(Vec3 pos, Vec2 direction, Color color, float length, float tipSize, float width);
};

} // namespace zemra
