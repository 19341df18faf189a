/*
 * Builds errors whose name and message prefix come from a table indexed by the error's case, and
 * converts foreign exceptions into such errors.
 */
#include "app/project/CorvaleError.hpp"

#include <array>
#include <string_view>

namespace Corvale {

namespace {

struct CaseText {
    std::string_view name;
    std::string_view prefix;
};

// The entries must follow the order of the Case enum, which is cast to an index:
// jsonConversionError is 3 and picks the fourth entry. A new case needs its entry at the same
// position.
constexpr std::array<CaseText, 5> cases{{
    {"channelExtractionFailed", "Channel data extraction failed: "},
    {"commandExtractionFailed", "Command extraction failed: "},
    {"unknown", "Unknown error: "},
    {"jsonConversionError", "JSON conversion failed: "},
    {"cancellationError", "Task got cancelled"},
}};

} // namespace

// The base is initialised first and copies the text, so moving it into text_ afterwards is sound.
// A cancellation drops the text in both places.
CorvaleError::CorvaleError(Case errorCase, std::string text)
    : Support::Error(std::string(cases[size_t(errorCase)].name),
                     std::string(cases[size_t(errorCase)].prefix) +
                         (errorCase == Case::cancellationError ? std::string() : text)),
      case_(errorCase), text_(errorCase == Case::cancellationError ? std::string() : std::move(text)) {}

CorvaleError CorvaleError::from(const std::exception& error) {
    // Returned as a copy with its case kept, which avoids a second prefix in front of the message.
    if (const auto* own = dynamic_cast<const CorvaleError*>(&error)) return *own;
    return CorvaleError(Case::unknown, error.what());
}

CorvaleError CorvaleError::from(const std::exception_ptr& error) {
    try {
        // The pointer must not be null; rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return from(e);
    } catch (...) {
        return CorvaleError(Case::unknown, "unknown exception");
    }
}

std::string CorvaleError::message(const std::exception& error) { return error.what(); }

} // namespace Corvale
