// The windows of the toolkit window tests: game classes with bound fields, a pop-up, a header, and
// a package loader that adds packages from descriptions held in memory, answering on the next
// frame step. Every class writes its hooks into test::Journal.
#pragma once

#include "support/ui_fakes.h"
#include "zemra/platform/toolkit/ui_button.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/ui/base/package_loader_base.h"
#include "zemra/ui/base/ui_constants.h"
#include "zemra/ui/base/window_header_info.h"
#include "zemra/ui/toolkit/pop_window.h"
#include "zemra/ui/toolkit/ui_class_helper.h"
#include "zemra/ui/toolkit/window_base.h"
#include "zemra/ui/toolkit/window_factory.h"
#include "zemra/ui/toolkit/window_header.h"

#include <map>
#include <string>
#include <vector>

namespace zemra::test {

// A package of every window kind, 1080 x 1920 design; `withAtlas` adds a texture resource shown
// by an image "bg", the last child of ShopWnd.
std::string ShopPackageJson(bool withAtlas = false);
// The binding table of ShopWnd and TopBar.
std::vector<uint8_t> ShopBindingTable();

class ShopWnd : public Window {
public:
    UIText *title = nullptr;
    UIButton *closeBtn = nullptr;
    std::vector<UIText *> cells;
    // UIConstants::AdapterRect when OnShow ran.
    UIRect adapterAtShow;
    std::shared_ptr<WindowHeaderInfo> GetWindowHeader() override { return WindowHeaderInfo::Create("TopBar"); }

protected:
    void OnInit() override;
    void InitEvents() override { Journal::Note(Name(), ".InitEvents"); }
    void OnShow(const std::any &) override;
    void OnClose(const std::any &) override { Journal::Note(Name(), ".OnClose"); }
    void OnRecycle() override { Journal::Note(Name(), ".OnRecycle"); }
};

class KeptWnd : public ShopWnd {
public:
    KeptWnd() {
        SetDestroyOnClose(false);
        SetType(WindowType::Normal); // the pictures show the windows below it too
    }
    std::shared_ptr<WindowHeaderInfo> GetWindowHeader() override { return nullptr; }
};

class CenterWnd : public Window {
public:
    CenterWnd() {
        SetAdapterType(WindowAdapterType::Center);
        SetType(WindowType::Normal);
    }
};

class FullWnd : public Window {
public:
    FullWnd() {
        SetAdapterType(WindowAdapterType::FullScreen);
        SetType(WindowType::Normal);
    }
};

class TipPop : public PopWindow {
public:
    TipPop() {
        SetAdapterType(WindowAdapterType::Center);
        SetType(WindowType::Normal);
    }
    int emptyClicks = 0;

protected:
    void OnEmptyAreaClick() override { ++emptyClicks; }
};

// A pop-up that dims the screen behind it.
class DimPop : public TipPop {
public:
    DimPop() { BgAlpha = DefaultBgAlpha; }
};

class TopBar : public WindowHeader {
public:
    UIText *coins = nullptr;

protected:
    void OnInit() override { Journal::Note(Name(), ".OnInit"); }
    void OnShow(const std::shared_ptr<IWindow> &window, const std::any &) override {
        Journal::Note(Name(), (".OnShow " + window->Name()).c_str());
    }
};

// Adds packages from `packages` when asked; the answers wait for Answer().
class MemoryPackageLoader : public PackageLoaderBase {
public:
    std::map<std::string, std::string> packages;
    std::vector<std::string> loads;
    std::vector<std::function<void()>> pending;
    void Answer() {
        auto answers = std::move(pending);
        pending.clear();
        for (auto &answer : answers) answer();
    }

protected:
    void Load(const std::string &packageName, std::function<void(bool)> complete) override;
    void BeginLoad() override { Journal::Add("BeginLoad"); }
    void EndLoad() override { Journal::Add("EndLoad"); }
};

} // namespace zemra::test
