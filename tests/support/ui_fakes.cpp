/*
 * Drives the real WindowManager with fake windows, headers and packages, and records the calls as
 * text. UITestBed installs a pool and three groups; the pool creates the fakes and passes package
 * loads to its loader, which finishes them only when a test calls Step. The fakes and the bed's
 * event listener write to one static journal, so the order of calls across objects can be compared
 * as a single string. Journal and manager state are process-wide, so beds must not overlap.
 */
#include "support/ui_fakes.h"

#include "zemra/base/reset_registry.h"
#include "zemra/ui/base/window_event_args.h"
#include "zemra/ui/base/window_group.h"
#include "zemra/ui/base/window_header_info.h"
#include "zemra/ui/base/window_manager.h"


namespace zemra::test {

std::vector<std::string> &Journal::Lines() {
    static std::vector<std::string> lines;
    return lines;
}

namespace {
// Stays off until SetEnabled(true): neither Take() nor a new UITestBed turns it back on.
bool journalEnabled = true;
} // namespace

void Journal::Add(std::string line) {
    if (journalEnabled) Lines().push_back(std::move(line));
}
void Journal::Note(const std::string &who, const char *what) {
    // The strings are joined only when the journal is on, so a disabled journal costs no
    // allocation here.
    if (journalEnabled) Lines().push_back(who + what);
}
bool Journal::Enabled() { return journalEnabled; }
void Journal::SetEnabled(bool enabled) { journalEnabled = enabled; }

std::string Journal::Take() {
    std::string text;
    // The separator is skipped while the text is empty: "A.Init" and "A.Show" become "A.Init;
    // A.Show".
    for (const auto &line : Lines()) text += (text.empty() ? "" : "; ") + line;
    Lines().clear();
    return text;
}

std::string Text(const std::any &value) {
    if (const auto *text = std::any_cast<std::string>(&value)) return *text;
    // A string literal stored in std::any decays to const char *, so it needs its own cast. Other
    // types give "?".
    if (const auto *chars = std::any_cast<const char *>(&value)) return *chars;
    return value.has_value() ? "?" : "";
}

namespace {
std::string Suffix(const std::any &userdata) {
    auto text = Text(userdata);
    // Userdata "x" gives "(x)", so the journal reads "A.Show(x)"; without userdata it reads
    // "A.Show".
    return text.empty() ? "" : "(" + text + ")";
}
} // namespace

std::shared_ptr<WindowHeaderInfo> FakeWindow::GetWindowHeader() {
    if (headerName.empty()) return nullptr;
    auto info = WindowHeaderInfo::Create(headerName, headerUserdata);
    // Held weakly, so a test can see whether the info has been released.
    lastHeaderInfo = info;
    return info;
}

void FakeWindow::Show(const std::any &userdata) {
    _visible = true;
    lastUserdata = userdata;
    if (Journal::Enabled()) Journal::Add(_name + ".Show" + Suffix(userdata));
    // Runs after the window is visible and journaled, so anything the callback triggers appears
    // after this window's own Show line.
    if (onShow) onShow();
}

void FakeWindow::ShowFromHide() {
    _visible = true;
    Journal::Note(_name, ".ShowFromHide");
}

void FakeWindow::Hide() {
    _visible = false;
    Journal::Note(_name, ".Hide");
}

void FakeWindow::Close(const std::any &userdata) {
    _visible = false;
    if (Journal::Enabled()) Journal::Add(_name + ".Close" + Suffix(userdata));
}

void FakeWindow::OnCloseByWindow(const std::shared_ptr<IWindow> &window) {
    if (Journal::Enabled()) Journal::Add(_name + ".OnCloseByWindow(" + (window ? window->Name() : "") + ")");
}

void FakeWindow::Recycle() {
    // Clears only the link to the hiding window and the stack position; userdata, callbacks and
    // initCount survive recycling.
    _hideByWindow.reset();
    _stackPos = -1;
    Journal::Note(_name, ".Recycle");
}

void FakeWindow::Init() {
    _stackPos = -1;
    ++initCount;
    Journal::Note(_name, ".Init");
    if (onInit) onInit();
}

void FakeWindow::AddEvent(int32_t eventType, const EventAction &action) {
    WindowManager::AddEvent(this, eventType, action, false);
}

void FakeHeader::Show(const std::shared_ptr<IWindow> &window, const std::any &userdata) {
    _window = window;
    lastUserdata = userdata;
    if (Journal::Enabled()) Journal::Add(_name + ".Show(" + (window ? window->Name() : "") + ")");
}

void FakeHeader::AddEvent(int32_t eventType, const EventAction &action) {
    WindowManager::AddEvent(this, eventType, action, false);
}

void FakeResource::Destroy() {
    destroyed = true;
    // Drops only this reference. The pool's made or headers map can still hold the object for a
    // test to inspect.
    _object.reset();
}

void FakePackageLoader::Load(const std::string &packageName, std::function<void(bool)> complete) {
    requested.push_back(packageName);
    auto found = frames.find(packageName);
    // Only queues the load, so complete never runs inside this call. A frame count of zero or less
    // finishes on the first Step, just like 1.
    _pending.push_back({packageName, found == frames.end() ? 1 : found->second, std::move(complete)});
}

void FakePackageLoader::Step() {
    // Due loads are moved out before any callback runs, because a callback may start another load
    // and change _pending. Such a load waits for the next Step. With frames set to 2, the first
    // Step leaves 1 and the second completes it.
    std::vector<PendingLoad> due;
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (--it->frames <= 0) {
            due.push_back(std::move(*it));
            it = _pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto &load : due) {
        bool succeed = !failing.count(load.name);
        // Marked as loaded before the callback, so IsResourceLoaded already answers true inside
        // it.
        if (succeed) loaded.insert(load.name);
        load.complete(succeed);
    }
}

void FakePackageLoader::StepAll() {
    // The limit ends the loop even if callbacks keep queuing loads; a package set to more than 100
    // frames is still pending afterwards.
    for (int frame = 0; frame < 100 && Pending(); ++frame) Step();
}

FakeResourcePool::FakeResourcePool() = default;

std::shared_ptr<IWindowResource> FakeResourcePool::CreateWindowResource(const std::shared_ptr<WindowResourceInfo> &info) {
    // Counts creations, not uses, so a test can tell a reused resource from a new one.
    ++created[info->WindowName];
    if (info->WindowType == typeid(FakeHeader)) {
        auto header = std::make_shared<FakeHeader>(info->WindowName);
        headers[info->WindowName] = header;
        return std::make_shared<FakeResource>(info, header);
    }
    std::shared_ptr<FakeWindow> window =
        info->WindowType == typeid(OtherWindow) ? std::make_shared<OtherWindow>() : std::make_shared<FakeWindow>();
    window->SetName(info->WindowName);
    auto found = setup.find(info->WindowName);
    // Setup runs before the resource is returned, so callbacks such as onInit are in place before
    // the pool can use the window.
    if (found != setup.end()) found->second(*window);
    made[info->WindowName] = window;
    return std::make_shared<FakeResource>(info, window);
}

void FakeResourcePool::LoadResources(int32_t loadId, const ResourceInfoList &infos, LoadComplete complete) {
    loadIds.push_back(loadId);
    loader.LoadPackages(loadId, PackageNames(infos), std::move(complete));
}

UITestBed::UITestBed() : pool(std::make_shared<FakeResourcePool>()) {
    Journal::Lines().clear();
    WindowManager::Initialize(nullptr, pool);
    // Groups are added lowest layer first, so this order matters.
    for (const char *name : {"Bottom", "Normal", "Top"}) {
        auto container = std::make_shared<FakeContainer>();
        containers[name] = container;
        WindowManager::AddWindowGroup(std::make_shared<WindowGroup>(name, container));
    }
    WindowManager::UpdateGroups();
    for (auto type : {WindowEventType::Show, WindowEventType::Close}) {
        const char *label = type == WindowEventType::Show ? "event Show " : "event Close ";
        WindowManager::AddEvent(
            &_listener, static_cast<int32_t>(type),
            EventAction([label](EventArgs *args) {
                auto *windowArgs = dynamic_cast<WindowEventArgs *>(args);
                if (Journal::Enabled()) Journal::Add(label + (windowArgs && windowArgs->Window ? windowArgs->Window->Name() : "?"));
            }),
            false);
    }
}

UITestBed::~UITestBed() {
    // The listener is a member registered by address, so its events are removed before it is
    // destroyed.
    WindowManager::RemoveEvent(&_listener);
    ResetForTests();
    // Cleared after the reset, so lines written during it do not reach the next test.
    Journal::Lines().clear();
}

void UITestBed::Register(const std::string &name, const std::string &group, const std::string &package,
                         std::vector<std::string> deps, bool loaded) {
    // With no package given, window "A" uses "pkgA".
    auto asset = package.empty() ? "pkg" + name : package;
    WindowManager::BeginRegister(group);
    WindowManager::Register(name, asset, typeid(FakeWindow), std::move(deps));
    WindowManager::EndRegister();
    if (loaded) pool->loader.loaded.insert(asset);
}

void UITestBed::RegisterHeader(const std::string &name, const std::string &package) {
    auto asset = package.empty() ? "pkg" + name : package;
    pool->Register(name, asset, typeid(FakeHeader));
    pool->loader.loaded.insert(asset);
}

std::shared_ptr<FakeWindow> UITestBed::Window(const std::string &name) const {
    auto found = pool->made.find(name);
    // Looks up without inserting: null means no window of that name has been created yet.
    return found == pool->made.end() ? nullptr : found->second;
}

FakeContainer &UITestBed::Container(const std::string &group) const { return *containers.at(group); }

std::string UITestBed::StackText(const std::string &group) const {
    auto windowGroup = std::dynamic_pointer_cast<WindowGroup>(WindowManager::GetWindowGroup(group));
    std::string text;
    for (const auto &window : windowGroup->Stack().Windows()) {
        if (!text.empty()) text += " ";
        // A stacked window missing from the showing set is hidden: with A hidden and B showing,
        // the text is "A* B".
        text += window->Name() + (windowGroup->GetShowingWnd().count(window) ? "" : "*");
    }
    return text;
}

} // namespace zemra::test
