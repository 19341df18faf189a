/*
 * Turns a definition file into a parsed document and gives the element, attribute and number
 * helpers with which the readers take it apart. Loading checks existence, reads the bytes,
 * verifies them as UTF-8 and only then hands them to the XML parser. Element lookups return node
 * handles that point into the document, so the document must outlive them.
 */
#include "PacketDecoder/definitions/DefinitionDocument.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "PacketDecoder/PacketDecoderLogger.hpp"
#include "Support/core/values/IntegerText.hpp"

namespace PacketDecoder {

namespace fs = std::filesystem;

namespace {

// Decodes each multi-byte sequence to its code point, because correct lead and continuation bits
// alone do not make valid UTF-8. E2 82 AC, for example, starts with 2, becomes 0x82 and ends as
// 0x20AC, which is accepted.
bool isValidUTF8(std::string_view text) {
    size_t i = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    while (i < text.size()) {
        const unsigned char c = s[i];
        size_t length;
        uint32_t codePoint;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { length = 2; codePoint = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { length = 3; codePoint = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { length = 4; codePoint = c & 0x07; }
        else return false;
        // A sequence cut off by the end of the text fails here, before the loop below could read
        // past the buffer.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            codePoint = codePoint << 6 | (s[i + k] & 0x3F);
        }
        // Rejects overlong forms, values above 0x10FFFF and surrogates: C0 80 decodes to 0 in two
        // bytes, and ED A0 80 decodes to 0xD800.
        if ((length == 2 && codePoint < 0x80) || (length == 3 && codePoint < 0x800) ||
            (length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::optional<int64_t> parseDigits(std::string_view text, int base) { return Support::integerValue(text, base); }

} // namespace

std::vector<pugi::xml_node> DefinitionDocument::definitions(const char* elementName) const {
    const auto root = document_->document_element();
    // An empty document has a null root whose name is the empty string, so it also yields no
    // definitions.
    if (std::string_view(root.name()) != "hydraDef") return {};
    return children(root, elementName);
}

std::optional<DefinitionDocument> DefinitionDocument::load(std::string_view baseName,
                                                           const DefinitionDirectory& directory,
                                                           std::string_view loaderName, int line) {
    if (!directory) return std::nullopt;
    const fs::path path = *directory / (std::string(baseName) + ".xml");
    // With an error code, a failing existence check does not throw; it returns false and the file
    // counts as missing.
    std::error_code error;
    if (!fs::exists(path, error)) {
        PacketDecoderLogger::logger()->warn("{}.{}: {}.xml does not exist", loaderName, line, baseName);
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    if (!file || !(contents << file.rdbuf()) ) {
        // An empty file reads as an empty text, not as a failure.
        if (!file || fs::file_size(path, error) != 0) throw ReadFailure(path);
    }
    const std::string text = contents.str();
    if (!isValidUTF8(text)) throw ReadFailure(path);
    // The document lives on the heap, so node handles into it stay valid when the
    // DefinitionDocument that owns it is moved.
    auto document = std::make_unique<pugi::xml_document>();
    document->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    return DefinitionDocument(std::move(document));
}

std::optional<std::string> attribute(const pugi::xml_node& element, const char* name) {
    const auto found = element.attribute(name);
    if (!found) return std::nullopt;
    return std::string(found.value());
}

std::vector<pugi::xml_node> children(const pugi::xml_node& element, const char* name) {
    std::vector<pugi::xml_node> result;
    for (auto child : element.children(name)) result.push_back(child);
    return result;
}

std::optional<int64_t> parseDecimal(std::string_view text) { return parseDigits(text, 10); }

std::optional<int64_t> parseInteger(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view view(*text);
    // The prefix is matched in lower case only: "0x1F" gives 31, while "0X1F" goes to the decimal
    // branch and fails.
    if (view.starts_with("0x")) return parseDigits(view.substr(2), 16);
    return parseDigits(view, 10);
}

std::optional<double> parseDouble(std::string_view text) {
    // strtod skips leading white space by itself, so such text has to be refused before the call.
    if (text.empty()) return std::nullopt;
    const char first = text.front();
    if (first == ' ' || first == '\t' || first == '\n' || first == '\v' || first == '\f' || first == '\r' ||
        first == '\0')
        return std::nullopt;
    const std::string copy(text);
    if (copy.find('\0') != std::string::npos) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // The end pointer must reach the end of the text; for "1.5V" it stops at the V, and the result
    // is none.
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

} // namespace PacketDecoder
