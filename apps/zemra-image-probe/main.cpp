// zemra-image-probe: loads the code image open at file descriptor 3 and runs its entry point, in
// a process of its own, so that the game only loads an image that neither crashes nor hangs the
// loader. Started by the hot-code runtime; exit 0 when the image loaded, entered and unloaded,
// 10 when the loader refused it (its reason written to fd 4), anything else (or a signal) when
// it crashed.
#include "zemra/platform/hotcode/code_image.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

void IgnoreError(void *, const char *) {}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1) {
        std::fprintf(argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) ? stdout : stderr,
                     "usage: zemra-image-probe  (the code image is read from file descriptor 3)\n"
                     "Loads a code image and runs its entry point in this process; started by the game's\n"
                     "hot-code runtime before it loads the image itself.\n"
                     "exit status: 0 loaded, 10 refused by the loader, anything else: it crashed.\n");
        return argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) ? 0 : 2;
    }
    void *handle = dlopen("/proc/self/fd/3", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The loader's reason goes to the runtime on fd 4.
        const char *why = dlerror();
        if (why) (void)!write(4, why, std::strlen(why));
        _exit(10);
    }
    if (auto entry = reinterpret_cast<ZemraImageEntry>(dlsym(handle, zemra::kImageEntrySymbol))) entry(&IgnoreError, nullptr);
    // Its finalisers run at the game's exit, so they are probed too; then no other exit handlers
    // (the framework's statics and leak checks are not what is probed).
    dlclose(handle);
    _exit(0);
}
