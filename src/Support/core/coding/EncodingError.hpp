#pragma once
// The error of every encoder of the keyed coding layer. Its one case,
// invalidValue, is thrown for a value the format cannot hold (a NaN or an
// infinity in JSON, text that is not UTF-8), with the coding path of the value.

#include <exception>
#include <string>

#include "Support/core/coding/CodingKey.hpp"
#include "Support/core/errors/Error.hpp"

namespace Support {

class EncodingError : public Error {
public:
    struct Context {
        CodingPath codingPath;
        std::string debugDescription;
        std::exception_ptr underlyingError = nullptr;
    };

    // `value` describes the value that could not be written ("Double.nan").
    static EncodingError invalidValue(std::string value, Context context);

    const std::string& value() const { return value_; }
    const Context& context() const { return context_; }
    const CodingPath& codingPath() const { return context_.codingPath; }
    const std::string& debugDescription() const { return context_.debugDescription; }

private:
    EncodingError(std::string value, Context context, const std::string& description);

    std::string value_;
    Context context_;
};

} // namespace Support
