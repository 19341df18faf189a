/*
 * Writes a CodingValue tree as JSON text by recursion, appending everything to one string.
 * JSONWriter::write picks the form for each kind, and the array and dictionary writers call it
 * again one level deeper for their members. They also keep path_ in step, so that a value JSON
 * cannot hold is reported with its place in the tree. Such an error leaves JSONEncoder::write
 * before it returns, so no partial text reaches the caller.
 */
#include "Support/core/coding/JSONEncoder.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Support/core/coding/CodingBase64.hpp"
#include "Support/core/coding/CodingUnicode.hpp"

namespace Support {

namespace {

class JSONWriter {
public:
    JSONWriter(const JSONEncoder::OutputFormatting& formatting, std::string& out)
        : formatting_(formatting), out_(out) {}

    // depth counts the enclosing containers and serves only for indentation.
    void write(const CodingValue& value, int depth) {
        switch (value.kind()) {
        case CodingValue::Kind::null: out_ += "null"; break;
        case CodingValue::Kind::boolean: out_ += value.boolean() ? "true" : "false"; break;
        case CodingValue::Kind::integer: writeInteger(value.integer()); break;
        case CodingValue::Kind::unsignedInteger: writeInteger(value.unsignedInteger()); break;
        case CodingValue::Kind::real: writeDouble(value.real()); break;
        case CodingValue::Kind::string: writeString(value.string()); break;
        case CodingValue::Kind::data:
            out_ += '"';
            base64Encode(value.data(), out_);
            out_ += '"';
            break;
        // Dates go out as seconds since the reference date whatever the tree's origin, and a
        // non-finite one throws just as a plain double does.
        case CodingValue::Kind::date: writeDouble(value.date().timeIntervalSinceReferenceDate()); break;
        case CodingValue::Kind::uid:
            out_ += "{\"CF$UID\":";
            writeInteger(value.uid().value);
            out_ += '}';
            break;
        case CodingValue::Kind::array: writeArray(value.array(), depth); break;
        case CodingValue::Kind::dictionary: writeDictionary(value.dictionary(), depth); break;
        }
    }

private:
    template <typename I>
    void writeInteger(I value) {
        // The longest 64-bit values take 20 characters, sign included, so 24 is enough.
        char buffer[24];
        out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    }

    // Shortest text that reads back as the same double; whole numbers without
    // ".0", exponent form outside [1e-4, 2^53) as Swift's description does.
    void writeDouble(double value) {
        if (!std::isfinite(value)) {
            const std::string name =
                std::isnan(value) ? "Double.nan" : value > 0 ? "Double.infinity" : "-Double.infinity";
            throw EncodingError::invalidValue(name, {path(), "Unable to encode " + name + " directly in JSON."});
        }
        if (value == 0 && std::signbit(value)) {
            out_ += "-0.0"; // "-0" would read back as the integer 0
            return;
        }
        char buffer[64];
        const double magnitude = std::fabs(value);
        // Zero is tested apart because it lies below 1e-4 yet belongs in fixed form. So 3.0 gives
        // 3 and 0.5 gives 0.5, while 0.00001 gives 1e-05 and 1e16 gives 1e+16. The upper bound
        // also keeps fixed text to 16 digits before the point, well within the buffer.
        const auto format = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0)
                                ? std::chars_format::fixed
                                : std::chars_format::scientific;
        out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, format).ptr);
    }

    void writeString(const std::string& text) {
        // Checked before anything is written; after this, bytes from 0x80 up can be copied through
        // unchanged.
        if (!isValidUTF8(text))
            throw EncodingError::invalidValue("String", {path(), "Unable to encode a string that is not valid UTF-8."});
        static constexpr char hex[] = "0123456789abcdef";
        out_ += '"';
        size_t run = 0; // start of the pending run of plain characters
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = uint8_t(text[i]);
            const char* escape = nullptr;
            // Declared outside the switch because escape may still point to it when it is appended
            // below.
            char unicode[7];
            switch (c) {
            case '"': escape = "\\\""; break;
            case '\\': escape = "\\\\"; break;
            case '/':
                if (!formatting_.withoutEscapingSlashes) escape = "\\/";
                break;
            case '\n': escape = "\\n"; break;
            case '\r': escape = "\\r"; break;
            case '\t': escape = "\\t"; break;
            case '\b': escape = "\\b"; break;
            case '\f': escape = "\\f"; break;
            default:
                if (c < 0x20) {
                    unicode[0] = '\\', unicode[1] = 'u', unicode[2] = '0', unicode[3] = '0';
                    unicode[4] = hex[c >> 4], unicode[5] = hex[c & 15], unicode[6] = 0;
                    escape = unicode;
                }
            }
            // Plain characters are copied in runs, not one by one. For a"b the quote at index 1
            // flushes a, writes the escape and sets run to 2, leaving b for the append after the
            // loop.
            if (escape) {
                out_.append(text, run, i - run);
                out_ += escape;
                run = i + 1;
            }
        }
        // When the text ends in an escaped character, run equals the size and this appends
        // nothing.
        out_.append(text, run, std::string::npos);
        out_ += '"';
    }

    // Breaks the line and indents two spaces per level, or does nothing in compact output. Members
    // pass depth + 1 and the closing bracket passes depth, which lines it up with the line that
    // opened the container.
    void newline(int depth) {
        if (!formatting_.prettyPrinted) return;
        out_ += '\n';
        out_.append(size_t(depth) * 2, ' ');
    }

    void writeArray(const CodingValue::Array& array, int depth) {
        // Returning early keeps an empty array on one line even when pretty-printing.
        if (array.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        for (size_t i = 0; i < array.size(); ++i) {
            if (i > 0) out_ += ',';
            newline(depth + 1);
            // A null key pointer marks the entry as a list index; path() tells the two apart by
            // it.
            path_.push_back({nullptr, i});
            write(array[i], depth + 1);
            path_.pop_back();
        }
        newline(depth);
        out_ += ']';
    }

    void writeDictionary(const CodingValue::Dictionary& dictionary, int depth) {
        if (dictionary.empty()) {
            out_ += "{}";
            return;
        }
        const auto& entries = dictionary.entries();
        // Sorting pointers leaves the tree untouched and copies no entries. Without sortedKeys
        // they stay in stored order; with it, keys compare byte by byte, so Z comes before a.
        std::vector<const CodingValue::Dictionary::Entry*> order;
        order.reserve(entries.size());
        for (const auto& entry : entries) order.push_back(&entry);
        if (formatting_.sortedKeys)
            std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->first < b->first; });
        out_ += '{';
        bool first = true;
        for (const auto* entry : order) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            // Pushed before the key is written, so a key that is not valid UTF-8 is reported under
            // its own path.
            path_.push_back({&entry->first, 0});
            writeString(entry->first);
            out_ += formatting_.prettyPrinted ? " : " : ":";
            write(entry->second, depth + 1);
            path_.pop_back();
        }
        newline(depth);
        out_ += '}';
    }

    // Builds the real CodingPath only when an error needs it; ordinary writing just pushes and
    // pops small pairs.
    CodingPath path() const {
        CodingPath result;
        for (const auto& [key, index] : path_)
            result = result.appending(key ? CodingKey(*key) : CodingKey::index(int64_t(index)));
        return result;
    }

    const JSONEncoder::OutputFormatting& formatting_;
    std::string& out_;
    // The pointers borrow keys from the tree being written, which must stay unchanged meanwhile.
    std::vector<std::pair<const std::string*, size_t>> path_;
};

} // namespace

std::string JSONEncoder::write(const CodingValue& value) const {
    std::string out;
    JSONWriter writer(outputFormatting, out);
    writer.write(value, 0);
    return out;
}

} // namespace Support
