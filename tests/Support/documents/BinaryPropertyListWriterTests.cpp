#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Support/core/coding/EncodingError.hpp"
#include "Support/documents/BinaryPropertyListWriter.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListSerialization.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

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

namespace {

// The tree with the values under `arrays` made element by element and those
// under `values` made whole: the outline holds an empty array or null there.
struct MadeTree {
    CodingValue outline;
    std::vector<BinaryPropertyListWriter::MadePart> parts;
};

MadeTree madeFrom(const CodingValue& whole, const std::vector<std::string>& arrays,
                  const std::vector<std::string>& values) {
    MadeTree made{whole, {}};
    for (const auto& key : arrays) {
        CodingValue* slot = made.outline.dictionary().find(key);
        *slot = CodingValue(CodingValue::Array{});
        const CodingValue* source = whole.find(key);
        made.parts.push_back({slot, source->array().size(), [source](size_t i) { return source->array()[i]; }});
    }
    for (const auto& key : values) {
        CodingValue* slot = made.outline.dictionary().find(key);
        *slot = CodingValue();
        const CodingValue* source = whole.find(key);
        made.parts.push_back({slot, std::nullopt, [source](size_t) { return *source; }});
    }
    return made;
}

} // namespace

// Parts made while the list is written give the bytes of the whole tree:
// strings and numbers shared across parts and with the outline, a part of no
// elements, and references of one, two and four bytes.
TEST(BinaryPropertyListWriter, MadePartsGiveTheBytesOfTheWholeTree) {
    struct Case {
        const char* name;
        CodingValue whole;
        std::vector<std::string> arrays, values;
    };
    CodingValue small = smallTree();
    small.dictionary().append("none", CodingValue::Array{});
    small.dictionary().append("after", CodingValue::Array{CodingValue("name"), CodingValue(1.5), CodingValue(1)});
    const Case cases[] = {
        {"small", small, {"a long key of more than fifteen", "none"}, {"name"}},
        {"small, values only", small, {}, {"after", "flag"}},
        {"wide", wideTree(300), {"strings"}, {"blob", "numbers"}},
        {"wider", wideTree(70'000), {"numbers", "strings"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expected = BinaryPropertyListWriter(c.whole).data();
        const auto made = madeFrom(c.whole, c.arrays, c.values);
        const BinaryPropertyListWriter writer(made.outline, made.parts);
        EXPECT_EQ(writer.size(), expected.size());
        PieceSink sink;
        writer.write(sink);
        ASSERT_EQ(sink.received.size(), expected.size());
        EXPECT_TRUE(sink.received == expected);
        // A document's list inside its archive, as a project is saved.
        EXPECT_TRUE(Support::KeyedArchiver::archivedData(writer) ==
                    Support::KeyedArchiver::archivedData(BinaryPropertyListWriter(c.whole)));
    }
}

// A part that gives other values the second time (an edit during a save)
// fails the write instead of writing a list whose references are wrong.
TEST(BinaryPropertyListWriter, MadePartThatChangesFailsTheWrite) {
    struct Change {
        const char* name;
        CodingValue planned, written;
    };
    const Change changes[] = {
        {"other text", CodingValue("alpha"), CodingValue("omega")},
        {"other number", CodingValue(1.5), CodingValue(2.5)},
        {"more elements", CodingValue(CodingValue::Array{CodingValue(1)}),
         CodingValue(CodingValue::Array{CodingValue(1), CodingValue(true)})},
        {"longer data", CodingValue(Support::Data(4, 1)), CodingValue(Support::Data(5, 1))},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        CodingValue outline(CodingValue::Array{CodingValue("alpha"), CodingValue(), CodingValue(1.5)});
        int makings = 0;
        const BinaryPropertyListWriter writer(
            outline, {{&outline.array()[1], std::nullopt, [&](size_t) {
                           return ++makings == 1 ? change.planned : change.written;
                       }}});
        PieceSink sink;
        EXPECT_THROW(writer.write(sink), std::logic_error);
        EXPECT_EQ(makings, 2);
    }
}

namespace {

// `count` records as a document's packets are: the same keys in each, numbers
// some of which repeat, a text and a blob of their own, and a non-ASCII text.
CodingValue recordsTree(int count) {
    CodingValue::Array records;
    for (int i = 0; i < count; ++i) {
        CodingValue::Dictionary record;
        record.append("packetCount", i);
        record.append("uuid", "E621E1F8-C36C-495A-93FC-" + std::to_string(100000000000 + i));
        record.append("apid", 1410 + i % 3);
        record.append("packetGenerationTimeSubSeconds", i % 7 == 0 ? CodingValue() : CodingValue(i % 65536));
        record.append("packetGenerationTime", 1.0e6 + i / 4.0);
        record.append("isComplete", i % 2 == 0);
        record.append("name", i % 5 == 0 ? "\xCE\xB1-\xCE\xB2" : "plain");
        record.append("data", Support::Data(size_t(i % 40), uint8_t(i)));
        records.emplace_back(std::move(record));
    }
    CodingValue::Dictionary dictionary;
    dictionary.append("instrument", 1);
    dictionary.append("records", std::move(records));
    dictionary.append("after", "plain");
    return CodingValue(std::move(dictionary));
}

std::vector<uint8_t> streamed(const MadeTree& made) {
    PieceSink sink;
    const uint64_t size = BinaryPropertyListWriter::writeStreamed(made.outline, made.parts, sink);
    EXPECT_EQ(size, sink.received.size());
    return sink.received;
}

// Reads the objects a list's offset table names past what its objects take:
// the count and reference size of its trailer.
std::pair<uint64_t, int> trailerOf(const std::vector<uint8_t>& list) {
    uint64_t count = 0;
    for (size_t i = list.size() - 24; i < list.size() - 16; ++i)
        count = count << 8 | list[i];
    return {count, list[list.size() - 25]};
}

} // namespace

// A list streamed in one pass holds the values of the whole tree as the
// planned list does, read back by our reader: made arrays long enough for
// stretches of thousands of values, whole made values, parts of no values,
// shared and unshared strings and numbers. It is the same list every time.
TEST(BinaryPropertyListWriter, StreamedListHoldsTheValuesOfTheWholeTree) {
    struct Case {
        const char* name;
        CodingValue whole;
        std::vector<std::string> arrays, values;
    };
    CodingValue small = smallTree();
    small.dictionary().append("none", CodingValue::Array{});
    const Case cases[] = {
        {"small", small, {"a long key of more than fifteen", "none"}, {"name"}},
        {"small, no parts", small, {}, {}},
        {"wide", wideTree(300), {"strings"}, {"blob", "numbers"}},
        {"wider", wideTree(70'000), {"numbers", "strings"}, {}},
        {"records", recordsTree(40'000), {"records"}, {"after"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = madeFrom(c.whole, c.arrays, c.values);
        const auto list = streamed(made);
        EXPECT_TRUE(Support::PropertyListSerialization::value(list) ==
                    Support::PropertyListSerialization::value(BinaryPropertyListWriter(c.whole).data()));
        EXPECT_TRUE(streamed(made) == list);
        EXPECT_EQ(trailerOf(list).second, 4);
    }
}

// Equal values of many made values are shared, so that a long list of records
// takes about as many objects as the planned list: each record's keys and
// repeated numbers are not written again for every record.
TEST(BinaryPropertyListWriter, StreamedListSharesTheKeysOfItsRecords) {
    const CodingValue whole = recordsTree(40'000);
    const auto planned = BinaryPropertyListWriter(whole).data();
    const auto list = streamed(madeFrom(whole, {"records"}, {}));
    // Per record: the record, its uuid, data, count, time and some numbers of its own.
    EXPECT_LT(trailerOf(list).first, 6 * 40'000u + 20'000u);
    EXPECT_LT(double(list.size()), 1.25 * double(planned.size()));
}

// Python's plistlib reads a streamed list, and the archive around one with its
// data first, as the same values as the planned list and archive.
TEST(BinaryPropertyListWriter, PythonReadsStreamedListsAsThePlannedOnes) {
    if (!std::ifstream("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    const CodingValue whole = recordsTree(5'000);
    const auto made = madeFrom(whole, {"records"}, {"after"});
    const TelemetryWriter::TemporaryDirectory directory;
    const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(directory / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return (directory / name).string();
    };
    const auto streamedList = write("streamed.plist", streamed(made));
    const auto plannedList = write("planned.plist", BinaryPropertyListWriter(whole).data());
    const auto streamedArchive =
        write("streamed.archive", Support::KeyedArchiver::archivedStream([&](Support::ByteSink& sink) {
                  BinaryPropertyListWriter::writeStreamed(made.outline, made.parts, sink);
              }));
    const auto plannedArchive =
        write("planned.archive", Support::KeyedArchiver::archivedData(BinaryPropertyListWriter(whole)));
    const std::string script = "import plistlib,sys\n"
                               "def rd(p):\n"
                               "  v=plistlib.load(open(p,'rb'))\n"
                               "  if '$archiver' in v:\n"
                               "    v=plistlib.loads(v['$objects'][v['$top']['root'].data], fmt=plistlib.FMT_BINARY)\n"
                               "  return v\n"
                               "a,b,c,d=(rd(p) for p in sys.argv[1:5])\n"
                               "assert a==b and c==b and d==b\n"
                               "assert len(a['records'])==5000 and a['records'][5]['name']=='\\u03b1-\\u03b2'\n";
    std::ofstream(directory / "check.py") << script;
    const std::string command = "/usr/bin/python3 " + (directory / "check.py").string() + " " + streamedList + " " +
                                plannedList + " " + streamedArchive + " " + plannedArchive;
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// The archive around a streamed list reads back through the unarchiver; a sink
// that cannot go back refuses it instead of writing a wrong size.
TEST(BinaryPropertyListWriter, ArchivesAStreamedListWithItsSizeFilledIn) {
    const CodingValue whole = wideTree(70'000);
    const auto made = madeFrom(whole, {"numbers", "strings"}, {"blob"});
    const auto archive = Support::KeyedArchiver::archivedStream(
        [&](Support::ByteSink& sink) { BinaryPropertyListWriter::writeStreamed(made.outline, made.parts, sink); });
    const auto list = Support::KeyedUnarchiver::unarchivedData(archive);
    EXPECT_TRUE(std::vector<uint8_t>(list.begin(), list.end()) == streamed(made));
    PieceSink forwardOnly;
    EXPECT_THROW(
        Support::KeyedArchiver::writeArchivedStream(
            [&](Support::ByteSink& sink) { BinaryPropertyListWriter::writeStreamed(made.outline, made.parts, sink); },
            forwardOnly),
        std::logic_error);
}

// What a property list cannot hold, and a maker's own failure, fail the
// streamed write, wherever in the made values they are.
TEST(BinaryPropertyListWriter, StreamedListRefusesWhatAPropertyListCannotHold) {
    CodingValue deep("bottom");
    for (int i = 0; i < 600; ++i)
        deep = CodingValue(CodingValue::Array{std::move(deep)});
    CodingValue::Dictionary badKey;
    badKey.append("\xFF", 1);
    struct Case {
        const char* name;
        CodingValue bad;
    };
    const Case cases[] = {
        {"text not UTF-8", CodingValue("\xC3\x28")},
        {"key not UTF-8", CodingValue(std::move(badKey))},
        {"nested too deep", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodingValue outline(CodingValue::Array{CodingValue("alpha"), CodingValue::Array{}});
        const std::vector<BinaryPropertyListWriter::MadePart> parts{
            {&outline.array()[1], 5000, [&](size_t i) { return i == 4321 ? c.bad : CodingValue(int64_t(i)); }}};
        PieceSink sink;
        EXPECT_THROW(BinaryPropertyListWriter::writeStreamed(outline, parts, sink), Support::EncodingError);
    }
    CodingValue outline(CodingValue::Array{CodingValue::Array{}});
    const std::vector<BinaryPropertyListWriter::MadePart> failing{{&outline.array()[0], 5000, [](size_t i) {
                                                                       if (i == 4000) throw std::runtime_error("gone");
                                                                       return CodingValue(int64_t(i));
                                                                   }}};
    PieceSink sink;
    EXPECT_THROW(BinaryPropertyListWriter::writeStreamed(outline, failing, sink), std::runtime_error);
}
