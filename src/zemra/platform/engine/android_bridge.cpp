/*
 * Routes named static fields and methods to handlers kept in a two-level map, class name first and
 * member name second. AndroidBridge looks a handler up and runs it. AndroidClass is a counted
 * handle over the same lookups, and it checks that it is still open before each one. Handlers must
 * be registered before a class can be opened or a member used.
 */
#include "zemra/platform/engine/android_bridge.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"

#include <unordered_map>

namespace zemra {
namespace {

struct ClassHandlers {
    std::unordered_map<std::string, AndroidBridge::FieldHandler> fields;
    std::unordered_map<std::string, AndroidBridge::MethodHandler> methods;
};

struct BridgeState {
    std::unordered_map<std::string, ClassHandlers> classes;
    int openHandles = 0; // owned by live AndroidClass objects, so a reset leaves it alone
};

BridgeState &State() {
    static BridgeState state;
    static const bool registered = ResetRegistry::Register("AndroidBridge", [] { state.classes.clear(); });
    (void)registered;
    return state;
}

// The result refers into the map, so it is valid only until a reset clears the classes.
const ClassHandlers &ClassNamed(const std::string &className) {
    auto &classes = State().classes;
    auto it = classes.find(className);
    if (it == classes.end())
        throw ZemraException("Android class '" + className + "' is not available (no handler registered)");
    return it->second;
}

[[noreturn]] void MissingMember(const char *kind, const std::string &member, const std::string &className) {
    throw ZemraException(std::string("Android static ") + kind + " '" + member + "' of class '" + className +
                         "' is not available (no handler registered)");
}

} // namespace

void AndroidBridge::RegisterStaticField(const std::string &className, const std::string &field, FieldHandler handler) {
    // Indexing creates the class entry when it is new, so one registered member is enough for
    // HasClass to return true and for AndroidClass to open.
    State().classes[className].fields[field] = std::move(handler);
}

void AndroidBridge::RegisterStaticMethod(const std::string &className, const std::string &method,
                                         MethodHandler handler) {
    State().classes[className].methods[method] = std::move(handler);
}

bool AndroidBridge::HasClass(const std::string &className) { return State().classes.count(className) != 0; }

AndroidObject AndroidBridge::GetStaticObject(const std::string &className, const std::string &field) {
    const auto &fields = ClassNamed(className).fields;
    auto it = fields.find(field);
    // An empty std::function counts as missing, so the caller gets the ZemraException rather than
    // std::bad_function_call.
    if (it == fields.end() || !it->second) MissingMember("field", field, className);
    auto handler = it->second; // a handler may register others while it runs
    return handler();
}

AndroidObject AndroidBridge::CallStatic(const std::string &className, const std::string &method,
                                        const std::vector<AndroidObject> &args) {
    const auto &methods = ClassNamed(className).methods;
    auto it = methods.find(method);
    if (it == methods.end() || !it->second) MissingMember("method", method, className);
    // Copied because a handler that registers itself again would otherwise destroy the function
    // that is still running.
    auto handler = it->second;
    return handler(args);
}

int AndroidBridge::OpenClassHandles() { return State().openHandles; }

AndroidClass::AndroidClass(std::string className) : _className(std::move(className)) {
    // Called only for its exception. A throw here comes before the count goes up, and the
    // destructor of a half-built object never runs, so the count stays right.
    ClassNamed(_className);
    _open = true;
    ++State().openHandles;
}

AndroidClass::~AndroidClass() { Release(); }

void AndroidClass::Release() {
    if (!_open) return;
    // Cleared so that an explicit Release followed by the destructor lowers the count once.
    _open = false;
    --State().openHandles;
}

void AndroidClass::CheckOpen() const {
    if (!_open) throw ZemraException("AndroidClass '" + _className + "' was released");
}

AndroidObject AndroidClass::GetStatic(const std::string &field) const {
    CheckOpen();
    return AndroidBridge::GetStaticObject(_className, field);
}

AndroidObject AndroidClass::Call(const std::string &method, const std::vector<AndroidObject> &args) const {
    CheckOpen();
    return AndroidBridge::CallStatic(_className, method, args);
}

} // namespace zemra
