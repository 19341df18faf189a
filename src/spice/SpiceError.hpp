#pragma once
// The only error the SPICE wrapper throws: what failed, the epoch and object
// concerned where known, the toolkit's long message (or the operation's own
// text) and the caller text of the failing wrapper. Its bridged form has the
// domain "SpiceError", the kind's raw value as code and no user information.

#include <optional>
#include <string>

#include "Support/core/errors/Error.hpp"
#include "spice/SpiceObject.hpp"

namespace Spice {

class SpiceError : public Support::Error {
public:
    enum class ErrorKind : int {
        spiceError = 0,
        spiceDataNotLoaded,
        spiceDataNotFound,
        articulationDataNotFound,
        articulationDataNotLoaded,
        metaKernelNotFound,
        metaKernelNotLoaded,
        spiceUnknownBody,
        spiceNoCkForTime,
        incorrectBody,
        incorrectFrame,
        failedStringConversion,
        failedDoubleConversion,
        invalidSpiceObject,
        timeConversionError,
        julianDayUndefined,
        sclkUndefined,
        invalidQuaternion,
        unexpectedError,
    };
    static std::optional<ErrorKind> kindFromRawValue(long long raw);
    static const char* caseName(ErrorKind kind);

    static constexpr const char* errorDomain = "SpiceError";

    SpiceError(ErrorKind kind, std::optional<double> et, std::optional<SpiceObject> object, std::string message,
               std::string caller);

    ErrorKind kind;
    std::optional<double> et;
    std::optional<SpiceObject> object;
    std::string message;
    std::string caller;

    int errorCode() const { return static_cast<int>(kind); }
};

} // namespace Spice
