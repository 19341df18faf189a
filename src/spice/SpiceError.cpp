/*
 * Builds the wrapper's error value and maps its kind to and from a raw number and a case name.
 */
#include "spice/SpiceError.hpp"

namespace Spice {

namespace {
// Indexed by the raw value of ErrorKind, so the order must follow the enum: 12 gives
// "failedDoubleConversion".
const char* const kindNames[] = {"spiceError", "spiceDataNotLoaded", "spiceDataNotFound", "articulationDataNotFound",
                                 "articulationDataNotLoaded", "metaKernelNotFound", "metaKernelNotLoaded",
                                 "spiceUnknownBody", "spiceNoCkForTime", "incorrectBody", "incorrectFrame",
                                 "failedStringConversion", "failedDoubleConversion", "invalidSpiceObject",
                                 "timeConversionError", "julianDayUndefined", "sclkUndefined", "invalidQuaternion",
                                 "unexpectedError"};
} // namespace

std::optional<SpiceError::ErrorKind> SpiceError::kindFromRawValue(long long raw) {
    // 18 is unexpectedError, the last kind; a kind added after it needs this bound and the name
    // table extended.
    if (raw < 0 || raw > 18) return std::nullopt;
    return static_cast<ErrorKind>(raw);
}

const char* SpiceError::caseName(ErrorKind kind) { return kindNames[static_cast<int>(kind)]; }

// The base takes message before the member's move empties the parameter.
SpiceError::SpiceError(ErrorKind kind, std::optional<double> et, std::optional<SpiceObject> object, std::string message,
                       std::string caller)
    : Support::Error(caseName(kind), message),
      kind(kind),
      et(et),
      object(object),
      message(std::move(message)),
      caller(std::move(caller)) {}

} // namespace Spice
