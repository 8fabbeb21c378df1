/*
 * Answers the catalog stage's question whether a download may start. The size goes to the boot UI
 * first, because its progress text is computed from it. The status then becomes Success at once or
 * when the dialog's button is clicked, and until then the polling stage keeps waiting.
 */
#include "zemra/boot/hot_update_user_operation.h"

#include "zemra/base/format.h"
#include "zemra/boot/hot_update_lanauage.h"
#include "zemra/boot/hot_update_ui_panel_manager.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/log_console.h"

namespace zemra {

void HotUpdateUserOperation::NeedDownloadSize(int64_t needDownload) {
    auto *ui = HotUpdateUIPanelManager::Instance();
    ui->SetNeedDownloadSize(needDownload);
    if (Application::InternetReachability() != NetworkReachability::ReachableViaCarrierDataNetwork) {
        _status = UserStatus::Success;
        return;
    }
    // Without the boot UI nobody can answer: say so rather than wait in silence.
    if (!ui->root) LogConsole::Error("HotUpdateUserOperation: no boot UI to ask for the download on carrier data");
    // For example, 5242880 bytes become "5.00MB".
    std::string size = FormatFixed(static_cast<float>(needDownload) * 9.536743e-7f, 2) + "MB";
    std::weak_ptr<HotUpdateUserOperation> self = weak_from_this();
    ui->ShowDownloadDialog(FormatComposite(HotUpdateLanauage::Text("需下载更新内容是否使用数据流量继续"), {size}), [self] {
        // A click after the operation is gone finds an empty pointer and changes nothing.
        if (auto operation = self.lock()) operation->_status = UserStatus::Success;
    });
}

void HotUpdateUserOperation::SetProgress(float progress) { HotUpdateUIPanelManager::Instance()->SetProgress(progress); }

} // namespace zemra
