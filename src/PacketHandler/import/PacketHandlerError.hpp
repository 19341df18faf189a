/*
 * Errors are made through one named function per case; the constructor is private, so a
 * cancellation cannot carry a payload.
 */
#pragma once
// The import's own errors: a fixed text followed directly by the payload,
// and the cancellation ("Task got cancelled").

#include <stdexcept>
#include <string>

namespace PacketHandler {

class PacketHandlerError : public std::runtime_error {
  public:
    enum class Case { channelExtractionFailed, commandExtractionFailed, unknown, cancellationError };

    static PacketHandlerError channelExtractionFailed(std::string text) {
        return {Case::channelExtractionFailed, std::move(text)};
    }
    static PacketHandlerError commandExtractionFailed(std::string text) {
        return {Case::commandExtractionFailed, std::move(text)};
    }
    static PacketHandlerError unknown(std::string text) { return {Case::unknown, std::move(text)}; }
    static PacketHandlerError cancellationError() { return {Case::cancellationError, {}}; }

    Case errorCase() const noexcept { return case_; }
    const std::string& payload() const noexcept { return payload_; }
    // Returns the full text, prefix included, as an own copy; PacketDataError::from passes it on
    // as its payload.
    std::string description() const { return what(); }

  private:
    // Not explicit, because the functions above return braced lists that convert through it.
    PacketHandlerError(Case errorCase, std::string payload);
    Case case_;
    std::string payload_;
};

} // namespace PacketHandler
