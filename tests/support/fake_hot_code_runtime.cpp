/*
 * Stands in for the real runtime by looking up scripted results and logging calls. A metadata
 * result is found by the exact bytes passed in, an assembly error by the image name, and what was
 * not scripted succeeds.
 */
#include "support/fake_hot_code_runtime.h"

namespace zemra::test {

FakeHotCodeRuntime::~FakeHotCodeRuntime() {
    // Clears the current runtime just when it is still this object, so a later installed one
    // stays.
    if (_installed && &HotCodeRuntime::Current() == this) HotCodeRuntime::SetCurrent(nullptr);
}

void FakeHotCodeRuntime::Install() {
    HotCodeRuntime::SetCurrent(this);
    _installed = true;
}

MetadataLoadResult FakeHotCodeRuntime::LoadMetadata(std::string_view bytes, MetadataMode mode) {
    _calls.push_back({"metadata", std::string(bytes), bytes.size(), mode});
    auto found = _metadata.find(std::string(bytes));
    return found == _metadata.end() ? MetadataLoadResult::Ok : found->second;
}

CodeLoadResult FakeHotCodeRuntime::LoadAssembly(const std::string &name, std::string_view bytes) {
    // Assemblies have no mode; Superset just fills the field.
    _calls.push_back({"assembly", name, bytes.size(), MetadataMode::Superset});
    CodeLoadResult result;
    auto found = _rejected.find(name);
    if (found != _rejected.end()) {
        result.error = found->second;
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace zemra::test
