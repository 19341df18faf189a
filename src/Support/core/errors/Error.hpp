#pragma once
// The base of every error Corvale throws. A module's error type (ShardmillError,
// PacketDecoderError, ReferenceDatabaseError, ...) derives from it and fills in
// the case name and the English description the user sees; what() returns that
// description.

#include <stdexcept>
#include <string>

namespace Support {

class Error : public std::runtime_error {
public:
    Error(std::string caseName, const std::string& description)
        : std::runtime_error(description), caseName_(std::move(caseName)) {}

    // The case of the module's error enumeration, as named in the system ("wrongPacketCRC").
    const std::string& caseName() const noexcept { return caseName_; }
    // The English text shown to the user.
    std::string description() const { return what(); }

private:
    std::string caseName_;
};

} // namespace Support
