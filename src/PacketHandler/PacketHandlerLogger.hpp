#pragma once
// The packet handling's one logger, labelled "PacketHandler", and the text it
// logs of any caught error.

#include <exception>
#include <memory>
#include <string>

#include "Support/core/errors/Logging.hpp"

namespace PacketHandler::PacketHandlerLogger {

inline constexpr auto logger = Support::namedLogger<"PacketHandler">;

// The error's `what()`, or "Unknown error" for what is no std::exception.
inline std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace PacketHandler::PacketHandlerLogger
