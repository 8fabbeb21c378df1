// What the catalog stage asks of the player side of a download: it reports the bytes to download
// (the implementation may ask for consent), reads the answer once a frame through status(), and
// pushes the download's progress. HotUpdateUserOperation is the boot's implementation; tests bring
// their own. Main thread only.
#pragma once

#include "zemra/boot/user_status.h"

#include <cstdint>

namespace zemra {

class ICatalogUserOperation {
public:
    virtual ~ICatalogUserOperation() = default;
    virtual UserStatus status() const = 0;
    virtual void NeedDownloadSize(int64_t needDownload) = 0;
    // 0..1, pushed only when the rounded percent grows, and 1 at the end.
    virtual void SetProgress(float progress) = 0;
};

} // namespace zemra
