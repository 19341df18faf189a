/*
 * Turns JSON text into a CodingValue tree in one pass. The SAX parser calls TreeBuilder for each
 * value, key and container edge, and a stack of open containers tells where the next value
 * belongs. A callback that returns false stops the parse, and the message left in error goes into
 * the dataCorrupted error that parse throws.
 */
#include "Support/core/coding/JSONDecoder.hpp"

#include <nlohmann/json.hpp>

namespace Support {

namespace {

constexpr size_t maximumDepth = 512;

// Builds the value tree straight from nlohmann-json's SAX events.
class TreeBuilder {
public:
    using json = nlohmann::json;

    CodingValue root;
    std::string error;

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    // Called for integers with a minus sign; 5 arrives through number_unsigned, and one too large
    // for 64 bits through number_float, as a double.
    bool number_integer(json::number_integer_t value) { return add(int64_t(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return add((unsigned long long)value); }
    bool number_float(json::number_float_t value, const json::string_t&) { return add(double(value)); }
    bool string(json::string_t& value) { return add(std::move(value)); }
    bool binary(json::binary_t&) { return fail("binary value"); }
    bool start_object(std::size_t) { return open(CodingValue::Dictionary()); }
    bool key(json::string_t& key) {
        key_ = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(CodingValue::Array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& exception) {
        return fail(exception.what());
    }

private:
    // Stores a value at the root, at the end of the innermost array, or under key_ in the
    // innermost dictionary. The parser reports a key before its value, so key_ is current and can
    // be moved out. The returned address is what open pushes on the stack.
    template <typename T>
    CodingValue* place(T&& value) {
        if (stack_.empty()) {
            root = CodingValue(std::forward<T>(value));
            return &root;
        }
        CodingValue& parent = *stack_.back();
        if (parent.kind() == CodingValue::Kind::array) return &parent.array().emplace_back(std::forward<T>(value));
        return &parent.dictionary().append(std::move(key_), CodingValue(std::forward<T>(value)));
    }
    template <typename T>
    bool add(T&& value) {
        place(std::forward<T>(value));
        return true;
    }
    template <typename T>
    bool open(T&& container) {
        // Counts the containers already open: the 512th still opens, the 513th fails.
        if (stack_.size() >= maximumDepth) return fail("Too many nested arrays or dictionaries.");
        // Elements of an open container never move: only the innermost one grows.
        stack_.push_back(place(std::forward<T>(container)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    std::vector<CodingValue*> stack_;
    std::string key_;
};

} // namespace

CodingValue JSONDecoder::parse(std::string_view json) {
    if (json.size() >= 3 && json.substr(0, 3) == "\xEF\xBB\xBF") json.remove_prefix(3);
    TreeBuilder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(json.data(), json.data() + json.size(), &builder);
    } catch (const std::exception& error) {
        // An exception leaves ok false, so it ends in the same DecodingError as a failed parse.
        builder.error = error.what();
    }
    if (!ok)
        throw DecodingError::dataCorrupted(
            {CodingPath(), "The given data was not valid JSON. " + (builder.error.empty() ? "" : builder.error)});
    return std::move(builder.root);
}

} // namespace Support
