/*
 * Gives a UserStatus its name as text, and "?" for a number outside the enum.
 */
#include "zemra/boot/user_status.h"

namespace zemra {

std::string ToString(UserStatus status) {
    switch (status) {
    case UserStatus::Wait: return "Wait";
    case UserStatus::Canceled: return "Canceled";
    case UserStatus::Success: return "Success";
    }
    return "?";
}

} // namespace zemra
