#include "app/settings/StoredForm.hpp"

#include <limits>

#include "app/halden/AccountData+Stored.hpp"

namespace Corvale {

using Kind = Support::CodingValue::Kind;

std::optional<bool> StoredForm<bool>::read(const Support::CodingValue& value) {
    if (value.kind() == Kind::boolean) return value.boolean();
    if (value.kind() == Kind::integer && (value.integer() == 0 || value.integer() == 1)) return value.integer() == 1;
    return std::nullopt;
}

std::optional<int64_t> StoredForm<int64_t>::read(const Support::CodingValue& value) {
    if (value.kind() == Kind::integer) return value.integer();
    if (value.kind() == Kind::unsignedInteger &&
        value.unsignedInteger() <= uint64_t(std::numeric_limits<int64_t>::max()))
        return int64_t(value.unsignedInteger());
    return std::nullopt;
}

std::optional<double> StoredForm<double>::read(const Support::CodingValue& value) {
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

namespace {

bool isPlain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

Support::CodingValue StoredForm<std::filesystem::path>::store(const std::filesystem::path& value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::string path = std::filesystem::absolute(value).lexically_normal().string();
    std::string text = "file://";
    text.reserve(path.size() + 8);
    for (unsigned char c : path) {
        if (isPlain(c)) {
            text += char(c);
        } else {
            text += '%';
            text += digits[c >> 4];
            text += digits[c & 15];
        }
    }
    return text;
}

std::optional<std::filesystem::path> StoredForm<std::filesystem::path>::read(const Support::CodingValue& value) {
    if (value.kind() != Kind::string) return std::nullopt;
    std::string_view text = value.string();
    if (text.starts_with("file://")) {
        text.remove_prefix(7);
        if (text.starts_with("localhost/")) text.remove_prefix(9);
        std::string path;
        path.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%') {
                path += text[i];
                continue;
            }
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            path += char(high * 16 + low);
            i += 2;
        }
        if (!path.starts_with('/')) return std::nullopt;
        return std::filesystem::path(path);
    }
    if (text.starts_with('/')) return std::filesystem::path(std::string(text));
    return std::nullopt;
}

std::optional<HaldenModels::CompressionAlgorithm>
StoredForm<HaldenModels::CompressionAlgorithm>::read(const Support::CodingValue& value) {
    const auto code = StoredForm<int64_t>::read(value);
    if (!code) return std::nullopt;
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
    return PacketHandler::SocketDefinition{"Unknown", std::nullopt, std::nullopt, 0};
}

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
