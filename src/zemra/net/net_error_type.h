// What a child task tells its NetTaskContainer to do next when it reports (see the containers for
// each reaction). Values are fixed (32-bit); ToString gives the member's name, or the number.
#pragma once

#include <cstdint>
#include <string>

namespace zemra {

enum class NetErrorType : int32_t {
    None = 0,        // no instruction: the normal value of a leaf task's completion
    Retry = 1,       // run the child again, within the retry limit
    Next = 2,        // give the child up as failed and go on
    NextNoError = 3, // count the child as done and go on
    DoNothing = 4,   // take no step; the container waits
    Stop = 5,        // stop the container
};

std::string ToString(NetErrorType type);

} // namespace zemra
