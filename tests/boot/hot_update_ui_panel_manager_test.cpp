/*
 * Drives the boot UI as a player would see it: progress, dialogs, button clicks, removal, layout
 * and saved pictures. Most tests call Build, change the state through the panel manager, click by
 * path with UIInput and read the parts back. Time moves only when a test steps the engine, so
 * tweens, resizes and the splash need explicit frames before their result can be checked. The
 * manager and the background are singletons, so a test that starts over must reset them first.
 */
#include "boot_screens.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/boot/hot_update_lanauage.h"
#include "zemra/boot/splash_panel.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/toolkit/ui_fonts.h"
#include "zemra/platform/toolkit/ui_input.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/platform/toolkit/ui_root.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

class HotUpdateUIPanelManagerTest : public test::BootScreensTest {};

TEST_F(HotUpdateUIPanelManagerTest, CreateBindsEveryPartAndStartsQuiet) {
    // Build is not used here, because it also loads a language; this way the checks see what Init
    // alone sets up.
    test::BuildBackground();
    auto *ui = HotUpdateUIPanelManager::Instance();
    ui->Init();
    EXPECT_EQ(UIRoot::Inst()->DesignWidth(), 1625);
    EXPECT_EQ(UIRoot::Inst()->DesignHeight(), 750);
    ASSERT_TRUE(ui->root);
    EXPECT_EQ(ui->root->Parent(), UIRoot::Inst());
    EXPECT_EQ(ui->Channel->SelectedIndex(), 1);
    EXPECT_FALSE(ui->ProgressBar->Visible());
    EXPECT_EQ(ui->ProgressBar->Value(), 0);
    EXPECT_EQ(ui->ProgressBar->Max(), 1);
    EXPECT_EQ(ui->progressText->Text(), "0%");
    // Two versions are in play: this one is HotUpdateConstConfig::Version, while the "v1.2.0"
    // below comes from Application. The fixture's SetUp sets both.
    EXPECT_EQ(ui->versionInfo->Text(), "1.0");
    EXPECT_EQ(UIFonts::DefaultFont(), "Lorven-重黑-DEMIBOLD");
    // A freshly built background is on page 0, so the 1 comes from Init.
    EXPECT_EQ(StaticBgPanel::I->Language->SelectedIndex(), 1);
    for (UIObject *dialog : {ui->DownloadDialog, ui->ErrorDialog, ui->UpdateAppDialog}) EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(StaticBgPanel::I->UID->ShownText(), "UID:10086");
    EXPECT_EQ(StaticBgPanel::I->Ver->ShownText(), "v1.2.0");
    ui->SetHotUpdateVer("h7");
    EXPECT_EQ(StaticBgPanel::I->Hot->ShownText(), "h7");
}

TEST_F(HotUpdateUIPanelManagerTest, ProgressShowsTheBarAndTheMegabytes) {
    auto *ui = Build(LanguageType::EN);
    // The size is in bytes and shown in units of 1048576, so half of it reads 50.00MB.
    ui->SetNeedDownloadSize(100 * 1048576LL);
    ui->SetProgress(0.5f);
    EXPECT_TRUE(ui->ProgressBar->Visible());
    // The target is set at once, while Value follows over several frames, so only the target can
    // be checked before stepping.
    EXPECT_EQ(ui->ProgressBar->TweenTarget(), 0.5);
    EXPECT_EQ(ui->tipText->Text(), "Updating 50.00MB / 100.00MB");
    // Ten steps of 0.02 s make 0.2 s, enough for the tween to end.
    for (int i = 0; i < 10; ++i) Engine::Step(0.02f);
    EXPECT_DOUBLE_EQ(ui->ProgressBar->Value(), 0.5); // the tween took 0.1 s
    // Progress above 1 is held at 1, in the bar and in the text: 1.5 must not show 150.00MB.
    ui->SetProgress(1.5f);
    EXPECT_EQ(ui->ProgressBar->TweenTarget(), 1);
    EXPECT_EQ(ui->tipText->Text(), "Updating 100.00MB / 100.00MB");
    EXPECT_EQ(ui->progressText->Text(), "100%");
    ui->ChangeTips("x");
    EXPECT_EQ(ui->tipText->Text(), "x");
}

// Showing the dialog again replaces the handler of the first call instead of adding to it. Were
// both kept, a single click would start two retries.
TEST_F(HotUpdateUIPanelManagerTest, AnErrorDialogShownTwiceAndConfirmedOnceRetriesOnce) {
    auto *ui = Build(LanguageType::ZH_CN);
    int first = 0, second = 0;
    ui->ShowErrorDialog(HotUpdateLanauage::Text("更新失败"), [&] { ++first; });
    ui->ShowErrorDialog(HotUpdateLanauage::Text("更新失败"), [&] { ++second; });
    EXPECT_EQ(ui->errorDialogTitle->Text(), "提示");
    EXPECT_EQ(ui->errorDialogOk->Title(), "重试");
    UIInput::ClickPath("Main/ErrorDialog/btn");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(ui->ErrorDialog->Visible());
    EXPECT_THROW(UIInput::ClickPath("Main/ErrorDialog/btn"), ZemraException); // hidden: no second click
}

TEST_F(HotUpdateUIPanelManagerTest, DialogsRunTheirButtonsAndStayOrCloseAsTheyShould) {
    auto *ui = Build(LanguageType::EN);
    std::vector<std::string> opened;
    // Records the addresses in place of opening them, so the clicks can be counted.
    Application::SetOpenURLHandler([&](const std::string &url) { opened.push_back(url); });
    int ok = 0, entered = 0;

    ui->ShowDownloadDialog("download?", [&] { ++ok; });
    EXPECT_EQ(ui->downloadTitle->Text(), "Update");
    EXPECT_EQ(ui->downloadOk->Title(), "OK");
    UIInput::ClickPath("Main/DownloadDialog/btn");
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(ui->DownloadDialog->Visible());

    // This reuses the download dialog with another text and another button action. Each click
    // opens the store page again, hence two entries from two clicks.
    ui->ShowStopVersion("https://store.example/zemra");
    EXPECT_EQ(ui->downloadMsg->Text(), "This version is too old. Please get the new version from the app store.");
    UIInput::ClickPath("Main/DownloadDialog/btn");
    UIInput::ClickPath("Main/DownloadDialog/btn"); // no way on: it stays
    EXPECT_TRUE(ui->DownloadDialog->Visible());
    EXPECT_EQ(opened.size(), 2u);

    // The two buttons behave differently: the first opens the store and leaves the dialog up, so
    // the player can still choose the second, which runs the callback and closes it.
    ui->ShowSkpVersion("https://store.example/new", [&] { ++entered; });
    EXPECT_EQ(ui->updateAppDialogTitle->Text(), "New version available");
    EXPECT_EQ(ui->updateAppDialogDialogOk->Title(), "Update now");
    EXPECT_EQ(ui->updateAppDialogDialogNo->Title(), "Enter game");
    UIInput::ClickPath("Main/UpdateAppDialog/ok_btn");
    EXPECT_TRUE(ui->UpdateAppDialog->Visible());
    EXPECT_EQ(opened.back(), "https://store.example/new");
    UIInput::ClickPath("Main/UpdateAppDialog/cancel_btn");
    EXPECT_EQ(entered, 1);
    EXPECT_FALSE(ui->UpdateAppDialog->Visible());
}

TEST_F(HotUpdateUIPanelManagerTest, DisposeUIRemovesTheBootUIAndKeepsTheBackground) {
    auto *ui = Build();
    // Kept aside because DisposeUI sets ui->root to null, and the test still has to ask the old
    // root whether it was disposed.
    UIObject *root = ui->root;
    ui->DisposeUI();
    EXPECT_TRUE(root->IsDisposed());
    EXPECT_EQ(ui->root, nullptr);
    EXPECT_EQ(UIPackage::GetByName("UI_HotfixLoad"), nullptr);
    ASSERT_TRUE(StaticBgPanel::I);
    EXPECT_FALSE(StaticBgPanel::I->Com->IsDisposed());
    ui->SetProgress(0.5f); // nothing to show any more
    ui->ShowErrorDialog("x", nullptr);
    // Steps a frame so that anything the two calls above had left running would act on the
    // disposed parts here and not go unnoticed.
    Engine::Step(0.02f);
}

// Every shown part inside the root, the dialogs and texts inside the safe area.
void ExpectLaidOut(const HotUpdateUIPanelManager &ui, Rect safe) {
    // Allows half a unit of rounding on each side: against a right edge of 1625, 1625.4 passes and
    // 1625.6 does not.
    auto inside = [](Rect inner, Rect outer) {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.XMax() <= outer.XMax() + 0.5f &&
               inner.YMax() <= outer.YMax() + 0.5f;
    };
    // The dialogs are measured while still hidden, since the caller doesn't show them; their
    // position has to be right before they appear.
    for (UIObject *part : std::initializer_list<UIObject *>{ui.tipText, ui.ProgressBar, ui.progressText, ui.versionInfo,
                                                            ui.DownloadDialog, ui.ErrorDialog, ui.UpdateAppDialog})
        EXPECT_TRUE(inside(part->GlobalRect(), safe)) << part->Path();
    for (UIText *text : {StaticBgPanel::I->UID, StaticBgPanel::I->Ver, StaticBgPanel::I->Hot})
        EXPECT_TRUE(inside(text->GlobalRect(), safe)) << text->Path();
}

TEST_F(HotUpdateUIPanelManagerTest, TheLayoutKeepsEverythingInsideTheSafeAreaOnEachScreen) {
    struct Case {
        int width, height, cutout;
    } cases[] = {{1625, 750, 0}, {2400, 1080, 110}, {1024, 768, 0}};
    // Built once, outside the loop, so each row resizes a living UI. The last row also checks that
    // the layout gives back the room it had left for the cutout.
    auto *ui = Build(LanguageType::DE);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SetScreen(c.width, c.height, c.cutout);
        Engine::Step(1.0f / 60); // the resize reaches the layout
        float scale = UIRoot::Inst()->ContentScaleFactor();
        // Layout units are pixels divided by the scale factor, so the safe area has to be
        // converted before comparing. With a factor of 2, a cutout of 110 pixels would start the
        // area at 55.
        Rect safe{c.cutout / scale, 0, (c.width - c.cutout) / scale, c.height / scale};
        EXPECT_NEAR(ui->root->Width(), c.width / scale, 0.5f);
        ExpectLaidOut(*ui, safe);
    }
}

// The screens a player meets during start-up, in three languages and on three screens, for
// docs/screens/boot/. Each picture is also checked to show its dialog.
TEST_F(HotUpdateUIPanelManagerTest, TheBootScreensRenderInEachLanguageAndScreen) {
    struct Screen {
        int width, height, cutout;
        const char *name;
    } screens[] = {{1625, 750, 0, "1625x750"}, {2400, 1080, 110, "2400x1080"}, {1024, 768, 0, "1024x768"}};
    struct Language {
        LanguageType type;
        const char *name;
    } languages[] = {{LanguageType::ZH_CN, "zh_cn"}, {LanguageType::EN, "en"}, {LanguageType::DE, "de"}};
    for (const auto &screen : screens) {
        for (const auto &language : languages) {
            // Each round starts as a new process would. The reset also drops what the fixture had
            // prepared, so SetUp must run again before anything is built.
            ResetForTests();
            SetUp();
            SetScreen(screen.width, screen.height, screen.cutout);
            // Gives names such as "splash-en-2400x1080". Nine rounds of seven pictures make 63
            // files, none overwriting another.
            std::string suffix = std::string("-") + language.name + "-" + screen.name;
            // The splash must exist before Build, which steps a frame, and before the first Save,
            // which is meant to show it.
            test::BuildBootSceneObject("SplashPanel");
            auto *ui = Build(language.type);
            Save("splash" + suffix);
            for (int i = 0; i < 130; ++i) Engine::Step(1.0f / 60); // the splash goes after 2 s
            // A splash still alive would be in the pictures that follow, so the test stops here.
            ASSERT_EQ(Engine::FindBehaviour<SplashPanel>(), nullptr);

            ui->ChangeTips(HotUpdateLanauage::Text("获取最新资源信息中"));
            Save("tips" + suffix);
            ui->SetNeedDownloadSize(int64_t(48.5 * 1048576));
            ui->SetProgress(0.37f);
            // Ten frames are about 0.17 s, longer than the bar's 0.1 s tween, so the picture shows
            // it at rest.
            for (int i = 0; i < 10; ++i) Engine::Step(1.0f / 60);
            Save("progress" + suffix);

            // The dialog takes a finished message, so the size is formatted here: 48.5 becomes
            // "48.50MB", the text looked for below.
            std::string size = FormatFixed(48.5f, 2) + "MB";
            ui->ShowDownloadDialog(FormatComposite(HotUpdateLanauage::Text("需下载更新内容是否使用数据流量继续"), {size}),
                                   nullptr);
            EXPECT_NE(ui->downloadMsg->Text().find("48.50MB"), std::string::npos);
            Save("download-dialog" + suffix);
            // No button is clicked in this test, so each dialog is hidden by hand; otherwise it
            // would still be up in the next picture.
            ui->DownloadDialog->SetVisible(false);

            ui->ShowErrorDialog(HotUpdateLanauage::Text("更新失败"), nullptr);
            Save("error-dialog" + suffix);
            ui->ErrorDialog->SetVisible(false);

            ui->ShowStopVersion("https://store.example/zemra");
            Save("stop-version" + suffix);
            // The stop message is shown in the download dialog, so that is the one to hide.
            ui->DownloadDialog->SetVisible(false);

            // This dialog is left open, as it is the last picture of the round and the next round
            // resets everything.
            ui->ShowSkpVersion("https://store.example/zemra", nullptr);
            Save("skip-version" + suffix);
        }
    }
}

} // namespace
} // namespace zemra
