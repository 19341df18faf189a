// The XML property-list form, written in Apple's layout (tab indentation)
// and read with pugixml, which parses without recursion and expands no
// external entities.

#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>

#include "Support/core/coding/CodingBase64.hpp"
#include "Support/core/coding/CodingUnicode.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/EncodingError.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Support {

namespace {

// Builds the document in out_: write() adds the prologue and the closing tag around writeValue(),
// which recurses through containers and indents one tab per level.
class XMLWriter {
public:
    std::vector<uint8_t> write(const CodingValue& root) {
        out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n";
        writeValue(root, 0);
        out_ += "</plist>\n";
        return {out_.begin(), out_.end()};
    }

private:
    void indent(size_t depth) { out_.append(depth, '\t'); }

    void writeText(std::string_view text) {
        // The whole text is validated before its first byte is appended. The loop can then work on
        // single bytes, because the bytes of a multi-byte UTF-8 character are all 0x80 or above
        // and match none of the cases.
        if (!isValidUTF8(text)) throw EncodingError::invalidValue("String", {{}, "String is not valid UTF-8."});
        for (char c : text) {
            switch (c) {
            case '&': out_ += "&amp;"; break;
            case '<': out_ += "&lt;"; break;
            case '>': out_ += "&gt;"; break;
            default:
                // The cast matters where char is signed: without it, bytes from 0x80 up would be
                // negative and count as control characters. Tab, line feed and carriage return are
                // the controls XML 1.0 allows.
                if (uint8_t(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    throw EncodingError::invalidValue(
                        "String", {{}, "String holds a control character that XML cannot hold."});
                out_ += c;
            }
        }
    }

    // Writes a leaf element on one line. `escape` may be false only for text that cannot contain
    // markup, such as digits, Base64 or fixed words; strings and dictionary keys from the caller
    // need true.
    void element(size_t depth, const char* name, std::string_view text, bool escape) {
        indent(depth);
        out_ += '<';
        out_ += name;
        out_ += '>';
        if (escape)
            writeText(text);
        else
            out_ += text;
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }

    void writeValue(const CodingValue& value, size_t depth) {
        // The root has depth 0, so a value 512 levels below it is still written.
        if (depth > PropertyListSerialization::maximumDepth)
            throw EncodingError::invalidValue("CodingValue", {{}, "Too many nested arrays or dictionaries."});
        // 64 characters are enough for each to_chars() call here: a 64-bit integer takes at most
        // 20 and the shortest form of a double at most 24. That is why the returned error code is
        // not examined.
        char buffer[64];
        switch (value.kind()) {
        case CodingValue::Kind::null: element(depth, "string", "$null", false); break;
        case CodingValue::Kind::boolean:
            indent(depth);
            out_ += value.boolean() ? "<true/>\n" : "<false/>\n";
            break;
        case CodingValue::Kind::integer:
            element(depth, "integer", {buffer, std::to_chars(buffer, buffer + 64, value.integer()).ptr}, false);
            break;
        case CodingValue::Kind::unsignedInteger:
            element(depth, "integer", {buffer, std::to_chars(buffer, buffer + 64, value.unsignedInteger()).ptr},
                    false);
            break;
        case CodingValue::Kind::real: {
            const double real = value.real();
            // Non-finite values get fixed spellings, which readReal() accepts. Finite ones use the
            // shortest digits that read back as the same double, independent of the locale.
            if (std::isnan(real)) element(depth, "real", "nan", false);
            else if (std::isinf(real)) element(depth, "real", real > 0 ? "+infinity" : "-infinity", false);
            else element(depth, "real", {buffer, std::to_chars(buffer, buffer + 64, real).ptr}, false);
            break;
        }
        case CodingValue::Kind::date: element(depth, "date", value.date().iso8601String(), false); break;
        case CodingValue::Kind::data: element(depth, "data", base64Encode(value.data()), false); break;
        case CodingValue::Kind::string: element(depth, "string", value.string(), true); break;
        // A UID has no element of its own in XML, so it becomes a dictionary with the single key
        // CF$UID, which readNode() turns back into a UID.
        case CodingValue::Kind::uid:
            indent(depth);
            out_ += "<dict>\n";
            element(depth + 1, "key", "CF$UID", false);
            element(depth + 1, "integer", {buffer, std::to_chars(buffer, buffer + 64, value.uid().value).ptr}, false);
            indent(depth);
            out_ += "</dict>\n";
            break;
        case CodingValue::Kind::array:
            indent(depth);
            if (value.array().empty()) {
                out_ += "<array/>\n";
                break;
            }
            out_ += "<array>\n";
            // Inside this loop the variable `element` hides the method element().
            for (const auto& element : value.array()) writeValue(element, depth + 1);
            indent(depth);
            out_ += "</array>\n";
            break;
        case CodingValue::Kind::dictionary:
            indent(depth);
            if (value.dictionary().empty()) {
                out_ += "<dict/>\n";
                break;
            }
            out_ += "<dict>\n";
            for (const auto& [key, member] : value.dictionary()) {
                // Each key is followed directly by its value; readNode() pairs them by this order
                // alone.
                element(depth + 1, "key", key, true);
                writeValue(member, depth + 1);
            }
            indent(depth);
            out_ += "</dict>\n";
            break;
        }
    }

    std::string out_;
};

[[noreturn]] void fail(const std::string& reason) {
    throw DecodingError::dataCorrupted({{}, "The given data was not a valid property list. " + reason});
}

// All character data of an element (text and CDATA sections).
std::string textOf(const pugi::xml_node& node) {
    std::string text;
    for (const auto& child : node.children()) {
        // Neighbouring text and CDATA pieces are joined, so a<![CDATA[<b]]> gives "a<b". A nested
        // element is an error, because leaf values hold only text.
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
        else if (child.type() == pugi::node_element) fail(std::string("Unexpected element in <") + node.name() + ">.");
    }
    return text;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text that is blank throughout must return here, since substr() throws for a start of npos.
    // The result is a view into the argument, which has to outlive it.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

CodingValue readInteger(std::string_view text) {
    text = trimmed(text);
    const bool negative = !text.empty() && text[0] == '-';
    // The sign is removed first, then a hexadecimal prefix, because from_chars() accepts neither a
    // plus sign nor "0x". "-0x1F" becomes the digits "1F" in base 16, magnitude 31 and result -31.
    std::string_view digits = text.substr(negative || (!text.empty() && text[0] == '+') ? 1 : 0);
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // Comparing the end pointer rejects trailing characters, as in "12a". A magnitude above 2^64 -
    // 1 arrives here as an error code.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        fail("Bad integer \"" + std::string(text) + "\".");
    if (!negative) return CodingValue((unsigned long long)magnitude);
    // The limit is 2^63, one more than the largest positive int64_t, so the smallest int64_t can
    // be read. Negating in unsigned arithmetic avoids signed overflow for exactly that value.
    if (magnitude > 0x8000000000000000ull) fail("Integer out of range.");
    return CodingValue(int64_t(0 - magnitude));
}

CodingValue readReal(std::string_view text) {
    text = trimmed(text);
    std::string lower(text);
    // The lowercase copy serves only to compare the special words. The cast is needed because
    // tolower() is undefined for negative values other than EOF.
    for (auto& c : lower) c = char(std::tolower(uint8_t(c)));
    if (lower == "nan") return CodingValue(std::nan(""));
    if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity") return CodingValue(INFINITY);
    if (lower == "-inf" || lower == "-infinity") return CodingValue(-INFINITY);
    std::string_view number = text;
    // from_chars() rejects a leading plus sign, so "+1.5" is parsed as "1.5".
    if (!number.empty() && number[0] == '+') number.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size())
        fail("Bad real \"" + std::string(text) + "\".");
    return CodingValue(value);
}

// Dispatches on the element name and calls itself for members of arrays and dictionaries. An
// unknown name is an error, not skipped.
CodingValue readNode(const pugi::xml_node& node, size_t depth) {
    if (depth > PropertyListSerialization::maximumDepth) fail("Too many nested arrays or dictionaries.");
    const std::string_view name = node.name();
    // Strings are not trimmed, so " a " keeps its spaces; numbers and dates are.
    if (name == "string") return CodingValue(textOf(node));
    if (name == "integer") return readInteger(textOf(node));
    if (name == "real") return readReal(textOf(node));
    if (name == "true") return CodingValue(true);
    if (name == "false") return CodingValue(false);
    if (name == "date") {
        const std::string text = textOf(node);
        const auto date = Date::parseISO8601(trimmed(text));
        if (!date) fail("Bad date \"" + text + "\".");
        return CodingValue(*date);
    }
    if (name == "data") {
        std::string text;
        // Base64 is commonly wrapped and indented in these files, so the whitespace is dropped
        // before decoding.
        for (char c : textOf(node))
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') text += c;
        auto bytes = base64Decode(text);
        if (!bytes) fail("Bad Base64 data.");
        return CodingValue(std::move(*bytes));
    }
    if (name == "array") {
        CodingValue::Array array;
        for (const auto& child : node.children()) {
            // Between elements only comments and blank text may stand; CDATA fails even when it is
            // blank.
            if (child.type() == pugi::node_element) array.push_back(readNode(child, depth + 1));
            else if (child.type() == pugi::node_comment) continue;
            else if (child.type() != pugi::node_pcdata || !trimmed(child.value()).empty()) fail("Text in <array>.");
        }
        return CodingValue(std::move(array));
    }
    if (name == "dict") {
        CodingValue::Dictionary dictionary;
        // Holds the key that is waiting for its value. While it is empty, the next element must be
        // a <key>; while it is set, the next element is the value.
        std::optional<std::string> key;
        for (const auto& child : node.children()) {
            if (child.type() == pugi::node_pcdata && trimmed(child.value()).empty()) continue;
            if (child.type() == pugi::node_comment) continue;
            if (child.type() != pugi::node_element) fail("Text in <dict>.");
            if (!key) {
                if (std::strcmp(child.name(), "key") != 0) fail("Missing <key> in <dict>.");
                key = textOf(child);
            } else {
                dictionary.append(std::move(*key), readNode(child, depth + 1));
                // Moving the string out leaves the optional engaged, so it must be cleared.
                // Otherwise the next <key> would be taken for a value and fail as an unknown
                // element.
                key.reset();
            }
        }
        if (key) fail("<key> without a value.");
        // {"CF$UID": n} is a keyed-archive object reference.
        if (dictionary.size() == 1 && dictionary.begin()->first == "CF$UID" &&
            dictionary.begin()->second.kind() == CodingValue::Kind::integer && dictionary.begin()->second.integer() >= 0)
            return CodingValue(CodingValue::UID{uint64_t(dictionary.begin()->second.integer())});
        return CodingValue(std::move(dictionary));
    }
    fail("Unknown element <" + std::string(name) + ">.");
}

} // namespace

std::vector<uint8_t> PropertyListSerialization::xmlData(const CodingValue& value) { return XMLWriter().write(value); }

CodingValue PropertyListSerialization::valueFromXML(std::span<const uint8_t> bytes) {
    pugi::xml_document document;
    // The input is treated as UTF-8 whatever encoding its XML declaration names.
    const auto result = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) fail(std::string("XML error: ") + result.description() + ".");
    pugi::xml_node root = document.document_element();
    // An empty node has the name "", so this comparison is valid even without a root element; that
    // case is caught further down. A root other than <plist> is read as the value itself.
    if (std::strcmp(root.name(), "plist") == 0) {
        pugi::xml_node value;
        for (const auto& child : root.children()) {
            if (child.type() != pugi::node_element) continue;
            // Exactly one element may stand in <plist>; comments and text beside it are passed
            // over.
            if (value) fail("More than one value in <plist>.");
            value = child;
        }
        if (!value) fail("Empty <plist>.");
        root = value;
    }
    if (!root) fail("No property list.");
    // Depth starts at the value, so the <plist> wrapper does not count as a level.
    return readNode(root, 0);
}

} // namespace Support
