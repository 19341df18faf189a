#pragma once
// The error a task throws when it notices that its caller gave up (a stop
// token, a cancelled progress). Every module throws this one type, so that a
// cancellation keeps its meaning when another module's error type takes it
// over ("Cancellation" in the packet library and the decoder).

#include <exception>

namespace Support {

struct CancellationError : std::exception {
    const char* what() const noexcept override { return "Cancellation"; }
};

} // namespace Support
