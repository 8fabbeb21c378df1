// Small stand-ins for the toolkit side of the window model, for the window tests and benchmarks:
// windows, headers and containers that write each call they receive into one journal ("A.Show",
// "event Close B"), resources holding them, and a resource pool over a package loader whose
// packages complete when the test steps frames.
#pragma once

#include "zemra/ui/base/i_window.h"
#include "zemra/ui/base/i_window_container.h"
#include "zemra/ui/base/i_window_header.h"
#include "zemra/ui/base/i_window_resource.h"
#include "zemra/ui/base/package_loader_base.h"
#include "zemra/ui/base/window_resource_pool_base.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace zemra::test {

// Every fake writes here; tests clear it, act, then read it. Benchmarks turn it off.
struct Journal {
    static std::vector<std::string> &Lines();
    static void Add(std::string line);
    // Adds who + what, unless the journal is off.
    static void Note(const std::string &who, const char *what);
    static bool Enabled();
    static void SetEnabled(bool enabled);
    // The lines since the last Take(), joined by "; ".
    static std::string Take();
};

class FakeWindow : public IWindow {
public:
    int32_t StackPos() const override { return _stackPos; }
    void SetStackPos(int32_t stackPos) override { _stackPos = stackPos; }
    std::shared_ptr<IWindowResource> Resource() const override { return _resource; }
    void SetResource(std::shared_ptr<IWindowResource> resource) override { _resource = std::move(resource); }
    bool DestroyOnClose() const override { return _destroyOnClose; }
    void SetDestroyOnClose(bool destroyOnClose) override { _destroyOnClose = destroyOnClose; }
    bool DisableWindowEvent() const override { return _disableWindowEvent; }
    void SetDisableWindowEvent(bool disable) override { _disableWindowEvent = disable; }
    std::shared_ptr<IWindow> HideByWindow() const override { return _hideByWindow.lock(); }
    void SetHideByWindow(const std::shared_ptr<IWindow> &hideByWindow) override { _hideByWindow = hideByWindow; }
    const std::string &Name() const override { return _name; }
    void SetName(std::string name) override { _name = std::move(name); }
    WindowType Type() const override { return _type; }
    void SetType(WindowType type) override { _type = type; }
    WindowAdapterType AdapterType() const override { return _adapterType; }
    void SetAdapterType(WindowAdapterType adapterType) override { _adapterType = adapterType; }
    std::shared_ptr<IWindowGroup> WindowGroup() const override { return _windowGroup; }
    void SetWindowGroup(std::shared_ptr<IWindowGroup> windowGroup) override { _windowGroup = std::move(windowGroup); }
    int32_t UsingNumber() const override { return _usingNumber; }
    void SetUsingNumber(int32_t usingNumber) override { _usingNumber = usingNumber; }

    std::shared_ptr<WindowHeaderInfo> GetWindowHeader() override;
    void Show(const std::any &userdata) override;
    void ShowFromHide() override;
    void Hide() override;
    void Close(const std::any &userdata) override;
    void OnCloseByWindow(const std::shared_ptr<IWindow> &window) override;
    void Destroy() override { Journal::Note(_name, ".Destroy"); }
    void OnCover() override { Journal::Note(_name, ".OnCover"); }
    void OnReveal() override { Journal::Note(_name, ".OnReveal"); }
    void OnDepthChanged() override {}
    bool IsShow() const override { return _visible; }
    void Recycle() override;
    void Init() override;
    void SetDepth(int32_t) override {}
    void SetAction(std::function<void()> action) override { okAction = std::move(action); }
    void SetAction(std::function<void(int32_t)>) override {}
    void SetAction(std::function<void(Vec2)>) override {}
    void SetAction(std::function<void(Vec2, SceneObject *)>) override {}
    void SetAction(std::function<void()> ok, std::function<void()> cancel) override {
        okAction = std::move(ok);
        cancelAction = std::move(cancel);
    }
    void ScreenResize() override { Journal::Note(_name, ".ScreenResize"); }
    void AddEvent(int32_t eventType, const EventAction &action) override;
    void SomethimgFunc(const std::any &o1, const std::any &) override { something = o1; }

    // What the test sets or reads.
    std::string headerName; // the header this window asks for; empty for none
    std::any headerUserdata;
    std::weak_ptr<WindowHeaderInfo> lastHeaderInfo; // the info GetWindowHeader() made last
    std::any lastUserdata;
    std::any something;
    std::function<void()> okAction, cancelAction;
    std::function<void()> onShow;  // runs inside Show(userdata)
    std::function<void()> onInit;  // runs inside Init()
    int initCount = 0;

private:
    int32_t _stackPos = -1;
    std::shared_ptr<IWindowResource> _resource;
    bool _destroyOnClose = true;
    bool _disableWindowEvent = false;
    std::weak_ptr<IWindow> _hideByWindow;
    std::string _name;
    WindowType _type = WindowType::HideOne;
    WindowAdapterType _adapterType = WindowAdapterType::Bang;
    std::shared_ptr<IWindowGroup> _windowGroup;
    int32_t _usingNumber = 0;
    bool _visible = false;
};

// Another window class, for the typed lookups.
class OtherWindow : public FakeWindow {};

class FakeHeader : public IWindowHeader {
public:
    explicit FakeHeader(std::string name) : _name(std::move(name)) {}
    std::shared_ptr<IWindowResource> Resource() const override { return _resource; }
    void SetResource(std::shared_ptr<IWindowResource> resource) override { _resource = std::move(resource); }
    bool DestroyOnClose() const override { return _destroyOnClose; }
    void SetDestroyOnClose(bool destroyOnClose) override { _destroyOnClose = destroyOnClose; }
    const std::string &Name() const override { return _name; }
    std::shared_ptr<IWindow> Window() const override { return _window.lock(); }
    void Init() override { Journal::Note(_name, ".Init"); }
    void Show(const std::shared_ptr<IWindow> &window, const std::any &userdata) override;
    void Close() override { Journal::Note(_name, ".Close"); }
    void Recycle() override {
        _window.reset();
        Journal::Note(_name, ".Recycle");
    }
    void Destroy() override { Journal::Note(_name, ".Destroy"); }
    void SetDepth(int32_t) override {}
    void ScreenResize() override { Journal::Note(_name, ".ScreenResize"); }
    void AddEvent(int32_t eventType, const EventAction &action) override;

    std::any lastUserdata;

private:
    std::string _name;
    std::shared_ptr<IWindowResource> _resource;
    bool _destroyOnClose = true;
    std::weak_ptr<IWindow> _window;
};

class FakeContainer : public IWindowContainer {
public:
    IWindowGroup *WindowGroup() const override { return _windowGroup; }
    void SetWindowGroup(IWindowGroup *windowGroup) override { _windowGroup = windowGroup; }
    int32_t Depth() const override { return _depth; }
    void SetDepth(int32_t depth) override { _depth = depth; }
    void Init(const std::string &, bool) override {}
    void Destroy() override { destroyed = true; }
    void MoveWindowToTop(const std::shared_ptr<IWindow> &window) override { topWindow = window->Name(); }
    void SetActive(bool isActive) override { active = isActive; }
    void AddWindow(const std::shared_ptr<IWindow> &window) override { children.insert(window->Name()); }
    void RemoveWindow(const std::shared_ptr<IWindow> &window) override { children.erase(window->Name()); }
    void AddWindowHeader(const std::shared_ptr<IWindowHeader> &header) override { children.insert(header->Name()); }
    void RemoveWindowHeader(const std::shared_ptr<IWindowHeader> &header) override { children.erase(header->Name()); }
    void ScreenResize() override { ++resizes; }

    bool active = false;
    bool destroyed = false;
    int resizes = 0;
    std::string topWindow;
    std::set<std::string> children;

private:
    IWindowGroup *_windowGroup = nullptr;
    int32_t _depth = 0;
};

class FakeResource : public IWindowResource {
public:
    FakeResource(std::shared_ptr<WindowResourceInfo> info, std::shared_ptr<IEventReceiver> object)
        : _info(std::move(info)), _object(std::move(object)) {}
    bool Recycled() const override { return _recycled; }
    void SetRecycled(bool recycled) override { _recycled = recycled; }
    void Recycle() override { _recycled = true; }
    void Reuse() override { ++reuses; }
    const std::shared_ptr<WindowResourceInfo> &ResourceInfo() const override { return _info; }
    void SetResourceInfo(std::shared_ptr<WindowResourceInfo> info) override { _info = std::move(info); }
    void Destroy() override;

    int reuses = 0;
    bool destroyed = false;

protected:
    std::shared_ptr<IEventReceiver> WindowObject() const override { return _object; }

private:
    std::shared_ptr<WindowResourceInfo> _info;
    std::shared_ptr<IEventReceiver> _object;
    bool _recycled = false;
};

// Packages complete when the test steps frames: each after its chosen number of frames (1 unless
// set), with success unless it is marked to fail. A package that succeeds is then "loaded".
class FakePackageLoader : public PackageLoaderBase {
public:
    void Step();
    // Steps until nothing is pending (at most 100 frames).
    void StepAll();
    bool Pending() const { return !_pending.empty(); }

    std::map<std::string, int> frames;
    std::set<std::string> failing;
    std::set<std::string> loaded;
    std::vector<std::string> requested;
    int begins = 0, ends = 0;

protected:
    void Load(const std::string &packageName, std::function<void(bool)> complete) override;
    void BeginLoad() override { ++begins; }
    void EndLoad() override { ++ends; }

private:
    struct PendingLoad {
        std::string name;
        int frames;
        std::function<void(bool)> complete;
    };
    std::vector<PendingLoad> _pending;
};

// A pool over the fake loader: a resource is loaded when its package is; windows of the registered
// classes are made as FakeWindow / OtherWindow / FakeHeader, set up per name by `setup`.
class FakeResourcePool : public WindowResourcePoolBase {
public:
    FakeResourcePool();

    FakePackageLoader loader;
    std::map<std::string, std::function<void(FakeWindow &)>> setup;
    std::map<std::string, int> created;
    // The windows made, by name (the latest of each name).
    std::map<std::string, std::shared_ptr<FakeWindow>> made;
    std::map<std::string, std::shared_ptr<FakeHeader>> headers;
    std::vector<int32_t> loadIds;

protected:
    std::shared_ptr<IWindowResource> CreateWindowResource(const std::shared_ptr<WindowResourceInfo> &info) override;
    bool IsResourceLoaded(const WindowResourceInfo &info) override { return loader.loaded.count(info.AssetName) > 0; }
    void LoadResources(int32_t loadId, const ResourceInfoList &infos, LoadComplete complete) override;
};

// The userdata as text, for journals: strings as they are, empty for none.
std::string Text(const std::any &value);

} // namespace zemra::test

namespace zemra::test {

// The window manager over a FakeResourcePool with three layers, lowest first: "Bottom", "Normal",
// "Top", each on a FakeContainer. Show and Close events are journaled as "event Show A".
class UITestBed {
public:
    UITestBed();
    ~UITestBed();
    UITestBed(const UITestBed &) = delete;
    UITestBed &operator=(const UITestBed &) = delete;

    // Registers a FakeWindow class window into a group; its package counts as loaded unless
    // `loaded` is false.
    void Register(const std::string &name, const std::string &group = "Normal", const std::string &package = "",
                  std::vector<std::string> deps = {}, bool loaded = true);
    // Registers a header (with the pool only, as headers belong to no group).
    void RegisterHeader(const std::string &name, const std::string &package = "");
    std::shared_ptr<FakeWindow> Window(const std::string &name) const;
    FakeContainer &Container(const std::string &group) const;
    // "A B C": the names in the group's stack, bottom first, each followed by "*" when hidden.
    std::string StackText(const std::string &group = "Normal") const;

    std::shared_ptr<FakeResourcePool> pool;
    std::map<std::string, std::shared_ptr<FakeContainer>> containers;

private:
    IEventReceiver _listener;
};

} // namespace zemra::test
