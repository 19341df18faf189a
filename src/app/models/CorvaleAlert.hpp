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

    // The alert of a failure, with a new id: the message is a ProjectError's
    // details (empty ones stay empty), a CorvaleError's description, or any
    // other error's own text.
    static CorvaleAlert make(std::string title, const std::exception& error);
    // The same for a caught error; a thrown value that is no std::exception
    // gives "Unknown error".
    static CorvaleAlert make(std::string title, const std::exception_ptr& error);
};

} // namespace Corvale
