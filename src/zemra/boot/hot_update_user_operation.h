// The boot's user operation for the catalog stage: it hands the download size to the boot UI and,
// on carrier data only, asks the player through the download dialog; on any other network it
// agrees at once. Progress goes to the boot UI's bar. Hold it by shared_ptr (the dialog keeps a
// weak reference). Main thread only.
#pragma once

#include "zemra/boot/i_catalog_user_operation.h"

#include <memory>

namespace zemra {

class HotUpdateUserOperation : public ICatalogUserOperation, public std::enable_shared_from_this<HotUpdateUserOperation> {
public:
    UserStatus status() const override { return _status; }
    void NeedDownloadSize(int64_t needDownload) override;
    void SetProgress(float progress) override;

private:
    UserStatus _status = UserStatus::Wait;
};

} // namespace zemra
