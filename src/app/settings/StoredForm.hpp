#pragma once
// How each value type of a setting is kept in the settings store, and how it
// reads back. A setting is kept in property-list form: Booleans, integers,
// reals, texts, dates and data as themselves; a UUID as its canonical
// upper-case text; a file location as its file URL text
// ("file:///Users/me/kernels"); lists and text-keyed dictionaries element by
// element; an enumeration as its integer code (the `unknown` instrument is
// 1000); a socket definition as its settings archive; a remote-database
// account as its JSON text {"id","user","host","port"}.
//
// Reading back never throws: a stored value that does not read back (a text
// that spells no UUID, a code outside its table, a broken account, a value of
// another kind) gives none, so that the setting reads as its default, as
// absent, or leaves that element out of its list. Two fallbacks are fixed
// instead: a compression code outside 0 to 4 reads as `none`, and a socket
// archive that gives no definition reads as the socket "Unknown" on port 0.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PacketHandler/socket/SocketDefinition.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-client/query/AccountData.hpp"
#include "remote-model/CompressionAlgorithm.hpp"

namespace Corvale {

template <typename T, typename Enable = void> struct StoredForm;

template <> struct StoredForm<bool> {
    static Support::CodingValue store(bool value) { return value; }
    // A Boolean, or the integers 0 and 1.
    static std::optional<bool> read(const Support::CodingValue& value);
};

template <> struct StoredForm<int64_t> {
    static Support::CodingValue store(int64_t value) { return value; }
    // An integer in the signed 64-bit range.
    static std::optional<int64_t> read(const Support::CodingValue& value);
};

template <> struct StoredForm<double> {
    static Support::CodingValue store(double value) { return value; }
    // Any number.
    static std::optional<double> read(const Support::CodingValue& value);
};

template <> struct StoredForm<std::string> {
    static Support::CodingValue store(const std::string& value) { return value; }
    static std::optional<std::string> read(const Support::CodingValue& value);
};

template <> struct StoredForm<Support::Date> {
    static Support::CodingValue store(Support::Date value) { return value; }
    static std::optional<Support::Date> read(const Support::CodingValue& value);
};

template <> struct StoredForm<Support::Data> {
    static Support::CodingValue store(const Support::Data& value) { return value; }
    static std::optional<Support::Data> read(const Support::CodingValue& value);
};

template <> struct StoredForm<Support::UUID> {
    static Support::CodingValue store(const Support::UUID& value) { return value.uuidString(); }
    static std::optional<Support::UUID> read(const Support::CodingValue& value);
};

// A file location: its absolute file URL text, each byte outside the URL's
// plain characters percent-encoded. Reads "file://" URLs and absolute paths.
template <> struct StoredForm<std::filesystem::path> {
    static Support::CodingValue store(const std::filesystem::path& value);
    static std::optional<std::filesystem::path> read(const Support::CodingValue& value);
};

template <typename T> struct StoredForm<std::vector<T>> {
    static Support::CodingValue store(const std::vector<T>& values) {
        Support::CodingValue::Array array;
        array.reserve(values.size());
        for (const auto& value : values)
            array.push_back(StoredForm<T>::store(value));
        return array;
    }
    // Elements that do not read back are left out.
    static std::optional<std::vector<T>> read(const Support::CodingValue& value) {
        if (value.kind() != Support::CodingValue::Kind::array) return std::nullopt;
        std::vector<T> values;
        values.reserve(value.array().size());
        for (const auto& element : value.array())
            if (auto read = StoredForm<T>::read(element)) values.push_back(std::move(*read));
        return values;
    }
};

template <typename T> struct StoredForm<std::map<std::string, T>> {
    static Support::CodingValue store(const std::map<std::string, T>& values) {
        Support::CodingValue::Dictionary dictionary;
        dictionary.reserve(values.size());
        for (const auto& [key, value] : values)
            dictionary.append(key, StoredForm<T>::store(value));
        return dictionary;
    }
    // Entries whose value does not read back are left out.
    static std::optional<std::map<std::string, T>> read(const Support::CodingValue& value) {
        if (value.kind() != Support::CodingValue::Kind::dictionary) return std::nullopt;
        std::map<std::string, T> values;
        for (const auto& [key, element] : value.dictionary())
            if (auto read = StoredForm<T>::read(element)) values.insert_or_assign(key, std::move(*read));
        return values;
    }
};

// Enumerations by their integer code; a code outside the table reads as none.
template <Support::RawEnumeration E> struct StoredForm<E> {
    static Support::CodingValue store(E value) { return int64_t(Support::rawValue(value)); }
    static std::optional<E> read(const Support::CodingValue& value) {
        const auto code = StoredForm<int64_t>::read(value);
        if (!code) return std::nullopt;
        return Support::fromRaw<E>(*code);
    }
};

// Any integer outside 0 to 4 reads as `none`.
template <> struct StoredForm<HaldenModels::CompressionAlgorithm> {
    static Support::CodingValue store(HaldenModels::CompressionAlgorithm value) {
        return int64_t(Support::rawValue(value));
    }
    static std::optional<HaldenModels::CompressionAlgorithm> read(const Support::CodingValue& value);
};

// The settings archive; data that gives no definition reads as the socket
// "Unknown" without addresses on port 0 (anything but data reads as none).
template <> struct StoredForm<PacketHandler::SocketDefinition> {
    static Support::CodingValue store(const PacketHandler::SocketDefinition& value);
    static std::optional<PacketHandler::SocketDefinition> read(const Support::CodingValue& value);
};

// One account as its compact JSON text; every read makes new account objects.
template <> struct StoredForm<std::shared_ptr<HaldenQuery::AccountData>> {
    static Support::CodingValue store(const std::shared_ptr<HaldenQuery::AccountData>& value);
    static std::optional<std::shared_ptr<HaldenQuery::AccountData>> read(const Support::CodingValue& value);
};

} // namespace Corvale
