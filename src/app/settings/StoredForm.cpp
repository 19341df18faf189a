/*
 * Turns stored property-list values back into typed settings, testing a value's kind before taking
 * its content; a kind that does not fit ends as nullopt. The integer reader also serves the
 * enumerations, so its range rule holds for them. Paths, sockets and accounts have their writing
 * side here too, as each is first converted to a text or to data.
 */
#include "app/settings/StoredForm.hpp"

#include <limits>

#include "Support/core/values/PercentCoding.hpp"
#include "app/halden/AccountData+Stored.hpp"

namespace Corvale {

using Kind = Support::CodingValue::Kind;

std::optional<bool> StoredForm<bool>::read(const Support::CodingValue& value) {
    if (value.kind() == Kind::boolean) return value.boolean();
    // Of the integers only 0 and 1 count; 2 gives none rather than true.
    if (value.kind() == Kind::integer && (value.integer() == 0 || value.integer() == 1)) return value.integer() == 1;
    return std::nullopt;
}

std::optional<int64_t> StoredForm<int64_t>::read(const Support::CodingValue& value) {
    if (value.kind() == Kind::integer) return value.integer();
    // Compared as unsigned before the cast: 9223372036854775807 still fits, and one more gives
    // none instead of turning negative.
    if (value.kind() == Kind::unsignedInteger &&
        value.unsignedInteger() <= uint64_t(std::numeric_limits<int64_t>::max()))
        return int64_t(value.unsignedInteger());
    return std::nullopt;
}

std::optional<double> StoredForm<double>::read(const Support::CodingValue& value) {
    // Integers are accepted as well; beyond 2^53 a double cannot hold each of them exactly.
    if (!value.isNumber()) return std::nullopt;
    return value.numberAsDouble();
}

std::optional<std::string> StoredForm<std::string>::read(const Support::CodingValue& value) {
    if (value.kind() != Kind::string) return std::nullopt;
    return value.string();
}

std::optional<Support::Date> StoredForm<Support::Date>::read(const Support::CodingValue& value) {
    if (value.kind() != Kind::date) return std::nullopt;
    return value.date();
}

std::optional<Support::Data> StoredForm<Support::Data>::read(const Support::CodingValue& value) {
    if (value.kind() != Kind::data) return std::nullopt;
    return value.data();
}

std::optional<Support::UUID> StoredForm<Support::UUID>::read(const Support::CodingValue& value) {
    if (value.kind() != Kind::string) return std::nullopt;
    return Support::UUID::parse(value.string());
}

Support::CodingValue StoredForm<std::filesystem::path>::store(const std::filesystem::path& value) {
    return "file://" + Support::percentEncoded(std::filesystem::absolute(value).lexically_normal().string());
}

std::optional<std::filesystem::path> StoredForm<std::filesystem::path>::read(const Support::CodingValue& value) {
    if (value.kind() != Kind::string) return std::nullopt;
    std::string_view text = value.string();
    if (text.starts_with("file://")) {
        text.remove_prefix(7);
        // Drops 9 of the 10 matched characters so that the slash stays: "localhost/data" becomes
        // "/data". Any other host leaves a text without a leading slash, which is refused below.
        if (text.starts_with("localhost/")) text.remove_prefix(9);
        const auto path = Support::percentDecoded(text);
        if (!path || !path->starts_with('/')) return std::nullopt;
        return std::filesystem::path(*path);
    }
    // A plain path is taken as it stands, without percent-decoding.
    if (text.starts_with('/')) return std::filesystem::path(std::string(text));
    return std::nullopt;
}

std::optional<HaldenModels::CompressionAlgorithm>
StoredForm<HaldenModels::CompressionAlgorithm>::read(const Support::CodingValue& value) {
    const auto code = StoredForm<int64_t>::read(value);
    if (!code) return std::nullopt;
    // An integer without a case, such as 9, becomes the algorithm none; a value that is no integer
    // has already ended as no value at all.
    return Support::fromRaw<HaldenModels::CompressionAlgorithm>(*code).value_or(
        HaldenModels::CompressionAlgorithm::none);
}

Support::CodingValue StoredForm<PacketHandler::SocketDefinition>::store(const PacketHandler::SocketDefinition& value) {
    return Support::Data(value.archive());
}

std::optional<PacketHandler::SocketDefinition>
StoredForm<PacketHandler::SocketDefinition>::read(const Support::CodingValue& value) {
    if (value.kind() != Kind::data) return std::nullopt;
    std::optional<PacketHandler::SocketDefinition> socket;
    try {
        socket = PacketHandler::SocketDefinition::unarchive(std::span<const uint8_t>(value.data()));
    } catch (const std::exception&) {
        socket.reset();
    }
    if (socket) return socket;
    // Reached both when unarchiving threw and when it gave nothing, so a setting holding damaged
    // data still yields a socket.
    return PacketHandler::SocketDefinition{"Unknown", std::nullopt, std::nullopt, 0};
}

// Needs a non-null account.
Support::CodingValue
StoredForm<std::shared_ptr<HaldenQuery::AccountData>>::store(const std::shared_ptr<HaldenQuery::AccountData>& value) {
    return storedValue(*value);
}

std::optional<std::shared_ptr<HaldenQuery::AccountData>>
StoredForm<std::shared_ptr<HaldenQuery::AccountData>>::read(const Support::CodingValue& value) {
    if (value.kind() != Kind::string) return std::nullopt;
    auto account = accountData(value.string());
    if (!account) return std::nullopt;
    return account;
}

} // namespace Corvale
