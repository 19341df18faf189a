/*
 * Builds the text a DecodingError hands to its Error base and the short message shown to users.
 * The constructor passes on the kind's name and a text joined from the debug description, the
 * underlying error's message and the coding path, leaving out the parts that are absent.
 */
#include "Support/core/coding/DecodingError.hpp"

namespace Support {

namespace {

const char* kindName(DecodingError::Kind kind) {
    switch (kind) {
    case DecodingError::Kind::typeMismatch: return "typeMismatch";
    case DecodingError::Kind::valueNotFound: return "valueNotFound";
    case DecodingError::Kind::keyNotFound: return "keyNotFound";
    case DecodingError::Kind::dataCorrupted: return "dataCorrupted";
    }
    return "dataCorrupted";
}

std::string fullDescription(const DecodingError::Context& context) {
    std::string text = context.debugDescription;
    if (context.underlyingError) {
        // Rethrowing is how a std::exception_ptr's message is reached. Something thrown that is
        // not a std::exception has no message to add, so it is swallowed and the text goes on
        // without it.
        try {
            std::rethrow_exception(context.underlyingError);
        } catch (const std::exception& error) {
            text += std::string(" (") + error.what() + ")";
        } catch (...) {
        }
    }
    if (!context.codingPath.empty()) text += " (coding path: " + context.codingPath.description() + ")";
    return text;
}

} // namespace

// Base classes are initialised before members, so fullDescription reads context before context_
// moves it away.
DecodingError::DecodingError(Kind kind, std::string type, std::optional<CodingKey> key, Context context)
    : Error(kindName(kind), fullDescription(context)), kind_(kind), type_(std::move(type)), key_(std::move(key)),
      context_(std::move(context)) {}

std::string DecodingError::localizedDescription() const {
    switch (kind_) {
    case Kind::keyNotFound:
    case Kind::valueNotFound: return "The data couldn’t be read because it is missing.";
    case Kind::typeMismatch:
    case Kind::dataCorrupted: return "The data couldn’t be read because it isn’t in the correct format.";
    }
    return "The data couldn’t be read.";
}

} // namespace Support
