/*
 * Builds the text of an invalidValue error, adding the coding path when it is not empty.
 */
#include "Support/core/coding/EncodingError.hpp"

namespace Support {

EncodingError EncodingError::invalidValue(std::string value, Context context) {
    // Copied out first, as context is moved into the constructor below.
    std::string text = context.debugDescription;
    if (!context.codingPath.empty()) text += " (coding path: " + context.codingPath.description() + ")";
    return EncodingError(std::move(value), std::move(context), text);
}

EncodingError::EncodingError(std::string value, Context context, const std::string& description)
    : Error("invalidValue", description), value_(std::move(value)), context_(std::move(context)) {}

} // namespace Support
