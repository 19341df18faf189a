#pragma once
// The error of every decoder of the keyed coding layer (JSON, property list,
// keyed archive, and records' own decoding), with Swift's four cases:
// keyNotFound, typeMismatch, valueNotFound and dataCorrupted. Each carries the
// coding path where decoding failed and a debug description in English;
// what() joins them ("Expected to decode Double but found a string instead.
// (coding path: events.Index 2.mass)").

#include <exception>
#include <optional>
#include <string>

#include "Support/core/coding/CodingKey.hpp"
#include "Support/core/errors/Error.hpp"

namespace Support {

class DecodingError : public Error {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    struct Context {
        CodingPath codingPath;
        std::string debugDescription;
        std::exception_ptr underlyingError = nullptr;
    };

    // `type` is the name of the type whose decoding failed ("Double", "Color").
    static DecodingError typeMismatch(std::string type, Context context) {
        return DecodingError(Kind::typeMismatch, std::move(type), std::nullopt, std::move(context));
    }
    static DecodingError valueNotFound(std::string type, Context context) {
        return DecodingError(Kind::valueNotFound, std::move(type), std::nullopt, std::move(context));
    }
    static DecodingError keyNotFound(CodingKey key, Context context) {
        return DecodingError(Kind::keyNotFound, std::string(), std::move(key), std::move(context));
    }
    static DecodingError dataCorrupted(Context context) {
        return DecodingError(Kind::dataCorrupted, std::string(), std::nullopt, std::move(context));
    }

    Kind kind() const { return kind_; }
    const std::string& type() const { return type_; }
    const std::optional<CodingKey>& key() const { return key_; }
    const Context& context() const { return context_; }
    const CodingPath& codingPath() const { return context_.codingPath; }
    const std::string& debugDescription() const { return context_.debugDescription; }
    // The short text the platform shows users ("The data couldn’t be read because it is missing.").
    std::string localizedDescription() const;

private:
    DecodingError(Kind kind, std::string type, std::optional<CodingKey> key, Context context);

    Kind kind_;
    std::string type_;
    std::optional<CodingKey> key_;
    Context context_;
};

} // namespace Support
