// The UI package builder: checks a package description (the toolkit's own reader) and the resource
// files it names, then writes the package files a game ships or a catalog serves:
// "<package>_fui.bytes" (the description, unchanged) and "<package>_<name><ext>" per resource. Used
// by zemra-uipack and by tests and tools that make packages. Nothing is written unless every check
// passes; files go to temporary names and are renamed into place at the end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zemra {

struct UIPackageBuild {
    std::string packageName;
    // The files written, in order: the description first, then the resources as listed.
    std::vector<std::filesystem::path> written;
};

class UIPackageBuilder {
public:
    // `resources` holds "<name><ext>" for every resource the description lists; each must decode
    // as its type. Throws ZemraException naming the package, the item or the file on any problem.
    static UIPackageBuild Build(const std::string &descriptionBytes, const std::filesystem::path &resources,
                                const std::filesystem::path &out);
    static UIPackageBuild BuildFile(const std::filesystem::path &description, const std::filesystem::path &resources,
                                    const std::filesystem::path &out);
};

} // namespace zemra
