#pragma once
// The error the application throws when packet data cannot be turned into
// what it needs: a set-up without an instrument identifier or gain stages,
// contents from which no spectrum can be built, data that cannot be
// compressed for the remote research database. Its text is a fixed part
// followed directly by the payload.

#include <exception>
#include <string>
#include <string_view>

#include "Support/core/errors/Error.hpp"

namespace PacketHandler {

class PacketDataError : public Support::Error {
public:
    enum class Case {
        incorrectSpectrometer,
        compressionFailed,
        uncompressionFailed,
        undefinedAPID,
        extractionError,
        shardmillError,
        unsuportedInstrument,
        unknown,
        undefinedEvent,
    };

    PacketDataError(Case errorCase, std::string payload = {});

    // Any error as a packet data error: an import error (PacketHandlerError)
    // as `shardmillError`, any other as `unknown`, each with the error's own text.
    static PacketDataError from(const std::exception& error);

    Case errorCase() const { return case_; }
    const std::string& payload() const { return payload_; }
    // The fixed part of the text ("Unsupported Event Data" for `undefinedEvent`, which has no payload).
    static std::string_view fixedText(Case errorCase);

private:
    Case case_;
    std::string payload_;
};

} // namespace PacketHandler
