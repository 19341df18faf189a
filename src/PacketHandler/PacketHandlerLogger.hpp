#pragma once
// The packet handling's one logger, labelled "PacketHandler", and the text it
// logs of any caught error.

#include <exception>
#include <memory>
#include <string>

#include "Support/core/errors/Logging.hpp"

namespace PacketHandler::PacketHandlerLogger {

inline const std::shared_ptr<spdlog::logger>& logger() {
    static const auto shared = Support::logger("PacketHandler");
    return shared;
}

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
