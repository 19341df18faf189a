#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Support/core/coding/EncodingError.hpp"
#include "Support/documents/BinaryPropertyListWriter.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

using Support::BinaryPropertyListWriter;
using Support::CodingValue;

namespace {

// Every kind of object, shared strings and numbers, a non-ASCII string and a
// marker with a count beyond its nibble: references and offsets of one byte.
CodingValue smallTree() {
    CodingValue::Array list{CodingValue(1.5),
                            CodingValue::singlePrecision(1.5f),
                            CodingValue(Support::Date(0.0)),
                            CodingValue(),
                            CodingValue("$null"),
                            CodingValue(Support::Data(std::string_view("\x01\x02\x03"))),
                            CodingValue(CodingValue::UID{7}),
                            CodingValue(18446744073709551615ull),
                            CodingValue(-2),
                            CodingValue(false),
                            CodingValue(int64_t(1) << 40)};
    CodingValue::Dictionary dictionary;
    dictionary.append("name", "\xCE\xB1-\xCE\xB2");
    dictionary.append("n", 1);
    dictionary.append("m", 1);
    dictionary.append("flag", true);
    dictionary.append("again", "name");
    dictionary.append("a long key of more than fifteen", std::move(list));
    return CodingValue(std::move(dictionary));
}

// `count` distinct strings, as many numbers of which 1,000 differ, and a blob.
CodingValue wideTree(int count) {
    CodingValue::Array strings, numbers;
    for (int i = 0; i < count; ++i) {
        strings.emplace_back("s" + std::to_string(i));
        numbers.emplace_back(int64_t(i % 1000) * 1000003);
    }
    CodingValue::Dictionary dictionary;
    dictionary.append("strings", std::move(strings));
    dictionary.append("numbers", std::move(numbers));
    dictionary.append("blob", Support::Data(size_t(count) * 3, uint8_t(0xA5)));
    return CodingValue(std::move(dictionary));
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 0x100000001B3ull;
    return hash;
}

std::vector<uint8_t> fromHex(std::string_view hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// Takes bytes in pieces as small as the writer hands them over.
class PieceSink : public Support::ByteSink {
public:
    void write(std::span<const uint8_t> bytes) override {
        ++pieces;
        received.insert(received.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> received;
    size_t pieces = 0;
};

} // namespace

// The bytes of documents written before: the same trees give the same files,
// whatever size their references and offsets need.
TEST(BinaryPropertyListWriter, WritesTheBytesOfEarlierDocuments) {
    const CodingValue smallOne = smallTree();
    const auto small = BinaryPropertyListWriter(smallOne).data();
    EXPECT_EQ(small, fromHex("62706c6973743030d601030506080902040407010a546e616d656303b1002d03b2516e1001516d54666c6167"
                             "0955616761696e5f101f61206c6f6e67206b6579206f66206d6f7265207468616e206669667465656eab0b0c"
                             "0d0e0e0f1011121314233ff8000000000000223fc0000033000000000000000055246e756c6c430102038007"
                             "140000000000000000ffffffffffffffff13fffffffffffffffe0813000001000000000008151a212325272c"
                             "2d3355616a6f787e8284959e9f0000000000000101000000000000001500000000000000000000000000"
                             "0000a8"));
    const struct {
        int count;
        size_t size;
        uint64_t hash;
        int refSize, offsetSize;
    } cases[] = {
        {200, 4185, 0xb5d2eb9de19637dcull, 2, 2},
        {40000, 718003, 0x9c3bab4388a67a65ull, 2, 4},
        {70000, 1538019, 0xc40bdb326618c4efull, 4, 4},
    };
    for (const auto& c : cases) {
        const CodingValue tree = wideTree(c.count);
        const BinaryPropertyListWriter writer(tree);
        const auto bytes = writer.data();
        ASSERT_EQ(bytes.size(), c.size) << c.count;
        EXPECT_EQ(writer.size(), c.size) << c.count;
        EXPECT_EQ(fnv1a(bytes), c.hash) << c.count;
        EXPECT_EQ(bytes[bytes.size() - 25], c.refSize) << c.count;
        EXPECT_EQ(bytes[bytes.size() - 26], c.offsetSize) << c.count;
        EXPECT_EQ(Support::PropertyListSerialization::valueFromBinary(bytes), tree) << c.count;
    }
}

TEST(BinaryPropertyListWriter, StreamsTheSameBytesInPieces) {
    const CodingValue tree = wideTree(40000);
    const BinaryPropertyListWriter writer(tree);
    PieceSink sink;
    writer.write(sink);
    EXPECT_EQ(sink.received, writer.data());
    EXPECT_GT(sink.pieces, 2u) << "streamed, not gathered whole";
}

TEST(BinaryPropertyListWriter, RefusesWhatAPropertyListCannotHoldBeforeWriting) {
    CodingValue::Dictionary badKey;
    badKey.append("\xFF", 1);
    CodingValue deep = CodingValue::emptyArray();
    for (int i = 0; i < 600; ++i)
        deep = CodingValue(CodingValue::Array{std::move(deep)});
    std::vector<CodingValue> trees;
    trees.emplace_back(std::move(badKey));
    trees.emplace_back(std::string("ok \xC3"));
    trees.push_back(std::move(deep));
    for (const auto& tree : trees)
        EXPECT_THROW(BinaryPropertyListWriter{tree}, Support::EncodingError);
}

// A document's list inside its archive: streamed straight through, the same
// bytes as the archive of a copy of the list.
TEST(BinaryPropertyListWriter, ArchivesAListWithoutCopyingIt) {
    for (const CodingValue& tree : {smallTree(), wideTree(70000)}) {
        const BinaryPropertyListWriter plist(tree);
        const auto expected = Support::KeyedArchiver::archivedData(Support::Data(plist.data()));
        EXPECT_EQ(Support::KeyedArchiver::archivedData(plist), expected);
        PieceSink sink;
        Support::KeyedArchiver::writeArchivedData(plist, sink);
        EXPECT_EQ(sink.received, expected);
        EXPECT_EQ(Support::KeyedUnarchiver::unarchivedData(sink.received), plist.data());
    }
}

TEST(BinaryPropertyListWriter, DeferredDataOfAnotherSizeIsAnError) {
    CodingValue::Array list{CodingValue(Support::Data())};
    const CodingValue tree(std::move(list));
    const Support::Data four(4, 7);
    for (uint64_t promised : {3u, 5u}) {
        const BinaryPropertyListWriter writer(
            tree, BinaryPropertyListWriter::DeferredData{&tree.array()[0], promised,
                                                         [&](Support::ByteSink& sink) { sink.write(four); }});
        PieceSink sink;
        EXPECT_THROW(writer.write(sink), std::logic_error) << promised;
    }
    const BinaryPropertyListWriter exact(
        tree, BinaryPropertyListWriter::DeferredData{&tree.array()[0], 4,
                                                     [&](Support::ByteSink& sink) { sink.write(four); }});
    const auto bytes = exact.data();
    EXPECT_EQ(bytes.size(), exact.size());
    EXPECT_EQ(Support::PropertyListSerialization::valueFromBinary(bytes), CodingValue(CodingValue::Array{four}));
}

// Empty data and empty texts hold no bytes to copy; they are written as
// empty objects and read back.
TEST(BinaryPropertyListWriter, WritesEmptyDataAndTexts) {
    const CodingValue tree(CodingValue::Array{CodingValue(Support::Data()), CodingValue(""), CodingValue(std::string())});
    const auto bytes = BinaryPropertyListWriter(tree).data();
    EXPECT_EQ(Support::PropertyListSerialization::valueFromBinary(bytes), tree);
}
