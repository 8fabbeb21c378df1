// Loads a code image first in a short-lived process of its own (the program zemra-image-probe,
// started with posix_spawn, never by forking this process, which has threads), so that an image
// that crashes or hangs inside the system loader or its constructors fails the load instead of
// taking the game down on every start. Blocks the calling thread for at most the time limit.
#pragma once

#include <string>

namespace zemra::detail {

// The image is the memory file `fd`. Returns why it may not be loaded, empty when the probe
// loaded it and ran its entry point without crashing or hanging.
std::string ProbeImage(int fd, const std::string &program, double timeLimitSeconds);
// The probe program beside this executable (or in ../bin from it); empty when there is none.
std::string FindProbeProgram();

} // namespace zemra::detail
