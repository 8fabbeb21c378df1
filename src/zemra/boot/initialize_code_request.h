// The second hot-update stage: gives the hot-code runtime the supplementary metadata of the
// patched ahead-of-time modules, then loads the code images of "core.bytes" once its MD5 matches
// the verified update list. Started by the boot through InitializeAsync; failures end the request
// with Failed and a message. Main thread only; the full rules are below.
#pragma once

#include "zemra/boot/singleton_request.h"
#include "zemra/platform/tasks/task.h"

namespace zemra {

// Metadata comes from the package under "hotcode/"; without a streaming-assets folder, patched
// modules fail the stage before any read. The code images of the merged code file "core.bytes" in
// the persistent folder load in stored order, and only when the last update list the first stage
// verified names the file with a hash (its last entry of that name, whose copy is on disk) and the
// file matches it: code nothing checked never runs. A missing, unreadable or malformed file and a
// rejected image end the stage with Failed and the error text; an image already loaded with the
// same name and hash (a retry) counts as loaded.
class InitializeCodeRequest : public SingletonRequest<InitializeCodeRequest> {
public:
    static std::shared_ptr<InitializeCodeRequest> InitializeAsync(std::function<void(Request &)> completed);

protected:
    void OnStart() override;
    void OnCompleted() override;

private:
    static Task<> RuntimeInitializeAsync(std::shared_ptr<InitializeCodeRequest> self);
    // The expected MD5 of core.bytes from the last verified update list, or the reason there is none.
    static std::optional<std::string> ExpectedCodeHash(std::string &error);

    float _startTime = 0;
};

} // namespace zemra
