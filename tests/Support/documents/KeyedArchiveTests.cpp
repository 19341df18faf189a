/*
 * Checks keyed archives by writing them and reading them back, by exchanging files with Python,
 * and by feeding the reader damaged ones that must end in DecodingError. tableArchive builds one
 * object graph through KeyedArchiver, and both the read-back test and the Python test use it.
 * archiveOf bypasses the archiver and writes the top-level keys itself, so a test can put any
 * reference at any place in the object table. Entry 0 of that table is "$null", so the first real
 * object is UID 1, which is where the root normally points.
 */
#include <gtest/gtest.h>

#include "../CodingCrossCheck.hpp"
#include "../CodingTestRecords.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"

using namespace CodingTest;
using Support::CodingValue;
using Support::DecodingError;
using Support::KeyedArchiver;
using Support::KeyedUnarchiver;
using Support::PropertyListSerialization;

namespace {

// Forty bytes are more than the 14 whose count fits into a binary property list marker, so the
// length has to be written as a separate integer.
Support::Data archiveData() {
    Support::Data data;
    for (uint8_t i = 0; i < 40; ++i) data.push_back(i);
    return data;
}

std::vector<uint8_t> tableArchive() {
    KeyedArchiver archiver;
    auto root = archiver.makeObject("Corvale.Table", {"Corvale.Table", "NSObject"});
    root.encode("version", 2.5);
    root.encode("count", 3);
    root.encode("limited", true);
    root.encodeObject("name", "Cassini CDA");
    root.encodeObject("title", "Cassini CDA");
    // Reals and the integer 20 are mixed on purpose: the reader must return 20 through number()
    // just like its real neighbours.
    root.encodeObject("angles", CodingValue::Array{0.0, 10.5, 20});
    CodingValue::Dictionary info;
    info.append("a", 1);
    info.append("b", "x");
    root.encodeObject("info", info);
    root.encodeObject("created", Support::Date(1000));
    // A null is stored under its key, not dropped: value() must later find "missing" and see that
    // it is null.
    root.encodeObject("missing", CodingValue());
    // The class list is left out here, unlike for the root, so the one-argument form of makeObject
    // is covered too.
    auto child = archiver.makeObject("Corvale.Point");
    child.encode("x", 1.0);
    root.encodeObject("child", child);
    archiver.setRootObject(root);
    return archiver.encodedData();
}

// The caller passes the whole object table, "$null" included, because references are plain indexes
// into it. The default top is UID 1, the entry right after "$null"; passing another value lets a
// test break the root itself.
std::vector<uint8_t> archiveOf(const CodingValue::Array& objects, CodingValue top = CodingValue::UID{1}) {
    CodingValue::Dictionary topDictionary;
    topDictionary.append("root", std::move(top));
    CodingValue::Dictionary archive;
    archive.append("$version", 100000);
    archive.append("$archiver", "NSKeyedArchiver");
    archive.append("$top", topDictionary);
    archive.append("$objects", objects);
    return PropertyListSerialization::binaryData(archive);
}

} // namespace

TEST(KeyedArchive, DataRootLayout) {
    const auto bytes = KeyedArchiver::archivedData(archiveData());
    const CodingValue archive = PropertyListSerialization::value(bytes);
    EXPECT_EQ(*archive.find("$version"), CodingValue(100000));
    EXPECT_EQ(*archive.find("$archiver"), CodingValue("NSKeyedArchiver"));
    // Bare data takes just two entries, the null marker and the bytes themselves, with no class
    // description beside them.
    EXPECT_EQ(*archive.find("$objects"), CodingValue(CodingValue::Array{"$null", archiveData()}));
    EXPECT_EQ(*archive.find("$top")->find("root"), CodingValue(CodingValue::UID{1}));
    EXPECT_EQ(KeyedUnarchiver::unarchivedData(bytes), archiveData());
}

TEST(KeyedArchive, WrapsAPropertyListOfARecord) {
    const auto plist = Support::PropertyListEncoder().encode(makeSample());
    // The encoded record travels as opaque bytes, so the two layers must be undone in reverse
    // order: first the archive, then the property list.
    const auto archive = KeyedArchiver::archivedData(Support::Data(plist));
    const auto inner = KeyedUnarchiver::unarchivedData(archive);
    EXPECT_EQ(Support::PropertyListDecoder().decode<Sample>(inner), makeSample());
}

TEST(KeyedArchive, ReadsClassObjectsBack) {
    const KeyedUnarchiver archive(tableArchive());
    const auto root = archive.rootObject();
    EXPECT_EQ(root.className(), "Corvale.Table");
    EXPECT_EQ(root.classes(), (std::vector<std::string>{"Corvale.Table", "NSObject"}));
    EXPECT_EQ(root.decodeDouble("version"), 2.5);
    EXPECT_EQ(root.decodeInteger("count"), 3);
    EXPECT_TRUE(root.decodeBool("limited"));
    // An absent key is no error: a number reads as 0 and an object as null. containsValue is what
    // tells an absent number from a stored zero.
    EXPECT_EQ(root.decodeDouble("absent"), 0);
    EXPECT_FALSE(root.containsValue("absent"));
    EXPECT_EQ(root.decodeObject("name").string(), "Cassini CDA");
    EXPECT_TRUE(root.decodeObject("missing").isNull());
    EXPECT_TRUE(root.decodeObject("absent").isNull());
    std::vector<double> angles;
    for (const auto& angle : root.decodeObject("angles").arrayElements()) angles.push_back(angle.number());
    EXPECT_EQ(angles, (std::vector<double>{0, 10.5, 20}));
    const auto entries = root.decodeObject("info").dictionaryEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].first.string(), "b");
    EXPECT_EQ(entries[1].second.string(), "x");
    EXPECT_EQ(root.decodeObject("created").date(), Support::Date(1000));
    EXPECT_EQ(root.decodeObject("child").decodeDouble("x"), 1.0);

    // value() follows the references and gives one nested value, with the class name under
    // "$classname". The child's "x" is therefore reached with two find calls.
    const CodingValue value = root.value();
    EXPECT_EQ(*value.find("$classname"), CodingValue("Corvale.Table"));
    EXPECT_EQ(*value.find("angles"), CodingValue(CodingValue::Array{0.0, 10.5, 20}));
    EXPECT_EQ(*value.find("created"), CodingValue(Support::Date(1000)));
    EXPECT_TRUE(value.find("missing")->isNull());
    EXPECT_EQ(*value.find("child")->find("x"), CodingValue(1.0));

    // Unlike an absent key, a value of the wrong kind throws. "version" was stored with encode as
    // a plain number, so asking for it with decodeObject fails although the key exists. The last
    // check fails because the root is a class object and not data.
    EXPECT_THROW(root.decodeObject("name").number(), DecodingError);
    EXPECT_THROW(root.decodeDouble("name"), DecodingError);
    EXPECT_THROW(root.decodeObject("version"), DecodingError);
    EXPECT_THROW(KeyedUnarchiver::unarchivedData(tableArchive()), DecodingError);
}

TEST(KeyedArchive, PythonReadsWhatCorvaleWrites) {
    const auto dataPath = temporaryFile("data.archive");
    writeBytes(dataPath, KeyedArchiver::archivedData(archiveData()));
    // The script does the comparing; this side only sees its result, where 0 means success.
    EXPECT_EQ(runPython("read-archive-data " + dataPath.string()), 0);
    const auto objectPath = temporaryFile("object.archive");
    writeBytes(objectPath, tableArchive());
    EXPECT_EQ(runPython("read-archive-object " + objectPath.string()), 0);
}

TEST(KeyedArchive, CorvaleReadsWhatPythonWrites) {
    const auto dataPath = temporaryFile("python-data.archive");
    // ASSERT stops the test here, since without the script's file there would be nothing to read.
    ASSERT_EQ(runPython("write-archive-data " + dataPath.string()), 0);
    EXPECT_EQ(KeyedUnarchiver::unarchivedData(readBytes(dataPath)), archiveData());

    const auto objectPath = temporaryFile("python-object.archive");
    ASSERT_EQ(runPython("write-archive-object " + objectPath.string()), 0);
    const KeyedUnarchiver archive(readBytes(objectPath));
    const auto atom = archive.rootObject();
    EXPECT_EQ(atom.className(), "Legacy.Atom");
    EXPECT_EQ(atom.decodeDouble("scale"), 1.5);
    EXPECT_FALSE(atom.decodeBool("flag"));
    EXPECT_EQ(atom.decodeObject("name").string(), "Fe");
    const auto values = atom.decodeObject("values").arrayElements();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].integer(), 1);
    EXPECT_EQ(values[1].string(), "two");
    EXPECT_EQ(atom.value().find("values")->array().size(), 2u);
    EXPECT_EQ(*atom.value().find("name"), CodingValue("Fe"));
}

TEST(KeyedArchive, RefusesWhatIsNoSoundArchive) {
    CodingValue::Dictionary selfContaining;
    selfContaining.append("NS.objects", CodingValue::Array{CodingValue::UID{1}});
    // The first two fail before a root can be looked up: no bytes at all, and a sound property
    // list whose top value is an array instead of a dictionary with the archive's keys.
    const std::vector<std::vector<uint8_t>> notArchives{
        {},
        Support::PropertyListEncoder().encode(std::vector<int>{1, 2}),
        archiveOf({"$null", "text"}),                       // root is no data
        archiveOf({"$null", archiveData()}, CodingValue::UID{7}), // root out of range
        archiveOf({"$null", archiveData()}, "root"),              // root no UID
    };
    for (const auto& bytes : notArchives) EXPECT_THROW(KeyedUnarchiver::unarchivedData(bytes), DecodingError);

    // The constructor stands outside EXPECT_THROW, so opening this archive must succeed. The
    // cycle, entry 1 listing UID 1, matters only once value() follows the references.
    const KeyedUnarchiver cyclic(archiveOf({"$null", selfContaining}));
    EXPECT_THROW(cyclic.rootObject().value(), DecodingError);
    CodingValue::Dictionary dangling;
    dangling.append("NS.objects", CodingValue::Array{CodingValue::UID{9}});
    EXPECT_THROW(KeyedUnarchiver(archiveOf({"$null", dangling})).rootObject().arrayElements(), DecodingError);

    // Forty arrays each holding the next one twice: 2^40 values if copied blindly.
    CodingValue::Array shared{"$null"};
    // Entry i refers to i + 1 twice, and entry 40 to 41, the integer appended after the loop. No
    // reference is cyclic or dangling, so neither of the checks above can be what refuses it.
    for (uint64_t i = 1; i <= 40; ++i) {
        CodingValue::Dictionary pair;
        pair.append("NS.objects", CodingValue::Array{CodingValue::UID{i + 1}, CodingValue::UID{i + 1}});
        shared.emplace_back(pair);
    }
    shared.emplace_back(1);
    EXPECT_THROW(KeyedUnarchiver(archiveOf(shared)).rootObject().value(), DecodingError);
}

TEST(KeyedArchive, DataThatRefersToItselfIsCorrupt) {
    CodingValue::Dictionary dataClass;
    dataClass.append("$classname", "NSData");
    dataClass.append("$classes", CodingValue::Array{"NSData", "NSObject"});
    // The class reference is fixed at UID 2, so dataClass must stand at index 2 of each table
    // built with this helper.
    const auto dataObject = [](uint64_t bytes) {
        CodingValue::Dictionary object;
        object.append("NS.data", CodingValue::UID{bytes});
        object.append("$class", CodingValue::UID{2});
        return object;
    };
    // An object whose bytes are itself, and two whose bytes are each other.
    const std::vector<std::vector<uint8_t>> cycles{
        archiveOf({"$null", dataObject(1), dataClass}),
        archiveOf({"$null", dataObject(3), dataClass, dataObject(1)}),
    };
    // Both ways of reading are tried, as each has to notice the cycle instead of following it
    // without end.
    for (const auto& bytes : cycles) {
        EXPECT_THROW(KeyedUnarchiver::unarchivedData(bytes), DecodingError);
        EXPECT_THROW(KeyedUnarchiver(bytes).rootObject().value(), DecodingError);
    }
    // A chain that ends in bytes is read through.
    const auto chained = archiveOf({"$null", dataObject(3), dataClass, archiveData()});
    EXPECT_EQ(KeyedUnarchiver::unarchivedData(chained), archiveData());
}
