// The second hot-update stage: gives the hot-code runtime the supplementary metadata of every
// patched ahead-of-time module (shipped in the package under "hotcode/"), then loads the code images
// of the merged code file "core.bytes" from the persistent folder, in stored order. The code file
// is loaded only when the update list of the first stage names it with a hash and the file
// matches that hash: code nothing checked never runs. A missing or unreadable file, a malformed
// one and a rejected image end the stage with Failed and the error text; an image already loaded
// with the same name and hash (a retry) counts as loaded. Main thread only.
#pragma once

#include "zemra/boot/singleton_request.h"
#include "zemra/platform/tasks/task.h"

namespace zemra {

class InitializeCodeRequest : public SingletonRequest<InitializeCodeRequest> {
public:
    static std::shared_ptr<InitializeCodeRequest> InitializeAsync(std::function<void(Request &)> completed);

protected:
    void OnStart() override;
    void OnCompleted() override;

private:
    static Task<> RuntimeInitializeAsync(std::shared_ptr<InitializeCodeRequest> self);
    // The expected MD5 of core.bytes from the current update list, or the reason there is none.
    static std::optional<std::string> ExpectedCodeHash(std::string &error);

    float _startTime = 0;
};

} // namespace zemra
