// A hot-code runtime for tests of the code that calls it (the boot's code stage): records every
// call in order and returns the codes and errors the test scripted. Install() makes it
// HotCodeRuntime::Current() until it is destroyed or the statics are reset.
#pragma once

#include "zemra/platform/hotcode/hot_code_runtime.h"

#include <map>
#include <string>
#include <vector>

namespace zemra::test {

class FakeHotCodeRuntime : public IHotCodeRuntime {
public:
    struct Call {
        std::string kind; // "metadata" or "assembly"
        std::string name; // metadata: the bytes as text; assembly: the image name
        size_t bytes = 0;
        MetadataMode mode = MetadataMode::Superset;
    };

    ~FakeHotCodeRuntime() override;
    void Install();

    // The code returned for metadata whose bytes are `bytes` (Ok when not scripted).
    void ScriptMetadata(const std::string &bytes, MetadataLoadResult result) { _metadata[bytes] = result; }
    // Makes the load of this image fail with `error`.
    void RejectAssembly(const std::string &name, const std::string &error) { _rejected[name] = error; }

    MetadataLoadResult LoadMetadata(std::string_view bytes, MetadataMode mode) override;
    CodeLoadResult LoadAssembly(const std::string &name, std::string_view bytes) override;

    const std::vector<Call> &Calls() const { return _calls; }

private:
    std::map<std::string, MetadataLoadResult> _metadata;
    std::map<std::string, std::string> _rejected;
    std::vector<Call> _calls;
    bool _installed = false;
};

} // namespace zemra::test
