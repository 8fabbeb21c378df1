// Calls from the program into the platform's Java side, standing in for the engine's Android
// bridge: static fields and methods of named classes become calls into a registry of handlers that
// the host program (or a test) fills. Without a handler every call throws ZemraException, as a
// missing Java class throws. Values are opaque (std::any). Main thread only.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace zemra {

using AndroidObject = std::any;

// On a machine where nothing is registered, as on this Linux build, the messages are
//   "Android class '<class>' is not available (no handler registered)"
//   "Android static method '<method>' of class '<class>' is not available (no handler registered)"
//   "Android static field '<field>' of class '<class>' is not available (no handler registered)"
// so the caller's own error handling runs. An exception thrown by a handler reaches the caller
// unchanged.
class AndroidBridge {
public:
    // The engine's player class, whose static field CurrentActivityField holds the running activity.
    static constexpr const char *PlayerClass = "zemra.engine.Player";
    static constexpr const char *CurrentActivityField = "currentActivity";

    using FieldHandler = std::function<AndroidObject()>;
    using MethodHandler = std::function<AndroidObject(const std::vector<AndroidObject> &args)>;
    // A later registration of the same member replaces the earlier one.
    static void RegisterStaticField(const std::string &className, const std::string &field, FieldHandler handler);
    static void RegisterStaticMethod(const std::string &className, const std::string &method, MethodHandler handler);
    static bool HasClass(const std::string &className);

    static AndroidObject GetStaticObject(const std::string &className, const std::string &field);
    static AndroidObject CallStatic(const std::string &className, const std::string &method,
                                    const std::vector<AndroidObject> &args = {});

    // AndroidClass handles not yet released (tests check that callers release theirs).
    static int OpenClassHandles();
};

// A handle on one Android class, released when it is destroyed (or by Release()). Opening a class
// that has no registered member throws the "is not available" error above.
class AndroidClass {
public:
    explicit AndroidClass(std::string className);
    ~AndroidClass();
    AndroidClass(const AndroidClass &) = delete;
    AndroidClass &operator=(const AndroidClass &) = delete;

    const std::string &ClassName() const { return _className; }
    AndroidObject GetStatic(const std::string &field) const;
    template <typename... Args> AndroidObject CallStatic(const std::string &method, Args &&...args) const {
        return Call(method, {AndroidObject(std::forward<Args>(args))...});
    }
    // Using a released handle throws ZemraException "AndroidClass '<class>' was released".
    void Release();

private:
    AndroidObject Call(const std::string &method, const std::vector<AndroidObject> &args) const;
    void CheckOpen() const;
    std::string _className;
    bool _open = false;
};

} // namespace zemra
