/*
 * Converts a socket definition between its struct form and three outside forms: keyed coding, the
 * archived settings bytes and plain text dictionaries read from a property-list file. Archiving
 * nests two layers, a property list inside a keyed archive, and unarchiving peels them off in the
 * reverse order. Loading checks the whole file before it builds a definition, then hands each
 * dictionary to the same text conversion that other callers can use, where the port goes through a
 * strict decimal parser.
 */
#include "PacketHandler/socket/SocketDefinition.hpp"

#include <fstream>
#include <iterator>
#include <limits>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace PacketHandler {

void SocketDefinition::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("name", name);
    c.encodeIfPresent("offSite", offSite);
    c.encodeIfPresent("onSite", onSite);
    c.encode("port", port);
}

SocketDefinition SocketDefinition::decode(const Support::Decoder& decoder) {
    const auto c = decoder.keyedContainer();
    SocketDefinition definition;
    definition.name = c.decode<std::string>("name");
    definition.offSite = c.decodeIfPresent<std::string>("offSite");
    definition.onSite = c.decodeIfPresent<std::string>("onSite");
    definition.port = c.decode<int64_t>("port");
    return definition;
}

std::vector<uint8_t> SocketDefinition::archive() const {
    const auto list = Support::PropertyListEncoder().encode(*this);
    return Support::KeyedArchiver::archivedData(Support::Data(list));
}

std::optional<SocketDefinition> SocketDefinition::unarchive(std::optional<std::span<const uint8_t>> data) {
    // A missing value ends here; an empty span still counts as data and goes on to the unarchiver.
    if (!data) return std::nullopt;
    try {
        const auto list = Support::KeyedUnarchiver::unarchivedData(*data);
        return Support::PropertyListDecoder().decode<SocketDefinition>(list);
    } catch (const Support::DecodingError&) {
        // Decoding errors from either layer become no value; an exception of another type passes
        // through to the caller.
        return std::nullopt;
    }
}

namespace {

// A decimal integer: an optional sign and one or more digits, nothing else,
// within the 64-bit range.
std::optional<int64_t> decimal(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    // The index moves past the sign within the comparison, so the digit loop starts at the first
    // character after it.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Rejects empty text and a lone sign, which would otherwise leave the loop unentered and yield
    // 0.
    if (i == text.size()) return std::nullopt;
    // The negative range reaches one further than the positive one: 9223372036854775808 is allowed
    // after a minus sign, 9223372036854775807 otherwise.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch < '0' || ch > '9') return std::nullopt;
        const uint64_t digit = uint64_t(ch - '0');
        // Tests before multiplying, so the product cannot pass the limit. With the positive limit
        // and value 922337203685477580, digit 7 gives (limit - 7) / 10 = 922337203685477580 and is
        // accepted; digit 8 gives 922337203685477579 and is rejected.
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // Negates while still unsigned, where wrapping is defined; negating the lowest 64-bit value's
    // magnitude as a signed number would overflow.
    return negative ? int64_t(0 - value) : int64_t(value);
}

} // namespace

SocketDefinition SocketDefinition::fromDictionary(const std::map<std::string, std::string>& dictionary) {
    SocketDefinition definition;
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto found = dictionary.find(key);
        if (found == dictionary.end()) return std::nullopt;
        return found->second;
    };
    definition.name = text("name").value_or("?");
    definition.offSite = text("offSite");
    definition.onSite = text("onSite");
    // The range is not limited to TCP ports here: "70000" is stored as 70000 and left for
    // hasValidPort() to refuse.
    if (const auto port = text("port")) definition.port = decimal(*port).value_or(0);
    return definition;
}

std::vector<SocketDefinition> SocketDefinition::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Support::CodingValue list;
    try {
        list = Support::PropertyListSerialization::value(bytes);
    } catch (const Support::DecodingError&) {
        return {};
    }
    // From here on one element of the wrong kind discards the complete result, so a caller never
    // gets part of a file's definitions.
    if (list.kind() != Support::CodingValue::Kind::array) return {};
    std::vector<std::map<std::string, std::string>> dictionaries;
    for (const auto& element : list.array()) {
        if (element.kind() != Support::CodingValue::Kind::dictionary) return {};
        auto& dictionary = dictionaries.emplace_back();
        for (const auto& [key, value] : element.dictionary()) {
            if (value.kind() != Support::CodingValue::Kind::string) return {};
            dictionary[key] = value.string();
        }
    }
    std::vector<SocketDefinition> definitions;
    for (const auto& dictionary : dictionaries) definitions.push_back(fromDictionary(dictionary));
    return definitions;
}

std::optional<std::string> SocketDefinition::address(bool isOnSite) const {
    const auto& chosen = isOnSite ? onSite : offSite;
    const auto& other = isOnSite ? offSite : onSite;
    // An empty text counts as missing, so an on-site request with onSite "" and offSite "host"
    // yields "host".
    if (chosen && !chosen->empty()) return chosen;
    if (other && !other->empty()) return other;
    return std::nullopt;
}

} // namespace PacketHandler
