#pragma once
// The alert the import raises and its window shows: a fresh identifier for
// every alert, a title and an optional message. Made from an error, the
// message is the error's text.

#include <exception>
#include <optional>
#include <string>

#include "Support/core/values/UUID.hpp"

namespace PacketHandler {

struct PacketHandlerAlert {
    Support::UUID id;
    std::string title;
    std::optional<std::string> message;

    explicit PacketHandlerAlert(std::string title, std::optional<std::string> message = std::nullopt)
        : title(std::move(title)), message(std::move(message)) {}
    // The message is the error's text; an error that is no exception is
    // "Unknown error".
    PacketHandlerAlert(std::string title, const std::exception_ptr& error);
    PacketHandlerAlert(std::string title, const std::exception& error)
        : title(std::move(title)), message(error.what()) {}
};

} // namespace PacketHandler
