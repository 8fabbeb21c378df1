// Which header a window wants and what to show it with. A window makes a fresh one from the shared
// pool in each GetWindowHeader(); the group recycles it once the header is processed. Main thread
// only; the pool is emptied by ClearPool() and by the test reset.
#pragma once

#include <any>
#include <memory>
#include <string>

namespace zemra {

struct WindowHeaderInfo : std::enable_shared_from_this<WindowHeaderInfo> {
    // The registered name of the header.
    std::string Name;
    std::any Userdata;

    static std::shared_ptr<WindowHeaderInfo> Create(std::string name, std::any userdata = {});
    // Clears both fields and gives the info back to the pool (an info not made by Create() is only
    // cleared); the caller drops its pointer.
    void Recycle();
    static void ClearPool();
};

} // namespace zemra
