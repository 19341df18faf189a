#pragma once
// An alert a window model shows: a title and a message, with its own identity.

#include <exception>
#include <string>

#include "Support/core/values/UUID.hpp"

namespace Corvale {

struct CorvaleAlert {
    Support::UUID id;
    std::string title;
    std::string message;

    // The alert of a failure: the message is the error's description.
    static CorvaleAlert make(std::string title, const std::exception& error) {
        return CorvaleAlert{Support::UUID(), std::move(title), error.what()};
    }
};

} // namespace Corvale
