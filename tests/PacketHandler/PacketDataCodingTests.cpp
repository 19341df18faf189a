/*
 * Checks how a packet store is written as a property list and read back. Small helpers build a
 * store, encode it either to bytes or to an editable document value, and decode either form. Round
 * trips compare packets by type, identifier, time and JSON text, and rely on reading to sort by
 * generation time and then by key. Damaged documents are made by editing a sound one, and the kind
 * of decoding error is compared. A Python script reads the bytes independently, and the last test
 * pins the key texts and numbers that the stored form depends on.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "PacketHandler/store/PacketData.hpp"
#include "PacketHandler/store/PacketDataCodingKey.hpp"
#include "Shardmill/qor/QorScience3Packet.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "StorePackets.hpp"
#include "TemporaryFile.hpp"

using namespace PacketHandler;
using Shardmill::InstrumentType;
using Shardmill::PacketPointer;
using Shardmill::QORPacketType;
using Shardmill::RumaPacketType;
using Shardmill::TavoPacketType;

namespace {

std::shared_ptr<PacketData> storeOf(InstrumentType instrument, std::vector<PacketPointer> packets) {
    auto store = std::make_shared<PacketData>(instrument);
    store->setPackets(std::move(packets));
    return store;
}

std::vector<uint8_t> written(const std::shared_ptr<PacketData>& store) {
    return Support::PropertyListEncoder().encode(store);
}

std::shared_ptr<PacketData> read(std::span<const uint8_t> bytes) {
    return Support::PropertyListDecoder().decode<std::shared_ptr<PacketData>>(bytes);
}

// Reads a document value without going through bytes, using the property list decoder's own
// options so that values are interpreted as they would be in a file.
std::shared_ptr<PacketData> read(const Support::CodingValue& document) {
    return Support::decodeFromValue<std::shared_ptr<PacketData>>(document, Support::PropertyListDecoder().codingOptions());
}

// The counterpart for writing: the same options as the byte encoder, but the result can be
// searched and edited before it is read.
Support::CodingValue documentOf(const std::shared_ptr<PacketData>& store) {
    return Support::encodeToValue(store, Support::PropertyListEncoder().codingOptions());
}

// The document without `key`, or with `value` under it.
Support::CodingValue edited(const Support::CodingValue& document, std::string_view key,
                            std::optional<Support::CodingValue> value = std::nullopt) {
    // The other members keep their order, while a replaced one moves to the end. A key that the
    // document lacks is simply added, which is how the unknown key tavoFuture gets in.
    Support::CodingValue::Dictionary result;
    for (const auto& [name, member] : document.dictionary())
        if (name != key) result.append(name, member);
    // Passing no value removes the key, whereas passing a default CodingValue keeps the key with
    // an empty value. The decoder reports these two differently for required keys.
    if (value) result.append(std::string(key), *value);
    return Support::CodingValue(std::move(result));
}

// Returns the kind of decoding error that reading raises. If reading succeeds, the exception
// thrown at the end fails the calling test, so an accepted document cannot go unnoticed; errors of
// other types pass through as well.
Support::DecodingError::Kind failureOf(const Support::CodingValue& document) {
    try {
        read(document);
    } catch (const Support::DecodingError& error) {
        return error.kind();
    }
    throw std::runtime_error("document was read");
}

} // namespace

TEST(PacketDataCoding, EveryRecordTypeRoundTripsInKeyOrderAtEqualTimes) {
    auto packets = StorePackets::everyRecordType({100, 7, 0});
    // All packets share one time, so sorting by time alone cannot restore the order. They go in
    // backwards and must come out as everyRecordType lists them, which leaves key order as the
    // tie-breaker and lets the loop compare index by index.
    auto store = storeOf(InstrumentType::qor, {packets.rbegin(), packets.rend()});
    const auto back = read(written(store));
    EXPECT_EQ(back->instrument(), InstrumentType::qor);
    ASSERT_EQ(back->numberOfPackets(), packets.size());
    for (size_t i = 0; i < packets.size(); ++i) {
        SCOPED_TRACE(StorePackets::recordName(*packets[i]));
        // Binding a reference first lets typeid below report the packet's actual class, not the
        // base class of the pointer.
        const auto& got = *back->packets()[i];
        EXPECT_EQ(typeid(got), typeid(*packets[i]));
        EXPECT_EQ(got.uuid(), packets[i]->uuid());
        EXPECT_EQ(got.packetGenerationTime(), packets[i]->packetGenerationTime());
        EXPECT_EQ(*got.jsonString(), *packets[i]->jsonString());
    }
}

TEST(PacketDataCoding, ReadingOrdersByGenerationTimeAndKeepsTiesInKeyOrder) {
    const auto status = StorePackets::tavo(TavoPacketType::status, {50, 0, 1});
    const auto science = StorePackets::tavoScience({50, 0, 2});
    const auto late = StorePackets::tavo(TavoPacketType::hw, {90, 0, 3});
    const auto early = StorePackets::tavo(TavoPacketType::hw, {10, 0, 4});
    const auto tavoHalf = StorePackets::tavo(TavoPacketType::sw, {70, 32768, 5});
    PacketPointer qorHalf = StorePackets::qor(QORPacketType::hk, {70, 0, 6});
    // Qor sub-seconds count thousandths while Tavo's count parts of 65535, so 500 is 0.5 s and
    // 32768 is about 0.500008 s. The Qor packet must therefore come first although it is stored
    // after the Tavo one, which only works if both are converted to seconds.
    qorHalf->setPacketGenerationTimeSubSeconds(500);
    const auto ruma = StorePackets::ruma(RumaPacketType::hw, {50, 0, 7});

    const auto back = read(written(storeOf(InstrumentType::tavo, {late, status, tavoHalf, qorHalf, science, early, ruma})));
    std::vector<Support::UUID> order;
    for (const auto& p : back->packets()) order.push_back(p->uuid());
    // 10 s; at 50 s science data (key 1) before status (key 5) before Ruma;
    // 70.5 s Qor before 70 + 32768/65535 s Tavo; then 90 s.
    EXPECT_EQ(order, (std::vector<Support::UUID>{early->uuid(), science->uuid(), status->uuid(), ruma->uuid(),
                                                 qorHalf->uuid(), tavoHalf->uuid(), late->uuid()}));
    // The instrument is stored under a key of its own and not derived from the packets, which here
    // also include Qor and Ruma ones.
    EXPECT_EQ(back->instrument(), InstrumentType::tavo);
}

TEST(PacketDataCoding, ScienceThreePacketsSurviveUnderTheirOwnKey) {
    const auto science3 = StorePackets::qor(QORPacketType::science3, {5, 0, 1});
    const auto document = documentOf(storeOf(InstrumentType::qor, {science3, StorePackets::qor(QORPacketType::hk)}));
    // Stops here if the key is absent, because the next line dereferences the result of the
    // search.
    ASSERT_TRUE(document.find("qorScience3"));
    EXPECT_EQ(document.find("qorScience3")->array().size(), 1u);
    const auto back = read(document);
    ASSERT_EQ(back->numberOfPackets(), 2u);
    // The science-3 packet was stored first but is expected second, as reading sorts the
    // housekeeping packet ahead of it.
    EXPECT_EQ(typeid(*back->packets()[1]), typeid(Shardmill::QorScience3Packet));
    EXPECT_EQ(back->packets()[1]->uuid(), science3->uuid());
    // A store without them writes the 36 keys that every reader knows.
    EXPECT_FALSE(documentOf(storeOf(InstrumentType::qor, {})).find("qorScience3"));
}

TEST(PacketDataCoding, PythonPlistlibReadsTheKeysAndArrays) {
    auto packets = StorePackets::everyRecordType({1, 0, 0});
    packets.pop_back(); // no science-3 packet: the 36 keys alone
    // A second tavoHw packet makes one array longer than the others, so a count placed under the
    // wrong key would show.
    packets.push_back(StorePackets::tavo(TavoPacketType::hw, {2, 0, 0}));
    TemporaryFile file(".plist");
    file.write(written(storeOf(InstrumentType::ruma, packets)));
    const auto listed = python(R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    d = plistlib.load(f)
print(' '.join('%s=%s' % (k, d[k] if k == 'instrument' else len(d[k])) for k in d))
)",
                               file.path());
    std::string expected;
    // The expected line follows the order of the key table, and the script prints keys in the
    // order it loaded them, so the sequence of keys is checked along with the counts.
    for (const auto& entry : Support::EnumTable<PacketDataCodingKey>::entries) {
        if (entry.value == PacketDataCodingKey::qorScience3) continue;
        if (!expected.empty()) expected += ' ';
        expected += std::string(entry.text) + '=';
        // The two values of 2 have different origins: for instrument it is the stored number of
        // Ruma, for tavoHw the length of its array. Each remaining array holds one packet.
        expected += entry.value == PacketDataCodingKey::instrument ? "2"
                    : entry.value == PacketDataCodingKey::tavoHw   ? "2"
                                                                   : "1";
    }
    EXPECT_EQ(listed, expected + "\n");
}

TEST(PacketDataCoding, MissingKeysFailOnlyWhenRequired) {
    const auto document = documentOf(storeOf(InstrumentType::tavo, {}));
    for (const auto& entry : Support::EnumTable<PacketDataCodingKey>::entries) {
        // An empty store does not write this key, so there would be nothing to remove.
        if (entry.value == PacketDataCodingKey::qorScience3) continue;
        SCOPED_TRACE(entry.text);
        const auto without = edited(document, entry.text);
        if (isRequired(entry.value)) {
            // For a required key, absence and an empty value are separate errors. For an optional
            // key, both simply read as no packets.
            EXPECT_EQ(failureOf(without), Support::DecodingError::Kind::keyNotFound);
            EXPECT_EQ(failureOf(edited(document, entry.text, Support::CodingValue())),
                      Support::DecodingError::Kind::valueNotFound);
        } else {
            EXPECT_TRUE(read(without)->isEmpty());
            EXPECT_TRUE(read(edited(document, entry.text, Support::CodingValue()))->isEmpty());
        }
    }
    // The number 7 has the right type but names no instrument, which counts as corrupted data;
    // text in place of an array is a type mismatch.
    EXPECT_EQ(failureOf(edited(document, "instrument", Support::CodingValue(int64_t(7)))),
              Support::DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(failureOf(edited(document, "tavoHw", Support::CodingValue("text"))),
              Support::DecodingError::Kind::typeMismatch);
    // A key of a later version is passed over.
    EXPECT_EQ(read(edited(document, "tavoFuture", Support::CodingValue::emptyArray()))->instrument(),
              InstrumentType::tavo);
}

TEST(PacketDataCoding, KeysHaveTheirTextsAndIntegerValues) {
    // These are the 36 keys that are always written plus qorScience3.
    EXPECT_EQ(Support::EnumTable<PacketDataCodingKey>::entries.size(), 37u);
    EXPECT_EQ(intValue(PacketDataCodingKey::tavoSciFetch), 17);
    EXPECT_EQ(intValue(PacketDataCodingKey::tavoAdcReg), 15);
    EXPECT_EQ(intValue(PacketDataCodingKey::rumaSciData), 51);
    EXPECT_EQ(intValue(PacketDataCodingKey::qorMro), 105);
    EXPECT_EQ(intValue(PacketDataCodingKey::qorScience3), 106);
    // The integer values have gaps, so a lookup must reject numbers inside them, as well as -1 and
    // 107, the number just past qorScience3.
    for (int64_t unused : {13, 14, 19, 50, 64, 99, 107, -1}) EXPECT_FALSE(codingKey(unused)) << unused;
    EXPECT_EQ(codingKey(int64_t(16)), PacketDataCodingKey::tavoSciCatalogList);
    EXPECT_EQ(codingKey("tavoSciCatalogList"), PacketDataCodingKey::tavoSciCatalogList);
    // Lookup by text is case-sensitive; neither an all-lowercase spelling nor a capital first
    // letter matches.
    EXPECT_FALSE(codingKey("tavoscidata"));
    EXPECT_FALSE(codingKey("TavoSciData"));
    int required = 0;
    // Each true result adds one, so the sum is the number of required keys. Making another key
    // required would cause documents without it to be refused, and this count would change.
    for (const auto& entry : Support::EnumTable<PacketDataCodingKey>::entries) required += isRequired(entry.value);
    EXPECT_EQ(required, 12);
}
