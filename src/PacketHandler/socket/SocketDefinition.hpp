#pragma once
// A network source of telemetry: display name, the addresses off site and on
// site, and the port. The import set-up of a socket import carries one; the
// settings keep the last one used ("packetImportSocket") in the settings form
// of `archive()`: the definition as a binary property list, wrapped as the
// root data object of a keyed archive.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace PacketHandler {

struct SocketDefinition {
    std::string name;
    std::optional<std::string> offSite;
    std::optional<std::string> onSite;
    int64_t port = 0;

    friend bool operator==(const SocketDefinition&, const SocketDefinition&) = default;

    // The address a socket import connects to: the on-site one when working
    // on site, else the off-site one, the other when the chosen one is
    // missing or empty; none when the definition has neither.
    std::optional<std::string> address(bool isOnSite) const;
    // Whether `port` is a TCP port (1 to 65535).
    bool hasValidPort() const { return port >= 1 && port <= 65535; }

    // "name" and "port" always, "offSite" and "onSite" when present.
    void encode(Support::Encoder& encoder) const;
    // Needs "name" (text) and "port" (integer); the addresses are optional.
    static SocketDefinition decode(const Support::Decoder& decoder);

    // The settings form. Throws the encoder's error should a step fail.
    std::vector<uint8_t> archive() const;
    // The definition of a settings form; none for no data, for data that is
    // no keyed archive of a data object, and for a data object that does not
    // decode as a socket definition.
    static std::optional<SocketDefinition> unarchive(std::optional<std::span<const uint8_t>> data);

    // A definition from texts under "name" ("?" when missing), "offSite",
    // "onSite" and "port" (decimal, an optional sign; 0 when missing or not
    // a whole number in the 64-bit range).
    static SocketDefinition fromDictionary(const std::map<std::string, std::string>& dictionary);
    // The definitions of a property-list file holding an array of
    // dictionaries of texts, in file order; empty when the file cannot be read
    // or holds anything else.
    static std::vector<SocketDefinition> load(const std::filesystem::path& file);
};

} // namespace PacketHandler
