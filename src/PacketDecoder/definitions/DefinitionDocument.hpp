#pragma once
// How definition files are found, read and parsed, and the number syntax they
// share. A definition file lies in a definition directory under its base name
// followed by ".xml"; its document element is `hydraDef`. Text that is not
// well-formed XML is not reported: the document holds what was read before the
// fault.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace PacketDecoder {

using DefinitionDirectory = std::optional<std::filesystem::path>;

// A parsed definition file.
class DefinitionDocument {
public:
    explicit DefinitionDocument(std::unique_ptr<pugi::xml_document> document) : document_(std::move(document)) {}

    // The definitions of one element name: direct children of `hydraDef`, in
    // document order; none when the document element has another name.
    std::vector<pugi::xml_node> definitions(const char* elementName) const;
    const pugi::xml_document& document() const { return *document_; }

    // Loads "<directory>/<baseName>.xml". No directory, or no such file, gives
    // none; a missing file logs the warning "<loader>.<line>: <baseName>.xml
    // does not exist". A file that cannot be read as UTF-8 text throws
    // `ReadFailure` carrying the path.
    static std::optional<DefinitionDocument> load(std::string_view baseName, const DefinitionDirectory& directory,
                                                  std::string_view loaderName, int line);

    struct ReadFailure : std::runtime_error {
        explicit ReadFailure(const std::filesystem::path& path)
            : std::runtime_error("The file “" + path.filename().string() + "” couldn’t be opened."), path(path) {}
        std::filesystem::path path;
    };

private:
    std::shared_ptr<pugi::xml_document> document_;
};

// The attribute's text, or none when the element lacks the attribute.
std::optional<std::string> attribute(const pugi::xml_node& element, const char* name);
// The direct children of one name, in document order.
std::vector<pugi::xml_node> children(const pugi::xml_node& element, const char* name);

// Decimal integer: optional single sign, one or more digits, nothing else, in range.
std::optional<int64_t> parseDecimal(std::string_view text);
// Integer with a hexadecimal form: "0x" then base-16 digits (a sign may follow
// "0x"), otherwise decimal. Used for state keys and command opcodes.
std::optional<int64_t> parseInteger(const std::optional<std::string>& text);
// A whole text in the C-locale strtod syntax; leading white space or leftovers fail.
std::optional<double> parseDouble(std::string_view text);

// Set loading shared by the state tables, converters and derived items: every
// listed file is loaded (a missing one contributes nothing), each is read into
// a dictionary of its own, and the dictionaries are merged in list order, a
// later entry replacing an earlier one of the same key. A file that cannot be
// read fails the whole load with `extractionError` "<prefix><reason>".
template <typename Value>
std::map<std::string, Value> loadDefinitionSet(
    const std::vector<std::string>& baseNames, const DefinitionDirectory& directory, std::string_view loaderName,
    int line, std::string_view failurePrefix,
    const std::function<std::map<std::string, Value>(const DefinitionDocument&)>& reader);

} // namespace PacketDecoder

#include "PacketDecoder/definitions/DefinitionDocument+SetLoading.hpp"
