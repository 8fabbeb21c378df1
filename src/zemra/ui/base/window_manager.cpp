/*
 * Routes window calls by name to the group that owns the window, and gives the groups the services
 * they call back for: resources, events and registrations. A show first has the pool collect what
 * must be loaded, then goes to the group, and may then cover the layer below; a close may reveal
 * that layer. The state sits in one function-local static shared by all the calls. Before a first
 * show, Initialize() supplies the pool, AddWindowGroup() and then UpdateGroups() set up the
 * layers, and the window is registered into one of them.
 */
#include "zemra/ui/base/window_manager.h"

#include "zemra/base/ordered_map.h"
#include "zemra/base/reset_registry.h"
#include "zemra/core/logger.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/ui/base/window_event_args.h"

#include <algorithm>
#include <unordered_map>

namespace zemra {
namespace {

struct ManagerState {
    // In the order made by UpdateGroups(): largest Depth first, so the front layer is at the back
    // of the list. A group added later is absent until the next UpdateGroups().
    std::vector<std::shared_ptr<IWindowGroup>> _windowGroupList;
    OrderedMap<std::string, std::shared_ptr<IWindowGroup>> _windowGroups;
    // The group each window name was registered into. Without an entry here a name cannot be
    // shown, and closing it does nothing.
    std::unordered_map<std::string, std::shared_ptr<IWindowGroup>> _windowToGroups;
    EventManager _eventManager;
    std::shared_ptr<WindowResourcePoolBase> _resourcePool;
    // Set by BeginRegister() and dropped by EndRegister(); the Register() overload without a group
    // name uses it.
    std::shared_ptr<IWindowGroup> _registerWindowGroup;
    std::shared_ptr<IUIContainer> _uiContainer;
};

ManagerState &State() {
    static ManagerState state;
    // The test reset also forgets the pool, which Reset() keeps.
    static const bool registered = ResetRegistry::Register("WindowManager", [] {
        // Reset() goes first: closing the groups' windows hands their resources back through
        // ThePool(), which throws once the pool pointer is null.
        WindowManager::Reset();
        state._resourcePool.reset();
        state._registerWindowGroup.reset();
    });
    (void)registered;
    return state;
}

WindowResourcePoolBase &ThePool() {
    auto &pool = State()._resourcePool;
    if (!pool) throw ZemraException("WindowManager has no resource pool: call WindowManager::Initialize first");
    return *pool;
}

std::shared_ptr<IWindowGroup> GroupOfWindow(const std::string &windowName) {
    auto &groups = State()._windowToGroups;
    auto found = groups.find(windowName);
    return found == groups.end() ? nullptr : found->second;
}

// The nearest group below `group` in the layers that shows a window, or null.
std::shared_ptr<IWindowGroup> ShowingGroupBelow(const std::shared_ptr<IWindowGroup> &group) {
    const auto &list = State()._windowGroupList;
    auto node = std::find(list.begin(), list.end(), group);
    if (node == list.end()) return nullptr;
    // Walks towards the start of the list, so towards larger depths, and passes over groups where
    // nothing shows: a cover or reveal can reach through an empty layer.
    while (node != list.begin()) {
        --node;
        if ((*node)->HasWindowShown()) return *node;
    }
    return nullptr;
}

void RegisterInto(const std::shared_ptr<IWindowGroup> &windowGroup, const std::string &windowName,
                  const std::string &windowAssetName, const std::type_info &windowClassType,
                  std::vector<std::string> depWindowNames) {
    auto &state = State();
    // The first registration wins: a second one for the same name warns and changes nothing, even
    // if it names another group or class.
    if (auto registered = GroupOfWindow(windowName)) {
        Logger::Warn("窗口（" + windowName + "）已经注册到窗口组($" + registered->Name() + "）");
        return;
    }
    if (!windowGroup) throw ZemraException("窗口（" + windowName + "）需要设置窗口组名");
    // The pool goes first, so if it throws, the name is not left mapped to a group.
    ThePool().Register(windowName, windowAssetName, windowClassType, std::move(depWindowNames));
    state._windowToGroups.emplace(windowName, windowGroup);
}

} // namespace

void WindowManager::Initialize(std::shared_ptr<IUIContainer> uiContainer,
                               std::shared_ptr<WindowResourcePoolBase> resourcePool) {
    auto &state = State();
    state._uiContainer = std::move(uiContainer);
    state._resourcePool = std::move(resourcePool);
}

void WindowManager::AddWindowGroup(std::shared_ptr<IWindowGroup> windowGroup) {
    if (!windowGroup) return;
    auto &groups = State()._windowGroups;
    if (groups.Contains(windowGroup->Name()))
        throw ZemraException("Already add WindowGroup(" + windowGroup->Name() + ")");
    // Copied before the move, because Name() returns a reference into the group.
    auto name = windowGroup->Name();
    groups.Add(name, std::move(windowGroup));
}

void WindowManager::UpdateGroups() {
    auto &state = State();
    std::vector<std::shared_ptr<IWindowGroup>> sorted;
    for (const auto &entry : state._windowGroups) sorted.push_back(entry.second);
    // Depths 100, 300, 200 become 300, 200, 100. Groups of equal depth compare as 0 and keep the
    // order they have in the map.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a->CompareTo(*b) < 0; });
    state._windowGroupList = std::move(sorted);
}

std::shared_ptr<IWindowGroup> WindowManager::GetWindowGroup(const std::string &windowGroupName) {
    const auto *found = State()._windowGroups.Find(windowGroupName);
    return found ? *found : nullptr;
}

const std::shared_ptr<WindowResourcePoolBase> &WindowManager::ResourcePool() { return State()._resourcePool; }
const std::shared_ptr<IUIContainer> &WindowManager::UIContainer() { return State()._uiContainer; }
const std::vector<std::shared_ptr<IWindowGroup>> &WindowManager::WindowGroupList() {
    return State()._windowGroupList;
}

void WindowManager::Register(const std::string &windowGroupName, const std::string &windowName,
                             const std::string &windowAssetName, const std::type_info &windowClassType) {
    auto group = GetWindowGroup(windowGroupName);
    if (!group) throw ZemraException("Can not find the WindowGroup(" + windowGroupName + ")");
    RegisterInto(group, windowName, windowAssetName, windowClassType, {});
}

void WindowManager::BeginRegister(const std::string &windowGroupName) {
    auto group = GetWindowGroup(windowGroupName);
    // Stored even when null: after a failed begin, a later Register() of a new window throws
    // instead of using the group of an earlier begin.
    State()._registerWindowGroup = group;
    if (!group) throw ZemraException("窗口组(" + windowGroupName + ")不存在，需要在预制体配置好窗口组组件)");
}

void WindowManager::Register(const std::string &windowName, const std::string &windowAssetName,
                             const std::type_info &windowClassType, std::vector<std::string> depWindowNames) {
    RegisterInto(State()._registerWindowGroup, windowName, windowAssetName, windowClassType,
                 std::move(depWindowNames));
}

void WindowManager::EndRegister() { State()._registerWindowGroup.reset(); }

void WindowManager::RegisterClass(const std::type_info &windowClassType) {
    const auto &attribute = WindowResourcePoolBase::ClassAttributeOf(windowClassType);
    auto group = GetWindowGroup(attribute.Group);
    if (!group) throw ZemraException("Can not find the WindowGroup(" + attribute.Group + ")");
    RegisterInto(group, attribute.Name, attribute.Package, windowClassType, attribute.DepWindows);
}

void WindowManager::UnRegister(const std::string &windowName) {
    // Closed first, while the name still leads to its group and the pool still knows it; after the
    // erase, CloseWindow() would return at once.
    CloseWindow(windowName);
    State()._windowToGroups.erase(windowName);
    ThePool().UnRegister(windowName);
}

// Three cases: with resources to load, the show waits for that load; with none to load but a load
// already running, it queues behind that one; otherwise it shows before returning. After a failed
// load nothing is shown.
void WindowManager::ShowWindow(const std::string &windowName, const std::any &userdata) {
    auto &pool = ThePool();
    // Made only when the show has to wait: showing a loaded window allocates nothing.
    auto showOnSuccess = [&windowName, &userdata] {
        // Copies the name and user data, since the caller's references may be gone when the load
        // finishes.
        return [windowName, userdata](bool succeed) {
            if (succeed) ShowWindowImmediately(windowName, userdata);
        };
    };
    if (pool.CollectLoadResources(windowName))
        pool.LoadCollectedResources(showOnSuccess());
    else if (pool.IsLoadingResources())
        pool.AddLoadedCallback(showOnSuccess(), true);
    else
        ShowWindowImmediately(windowName, userdata);
}

std::shared_ptr<IWindow> WindowManager::ShowWindowImmediately(const std::string &windowName,
                                                              const std::any &userdata) {
    auto group = GroupOfWindow(windowName);
    if (!group) throw ZemraException("窗口（" + windowName + "）未注册到窗口组");
    // Only the step from showing nothing to showing something covers the layer below: the first
    // window of a group does, a second one over it does not.
    bool hadShown = group->HasWindowShown();
    auto window = group->Show(windowName, userdata);
    // Checked again after the show: a window that closed itself while showing covers nothing.
    if (!hadShown && group->HasWindowShown()) {
        if (auto below = ShowingGroupBelow(group)) below->Cover(group);
    }
    return window;
}

void WindowManager::CloseWindow(const std::string &windowName, const std::any &userdata) {
    auto group = GroupOfWindow(windowName);
    if (!group) return;
    group->Close(windowName, userdata);
    // Asked after the close, which may have shown a hidden window again; the layer below is
    // revealed only when nothing shows here.
    if (!group->HasWindowShown()) {
        if (auto below = ShowingGroupBelow(group)) below->Reveal();
    }
}

void WindowManager::CloseAllWindows() {
    // Copied, so a callback that adds groups cannot disturb the loop. No Cover() or Reveal() is
    // sent between the groups on this path.
    std::vector<std::shared_ptr<IWindowGroup>> groups;
    for (const auto &entry : State()._windowGroups) groups.push_back(entry.second);
    for (const auto &group : groups) group->CloseAllWindows();
}

void WindowManager::CloseAllWindows(const std::string &windowGroupName) {
    CloseAllWindows(GetWindowGroup(windowGroupName));
}

void WindowManager::CloseAllWindows(const std::shared_ptr<IWindowGroup> &windowGroup) {
    if (windowGroup) windowGroup->CloseAllWindows();
}

void WindowManager::ShowGroup(const std::string &windowGroupName) { ShowGroup(GetWindowGroup(windowGroupName)); }
void WindowManager::ShowGroup(const std::shared_ptr<IWindowGroup> &windowGroup) {
    if (windowGroup) windowGroup->ShowGroup();
}
void WindowManager::HideGroup(const std::string &windowGroupName) { HideGroup(GetWindowGroup(windowGroupName)); }
void WindowManager::HideGroup(const std::shared_ptr<IWindowGroup> &windowGroup) {
    if (windowGroup) windowGroup->HideGroup();
}

// Null has two meanings: an unregistered name is also logged as an error, while a registered
// window that does not exist at the moment gives null without a log.
std::shared_ptr<IWindow> WindowManager::GetWindow(const std::string &windowName) {
    auto group = GroupOfWindow(windowName);
    if (!group) {
        LogConsole::Error("窗口组不存在");
        return nullptr;
    }
    return group->GetWindow(windowName);
}

// A registered name is answered at once, with null if its window does not exist. For an
// unregistered one the action waits for the running load and is then called only with a window
// that was found; with no load running, or after a failed one, it is not called.
void WindowManager::GetWindowAsync(const std::string &windowName,
                                   std::function<void(std::shared_ptr<IWindow>)> action) {
    if (auto group = GroupOfWindow(windowName)) {
        if (action) action(group->GetWindow(windowName));
        return;
    }
    auto &pool = ThePool();
    if (!pool.IsLoadingResources()) return;
    pool.AddLoadedCallback(
        [windowName, action = std::move(action)](bool succeed) {
            if (!succeed) return;
            auto group = GroupOfWindow(windowName);
            auto window = group ? group->GetWindow(windowName) : nullptr;
            if (!window) {
                LogConsole::Error("异步获取窗口,还是为空");
                return;
            }
            if (action) action(window);
        },
        true);
}

std::shared_ptr<IWindow> WindowManager::GetTopWindow(const std::vector<std::string> &excludeGroups) {
    const auto &list = State()._windowGroupList;
    // Starts at the back, where the smallest Depth is. A group without a top window is passed
    // over, and the search goes on in the layer below.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const auto &group = *it;
        if (group->IgnoreGetTopWindow()) continue;
        if (std::find(excludeGroups.begin(), excludeGroups.end(), group->Name()) != excludeGroups.end()) continue;
        if (auto top = group->GetTopWindow()) return top;
    }
    return nullptr;
}

std::shared_ptr<IWindow> WindowManager::GetGroupTopWindow(const std::string &groupName) {
    auto group = GetWindowGroup(groupName);
    return group ? group->GetTopWindow() : nullptr;
}

void WindowManager::AddEvent(IEventReceiver *receiver, int32_t eventType, const EventAction &action,
                             bool onlyOneAction) {
    State()._eventManager.Add(receiver, eventType, action, onlyOneAction);
}
void WindowManager::RemoveEvent(IEventReceiver *receiver) { State()._eventManager.Remove(receiver); }
void WindowManager::RemoveEvent(IEventReceiver *receiver, int32_t eventType) {
    State()._eventManager.Remove(receiver, eventType);
}
void WindowManager::RemoveEvent(IEventReceiver *receiver, int32_t eventType, const EventAction &action) {
    State()._eventManager.Remove(receiver, eventType, action);
}
void WindowManager::Send(int32_t eventType, EventArgs *eventArgs) { State()._eventManager.Send(eventType, eventArgs); }
void WindowManager::Send(IEventReceiver *receiver, int32_t eventType, EventArgs *eventArgs) {
    State()._eventManager.Send(receiver, eventType, eventArgs);
}
void WindowManager::Send(const std::string &windowName, int32_t eventType, EventArgs *eventArgs) {
    if (auto window = GetWindow(windowName)) Send(window.get(), eventType, eventArgs);
}

namespace {

void SendWindowEvent(WindowEventType type, const std::shared_ptr<IWindow> &window) {
    // This pointer keeps the argument alive while the event manager works with the bare one. After
    // a dispatch it may already be back in its pool, and recycling it a second time would throw,
    // hence the check below.
    auto args = WindowEventArgs::Create(window);
    State()._eventManager.Send(static_cast<int32_t>(type), args.get());
    // Without listeners the manager does not offer the argument back; it goes back to its pool
    // here, so that showing windows allocates nothing either way.
    if (!args->Recycled()) args->TryRecycle();
}

} // namespace

void WindowManager::SendWindowShow(const std::shared_ptr<IWindow> &window) {
    SendWindowEvent(WindowEventType::Show, window);
}
void WindowManager::SendWindowClose(const std::shared_ptr<IWindow> &window) {
    SendWindowEvent(WindowEventType::Close, window);
}

std::shared_ptr<IWindowResource> WindowManager::GetResource(const std::string &windowName) {
    return ThePool().GetResource(windowName, true);
}
void WindowManager::Recycle(const std::shared_ptr<IWindowResource> &windowResource) { ThePool().Recycle(windowResource); }
void WindowManager::Destroy(const std::shared_ptr<IWindowResource> &windowResource) { ThePool().Destroy(windowResource); }
void WindowManager::Destroy(const std::string &windowName) { ThePool().Destroy(windowName); }

void WindowManager::ScreenResize() {
    std::vector<std::shared_ptr<IWindowGroup>> groups;
    // Taken from the map and not from the sorted list, so groups that UpdateGroups() has not yet
    // sorted in are resized too.
    for (const auto &entry : State()._windowGroups) groups.push_back(entry.second);
    for (const auto &group : groups) group->ScreenResize();
}

void WindowManager::Reset() {
    auto &state = State();
    std::vector<std::shared_ptr<IWindowGroup>> groups;
    for (const auto &entry : state._windowGroups) groups.push_back(entry.second);
    // Groups go first, because closing their windows still needs the pool. The maps are emptied
    // afterwards; the pool is reset but its pointer stays, so windows can be registered again
    // without another Initialize().
    for (const auto &group : groups) group->Destroy();
    if (state._resourcePool) state._resourcePool->Reset();
    state._eventManager.Clear();
    state._windowGroupList.clear();
    state._windowGroups.Clear();
    state._windowToGroups.clear();
    state._registerWindowGroup.reset();
    state._uiContainer.reset();
}

} // namespace zemra
