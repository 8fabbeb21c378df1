// One step of a game-server flow: a leaf GameNetTask or a nested NetTaskContainer. Start(container)
// runs it under that container (null for a top-level one), which it tells when it ends. Tasks are
// owned by std::shared_ptr; a task holds its container weakly. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace zemra {

class NetTaskContainer;

class INetTask {
public:
    virtual ~INetTask() = default;
    // The container running this task, null when there is none (or it is gone).
    virtual std::shared_ptr<NetTaskContainer> Container() const = 0;
    virtual std::string Name() const = 0;
    virtual void Start(const std::shared_ptr<NetTaskContainer> &container) = 0;
};

} // namespace zemra
