#include "boot_screens.h"
#include "catalog_cdn.h"

#include "support/web_steps.h"
#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/boot/hot_update_lanauage.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/hot_update_user_operation.h"
#include "zemra/boot/initialize_catalog_request.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/player_prefs.h"
#include "zemra/platform/engine/resources.h"
#include "zemra/platform/toolkit/ui_input.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

class HotUpdateUserOperationTest : public test::BootScreensTest {};

TEST_F(HotUpdateUserOperationTest, OffCarrierDataItAgreesAtOnceWithoutADialog) {
    // Having no connection counts as off carrier data too: of the values tried in these tests,
    // only carrier data brings up the dialog.
    for (auto reachability : {NetworkReachability::ReachableViaLocalAreaNetwork, NetworkReachability::NotReachable}) {
        auto *ui = Build(LanguageType::EN);
        Application::SetInternetReachability(reachability);
        auto operation = std::make_shared<HotUpdateUserOperation>();
        EXPECT_EQ(operation->status(), UserStatus::Wait);
        operation->NeedDownloadSize(5 * 1048576);
        EXPECT_EQ(operation->status(), UserStatus::Success);
        EXPECT_FALSE(ui->DownloadDialog->Visible());
        // The size reaches the UI even though no dialog is shown, because the progress text needs
        // it: 0.25 of 5 MB reads 1.25MB.
        EXPECT_EQ(ui->_needDownloadSize, 5 * 1048576);
        operation->SetProgress(0.25f);
        EXPECT_EQ(ui->tipText->Text(), "Updating 1.25MB / 5.00MB");
        // The second round needs a new UI and a new network setting, so state is reset and SetUp
        // called by hand.
        ResetForTests();
        SetUp();
    }
}

TEST_F(HotUpdateUserOperationTest, OnCarrierDataThePlayerConfirmsThroughTheDialog) {
    auto *ui = Build(LanguageType::EN);
    Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    auto operation = std::make_shared<HotUpdateUserOperation>();
    // 12.5 * 1048576 is 13107200 bytes, which the dialog shows with two decimals as 12.50MB.
    operation->NeedDownloadSize(int64_t(12.5 * 1048576));
    EXPECT_EQ(operation->status(), UserStatus::Wait);
    ASSERT_TRUE(ui->DownloadDialog->Visible());
    EXPECT_EQ(ui->downloadMsg->Text(), "An update of 12.50MB must be downloaded. Continue on mobile data?");
    UIInput::ClickPath("Main/DownloadDialog/btn");
    EXPECT_EQ(operation->status(), UserStatus::Success);
    EXPECT_FALSE(ui->DownloadDialog->Visible());
}

TEST_F(HotUpdateUserOperationTest, TheChineseSourceTextHasNoPlaceForTheSize) {
    test::TempDir resources;
    // An empty table for ZH_CN makes every lookup miss, so the source text itself is used as the
    // format. It has no placeholder, and the size is left out without an error.
    test::WriteFile(resources / "HotUpdateLang.json", R"({"ZH_CN": {}})");
    auto *ui = Build(LanguageType::ZH_CN);
    // Build comes first and the folder changes after it, so LoadLanguage has to run again to read
    // the table written above.
    Resources::SetFolder(resources.Path().string());
    HotUpdateLanauage::LoadLanguage();
    Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    auto operation = std::make_shared<HotUpdateUserOperation>();
    operation->NeedDownloadSize(1048576);
    EXPECT_EQ(ui->downloadMsg->Text(), "需下载更新内容是否使用数据流量继续");
}

// The catalog stage with the boot's own user operation, the dialog pressed as a player would.
class HotUpdateUserOperationCdnTest : public test::CatalogCdnTest {};

TEST_F(HotUpdateUserOperationCdnTest, TheCatalogStageWaitsForThePlayerOnCarrierData) {
    Resources::SetFolder(std::string(ZEMRA_BINARY_DIR) + "/boot-resources");
    PlayerPrefs::SetInt("LanguageType", 3);
    test::BuildBackground();
    auto *ui = HotUpdateUIPanelManager::Instance();
    ui->Init();
    HotUpdateLanauage::LoadLanguage();
    Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    PublishGame("h1");
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);

    auto operation = std::make_shared<HotUpdateUserOperation>();
    auto request = HotUpdateManager::Instance()->InitializeCatalogRequestAsync(operation, nullptr);
    ASSERT_TRUE(test::StepUntil([&] { return ui->DownloadDialog->Visible(); }));
    for (int i = 0; i < 20; ++i) Engine::Step(1.0f / 60);
    EXPECT_EQ(BundleRequests(), 0); // nothing before the player agrees
    EXPECT_FALSE(request->isDone());
    EXPECT_NE(ui->downloadMsg->Text().find("MB must be downloaded"), std::string::npos);
    UIInput::ClickPath("Main/DownloadDialog/btn");
    Run(request);
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_TRUE(ui->ProgressBar->Visible());
    EXPECT_EQ(ui->ProgressBar->TweenTarget(), 1);
    float mb = static_cast<float>(_remoteBytes) * 9.536743e-7f;
    std::string size = FormatFixed(mb, 2) + "MB";
    EXPECT_EQ(ui->tipText->Text(), "Updating " + size + " / " + size);
}

TEST_F(HotUpdateUserOperationCdnTest, OffCarrierDataTheDownloadStartsInTheSameStep) {
    Resources::SetFolder(std::string(ZEMRA_BINARY_DIR) + "/boot-resources");
    test::BuildBackground();
    auto *ui = HotUpdateUIPanelManager::Instance();
    ui->Init();
    PublishGame("h1");
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    _log.Clear();
    auto request = HotUpdateManager::Instance()->InitializeCatalogRequestAsync(
        std::make_shared<HotUpdateUserOperation>(), nullptr);
    // The frame that asks is the frame that starts the download.
    ASSERT_TRUE(test::StepUntil([&] { return _log.Contains(LogLevel::Info, "needDownloadSize"); }));
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "===>downloadKeys 5"));
    EXPECT_FALSE(ui->DownloadDialog->Visible());
    Run(request);
    EXPECT_EQ(request->result(), Request::Result::Success) << request->error();
}

} // namespace
} // namespace zemra
