/*
 * Pins how lists of doubles and of UUIDs are stored as database blobs. A blob is a keyed archive
 * with data at its root, and that data is itself a binary property list holding the list under
 * "array" or "uuids". Fixtures made outside the program fix the layout, round trips fix the exact
 * values, and null or damaged blobs fix the difference between an absent value and an error.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "Chemistry/catalogs/DoubleArray.hpp"
#include "Chemistry/catalogs/UUIDArray.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

using Chemistry::DoubleArray;
using Chemistry::UUIDArray;

namespace {

// A file that can't be opened gives an empty vector and no failure here, so a wrong fixture name
// shows up only in the caller.
std::vector<uint8_t> fixture(const char* name) {
    std::ifstream file(std::filesystem::path(CORVALE_TEST_DATA) / "Chemistry" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The inner property list of a blob.
Support::CodingValue inner(const std::vector<uint8_t>& blob) {
    return Support::PropertyListSerialization::valueFromBinary(Support::KeyedUnarchiver::unarchivedData(blob));
}

const Support::UUID first = *Support::UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Support::UUID second = *Support::UUID::parse("00000000-0000-0000-0000-000000000001");

} // namespace

TEST(ArrayBlob, ReadsBlobsWrittenInTheArchiveLayout) {
    // Written by plistlib (make_array_blobs.py).
    const auto numbers = DoubleArray::fromBlob(fixture("double-array.blob"));
    ASSERT_TRUE(numbers);
    // The extremes rule out storage in single precision: as a float, 1e300 would overflow to
    // infinity and 5e-324, the smallest positive double, would become 0.
    EXPECT_EQ(numbers->array, (std::vector<double>{-1.5, 0.0, 1e300, 5e-324, 2.0}));
    const auto identifiers = UUIDArray::fromBlob(fixture("uuid-array.blob"));
    ASSERT_TRUE(identifiers);
    // The repeated first identifier shows that duplicates and order are kept, which a set would
    // lose.
    EXPECT_EQ(identifiers->uuids, (std::vector<Support::UUID>{first, second, first}));
}

TEST(ArrayBlob, ValuesRoundTripBitForBitInOrder) {
    const DoubleArray numbers{{-0.0, -2.5e-310, std::numeric_limits<double>::max(), 0.1, -7.0, 0.1}};
    const auto back = DoubleArray::fromBlob(numbers.blobValue());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->array.size(), numbers.array.size());
    // Bit patterns are compared because -0.0 == 0.0 holds, so a lost sign would pass an ordinary
    // comparison.
    for (size_t i = 0; i < numbers.array.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(back->array[i]), std::bit_cast<uint64_t>(numbers.array[i])) << i;

    const UUIDArray identifiers{{first, first, second}};
    EXPECT_EQ(UUIDArray::fromBlob(identifiers.blobValue()), identifiers);
    // Each identifier is its upper-case text in the inner list.
    const auto list = inner(identifiers.blobValue());
    ASSERT_TRUE(list.find("uuids"));
    EXPECT_EQ(list.find("uuids")->array()[0].string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

    // Empty lists are values: {"array": []}.
    const auto empty = DoubleArray{}.blobValue();
    EXPECT_TRUE(inner(empty).find("array")->array().empty());
    EXPECT_EQ(DoubleArray::fromBlob(empty), DoubleArray{});
    EXPECT_EQ(UUIDArray::fromBlob(UUIDArray{}.blobValue()), UUIDArray{});
    EXPECT_EQ(Support::DatabaseValue<UUIDArray>::declaredDatatype, "BLOB");
}

TEST(ArrayBlob, ANullRootIsAbsentAndDamagedBlobsAreErrors) {
    const auto nullRoot = Support::KeyedArchiver::archivedData(Support::CodingValue(nullptr));
    // A null root gives no value at all, which callers can tell from the empty list read in the
    // round trip above.
    EXPECT_FALSE(DoubleArray::fromBlob(nullRoot));
    EXPECT_FALSE(UUIDArray::fromBlob(nullRoot));

    // The first six bytes of the binary property list signature "bplist00", cut off before the
    // version.
    const std::vector<uint8_t> notAnArchive{'b', 'p', 'l', 'i', 's', 't'};
    EXPECT_THROW(DoubleArray::fromBlob(notAnArchive), Support::DecodingError);
    // The other type's blob: no list under the key.
    EXPECT_THROW(UUIDArray::fromBlob(DoubleArray{{1.0}}.blobValue()), Support::DecodingError);
    // Elements of the wrong kind.
    Support::CodingValue::Dictionary root;
    // One root carries both keys so that a single blob serves both types: each finds a list under
    // its key and has to fail on the element inside it.
    root.append("uuids", Support::CodingValue(Support::CodingValue::Array{Support::CodingValue("not a uuid")}));
    root.append("array", Support::CodingValue(Support::CodingValue::Array{Support::CodingValue("1.0")}));
    const auto wrong = Support::KeyedArchiver::archivedData(
        Support::Data(Support::PropertyListSerialization::binaryData(Support::CodingValue(std::move(root)))));
    EXPECT_THROW(UUIDArray::fromBlob(wrong), Support::DecodingError);
    EXPECT_THROW(DoubleArray::fromBlob(wrong), Support::DecodingError);
}
