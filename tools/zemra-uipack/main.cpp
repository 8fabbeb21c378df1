// zemra-uipack DESCRIPTION --out DIR [--resources DIR]: checks a UI package description and the
// resource files it names and writes the package files (docs/formats.md, "UI package description").
#include "command-line/command_line.h"
#include "ui-package-builder/ui_package_builder.h"

#include <cstdio>
#include <exception>

using namespace zemra;

// Settles the resource folder, then leaves the checking and writing of the package to BuildFile.
// The list of files goes to stdout, a failure to stderr with status 1.
int main(int argc, char **argv) {
    CommandLine cli("zemra-uipack", "DESCRIPTION --out DIR [--resources DIR]",
                    "Checks a UI package description (UTF-8 JSON) and every resource it lists, then writes\n"
                    "<package>_fui.bytes and <package>_<resource><ext> into DIR.\n",
                    "Exit status: 0 written, 1 the description or a resource is bad, 2 bad command line.\n");
    std::string description, out, resources;
    cli.App().add_option("DESCRIPTION", description, "the package description file")->required();
    cli.App().add_option("--out", out, "the folder the package files go to")->required();
    cli.App().add_option("--resources", resources, "where the resources are (default: beside the description)");
    if (auto status = cli.Parse(argc, argv)) return *status;
    // A description at ui/main.json gives ui; a bare main.json has no parent path and leaves the
    // string empty, which the next line turns into the current folder. An empty --resources value
    // is treated like one not given.
    if (resources.empty()) resources = std::filesystem::path(description).parent_path().string();
    if (resources.empty()) resources = ".";
    // BuildFile reports bad input and failed writes by throwing, so the success lines are reached
    // only when each file is in place.
    try {
        UIPackageBuild build = UIPackageBuilder::BuildFile(description, resources, out);
        std::printf("%s: %zu files in %s\n", build.packageName.c_str(), build.written.size(), out.c_str());
        for (const auto &file : build.written) std::printf("  %s\n", file.filename().string().c_str());
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zemra-uipack: %s\n", e.what());
        return 1;
    }
}
