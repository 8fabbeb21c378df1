// The fixed names of the hot update: folders inside the package and on the CDN, and the file names
// of the version files, the update list, the bundle list and the merged code file.
#pragma once

namespace zemra {

struct HotUpdateConfig {
    static constexpr const char *HotUpdateStreamDirName = "addressable";
    static constexpr const char *HotCodeStreamDirName = "hotcode";
    static constexpr const char *HotUpdateStreamLocalBundleConfig = "bundleList.json";
    static constexpr const char *HotUpdateStreamHotCodeFile = "core.bytes";
    static constexpr const char *HotUpdateUpdateListFileName = "updateList.json";
    static constexpr const char *HotUpdateVerFileName = "ver.config";
    static constexpr const char *HotUpdateDebugVerFileName = "debugVer.config";
    static constexpr const char *HotUpdateDebugListFileName = "debugList.config";
    static constexpr const char *HotUpdateBaseFlag = "Base_";
    static constexpr const char *LoadOnDemandPattern = "loadondemand_(\\d+)";
};

} // namespace zemra
