/*
 * Checks how a kernel set is stored, read back, compared and described, without loading a kernel,
 * so most of the paths used need not exist. Sets are encoded either to property-list bytes or,
 * through tree() and read(), to an in-memory value. Tests of damaged or foreign records take such
 * a value, drop or replace one key with without(), and read the result. The last test passes the
 * bytes to Python, so the stored form is also judged by a reader that shares no code with the
 * encoder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Support/core/coding/DecodingError.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "spice/setup/SpiceSetup.hpp"

using Spice::SpiceObject;
using Spice::SpiceSetup;
using Path = SpiceSetup::Path;

namespace {

// Each field serves some test: the space and the # in the second SPK need escaping in a URL, the
// missing leap seconds kernel shows how an empty optional is stored, and the meta kernel is named
// but not in use.
SpiceSetup individual() {
    return SpiceSetup(std::nullopt, SpiceObject::tavoHost, Path("/k/clock.tsc"), std::nullopt,
                      {Path("/k/a.bsp"), Path("/k/b bsp#1.bsp")}, {Path("/k/c.bc")}, {}, {Path("/k/f.tf")},
                      {Path("/k/p.tpc")}, Path("/k/meta.tm"), false, std::nullopt, false);
}

// Uses the encoder's own coding options, so the value has the same shape as a written property
// list without going through bytes.
Support::CodingValue tree(const SpiceSetup& setup) {
    return Support::encodeToValue(setup, Support::PropertyListEncoder().codingOptions());
}

SpiceSetup read(const Support::CodingValue& value) {
    return Support::decodeFromValue<SpiceSetup>(value, Support::PropertyListDecoder().codingOptions());
}

// Copies the dictionary without `key`. A replacement is appended at the end and not in the old
// place, which is enough for reading by key but not for a test of key order. Without a replacement
// the key is absent, which is a different case from one holding "$null".
Support::CodingValue without(const Support::CodingValue& value, std::string_view key,
                             std::optional<Support::CodingValue> replacement = std::nullopt) {
    Support::CodingValue::Dictionary result;
    for (const auto& [name, member] : value.dictionary())
        if (name != key) result.append(name, member);
    if (replacement) result.append(std::string(key), *replacement);
    return Support::CodingValue(std::move(result));
}

} // namespace

TEST(SpiceSetup, StoresTwelveKeysInOrderAndReadsBackEqual) {
    const auto setup = individual();
    const auto bytes = Support::PropertyListEncoder().encode(setup);
    // Parsed as a plain property list, so the keys and values are seen as stored and not as
    // SpiceSetup would interpret them.
    const auto stored = Support::PropertyListSerialization::value(bytes);
    std::vector<std::string> keys;
    for (const auto& [key, value] : stored.dictionary())
        keys.push_back(key);
    const std::vector<std::string> expected{"sclkKernel",
                                            "leapSecondKernel",
                                            "spkKernels",
                                            "ckKernels",
                                            "instrumentKernels",
                                            "frameKernels",
                                            "pckKernels",
                                            "metaKernel",
                                            "useMetaKernel",
                                            "articulationKernel",
                                            "useArticulationKernel",
                                            "spacecraft"};
    EXPECT_EQ(keys, expected);
    // Each coding key's integer value is its place in that order.
    for (int64_t i = 0; i < 12; ++i) {
        const auto key = SpiceSetup::codingKey(i);
        ASSERT_TRUE(key) << i;
        EXPECT_EQ(SpiceSetup::name(*key), expected[size_t(i)]);
        EXPECT_EQ(SpiceSetup::intValue(*key), i);
    }
    // The valid indexes are 0 to 11, so the first value past each end must give no key.
    EXPECT_FALSE(SpiceSetup::codingKey(12));
    EXPECT_FALSE(SpiceSetup::codingKey(-1));
    // An empty optional keeps its key and is stored as the string "$null", whereas an empty list
    // is stored as an empty array.
    EXPECT_EQ(stored.dictionary().find("leapSecondKernel")->string(), "$null");
    EXPECT_EQ(stored.dictionary().find("spacecraft")->integer(), -1103);
    EXPECT_TRUE(stored.dictionary().find("instrumentKernels")->array().empty());
    const auto back = Support::PropertyListDecoder().decode<SpiceSetup>(bytes);
    EXPECT_EQ(back, setup);
    // The id is not among the twelve keys, so the set read back has another one. Equality must
    // therefore ignore it, as the line before shows. Whether a set is loaded is not stored either.
    EXPECT_NE(back.id, setup.id);
    EXPECT_FALSE(back.isLoaded());
    EXPECT_EQ(back.spKernels[1], Path("/k/b bsp#1.bsp"));
    EXPECT_EQ(back.metaKernel, Path("/k/meta.tm"));
    EXPECT_FALSE(back.leapSecondKernel);
}

TEST(SpiceSetup, EveryPathItWritesReadsBack) {
    // An empty path too: a record that could be written but not read would
    // make the whole project file unreadable.
    for (const char* text : {"", "/k/ü ñ.bsp", "/k/100%.bsp", "/k/a?b#c.bsp", "relative/x.bsp"}) {
        // The same text goes through both places a path can be stored in, a single optional and a
        // list.
        auto setup = SpiceSetup::withMetaKernel(SpiceObject::qorHost, Path(text));
        setup.spKernels = {Path(text)};
        const auto back = read(tree(setup));
        EXPECT_EQ(back.metaKernel, Path(text)) << text;
        EXPECT_EQ(back.spKernels, std::vector<Path>{Path(text)}) << text;
    }
}

// URLs other writers store relative to a base URL name files in the base's folder.
TEST(SpiceSetup, ReadsURLsRelativeToABase) {
    // Builds the stored form of a URL: a dictionary with "relative" and, when a base is given, a
    // nested dictionary of the same form under "base".
    const auto url = [](const char* relative, std::optional<const char*> base) {
        Support::CodingValue::Dictionary d;
        d.append("relative", Support::CodingValue(relative));
        if (base) {
            Support::CodingValue::Dictionary b;
            b.append("relative", Support::CodingValue(*base));
            d.append("base", Support::CodingValue(std::move(b)));
        }
        return Support::CodingValue(std::move(d));
    };
    struct URLCase {
        Support::CodingValue stored;
        std::optional<Path> path; // none: the record cannot be read
    };
    const URLCase cases[] = {
        {url("m.tm", "file:///k/"), Path("/k/m.tm")},
        {url("sub/a%20b.tm", "file:///k/old.tm"), Path("/k/sub/a b.tm")},
        {url("../m.tm", "file:///k/sub/"), Path("/k/m.tm")},
        {url("file:///j/m.tm", "file:///k/"), Path("/j/m.tm")},
        {url("m.tm", std::nullopt), std::nullopt},
        {url("http://host/m.tm", "file:///k/"), std::nullopt},
    };
    const auto stored = tree(SpiceSetup::withMetaKernel(SpiceObject::qorHost, Path("/x.tm")));
    for (const auto& c : cases) {
        const auto record = without(stored, "metaKernel", c.stored);
        if (c.path)
            EXPECT_EQ(read(record).metaKernel, c.path) << *c.path;
        else
            EXPECT_THROW(read(record), Support::DecodingError);
    }
}

TEST(SpiceSetup, ReadsMissingFlagsAndSpacecraftAsDefaultsButNeedsEveryList) {
    const auto stored = tree(individual());
    EXPECT_EQ(read(without(stored, "spacecraft")).spacecraft.value(), SpiceSetup::defaultSpacecraft);
    EXPECT_EQ(read(without(stored, "spacecraft", Support::CodingValue("$null"))).spacecraft.value(),
              SpiceSetup::defaultSpacecraft);
    // The flags are tested on sets that have them switched on. In individual() both are already
    // false, so dropping a key there would prove nothing.
    const auto meta = SpiceSetup::withMetaKernel(SpiceObject::rumaHost, Path("/m.tm"));
    EXPECT_FALSE(read(without(tree(meta), "useMetaKernel")).useMetaKernel);
    const auto both = SpiceSetup::withArticulationAndMetaKernel(SpiceObject::qorHost, Path("/a.bc"), Path("/m.tm"));
    EXPECT_FALSE(read(without(tree(both), "useArticulationKernel")).useArticulationKernel);
    // Lists have no default: an absent key and "$null" are both errors, even though an empty list
    // is valid.
    for (const char* key : {"spkKernels", "ckKernels", "instrumentKernels", "frameKernels", "pckKernels"}) {
        EXPECT_THROW(read(without(stored, key)), Support::DecodingError) << key;
        EXPECT_THROW(read(without(stored, key, Support::CodingValue("$null"))), Support::DecodingError) << key;
    }
    // Defaults stand in for absent values only. A spacecraft number that is not accepted, or a
    // path of the wrong type, makes the record unreadable.
    EXPECT_THROW(read(without(stored, "spacecraft", Support::CodingValue(int64_t(123456789)))), Support::DecodingError);
    EXPECT_THROW(read(without(stored, "metaKernel", Support::CodingValue(int64_t(3)))), Support::DecodingError);
}

TEST(SpiceSetup, ComparesTheKernelsInUseAndFilesByName) {
    auto a = individual();
    auto b = individual();
    std::swap(b.spKernels[0], b.spKernels[1]);
    EXPECT_EQ(a, b) << "order within a list does not matter";
    b.metaKernel = Path("/other.tm");
    EXPECT_EQ(a, b) << "an unused meta kernel does not count";
    // Only now does the choice of kernels differ: `a` uses its individual kernels and `b` its meta
    // kernel, so the two are unequal whatever their lists hold.
    b.useMetaKernel = true;
    EXPECT_NE(a, b);

    auto sameNames = individual();
    sameNames.spKernels = {Path("/x/k.bsp"), Path("/y/k.bsp")};
    auto swapped = sameNames;
    // The exception to the order rule above: both files are called k.bsp, so their names cannot
    // pair them up, and the same two paths in another order compare as different.
    swapped.spKernels = {Path("/y/k.bsp"), Path("/x/k.bsp")};
    EXPECT_NE(sameNames, swapped) << "files of one name in other folders, in other orders";

    auto unusedArticulation = individual();
    unusedArticulation.articulationKernel = Path("/a.bc");
    EXPECT_EQ(unusedArticulation, individual());
    auto otherBody = individual();
    // The spacecraft counts although the kernels are the same.
    otherBody.spacecraft = SpiceObject::rumaHost;
    EXPECT_NE(otherBody, individual());
    auto shorter = individual();
    shorter.cKernels.clear();
    EXPECT_NE(shorter, individual());
}

TEST(SpiceSetup, DescribesWhichKernelsItUses) {
    EXPECT_EQ(SpiceSetup::withMetaKernel(SpiceObject::qorHost, std::nullopt).description(), "uses metakernel nil");
    EXPECT_EQ(SpiceSetup::withMetaKernel(SpiceObject::qorHost, Path("/k/m.tm")).description(),
              "uses metakernel /k/m.tm");
    auto setup = individual();
    setup.spKernels.push_back(Path("/k/c.bsp"));
    setup.cKernels.push_back(Path("/k/d.bc"));
    // With the two additions the set has 1 PCK, 2 + 1 = 3 SPKs and 1 + 1 = 2 CKs. The last number
    // is the CK count, printed without a label.
    EXPECT_EQ(setup.description(), "uses individual kernel definitions: 1 PCK, 3 SPK, 2");
    EXPECT_EQ(setup.debugDescription(), "spacecraft: Tavo Host\nuses individual kernel definitions: 1 PCK, 3 SPK, 2");
    const auto articulation = SpiceSetup::withArticulationKernel(SpiceObject::qorHost, Path("/a.bc"));
    EXPECT_FALSE(articulation.useMetaKernel);
    EXPECT_TRUE(articulation.useArticulationKernel);
}

// The stored form as another property-list reader sees it.
TEST(SpiceSetup, StoredFormReadsInPythonsPlistlib) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    auto setup = individual();
    setup.spacecraft = SpiceSetup::defaultSpacecraft;
    const auto bytes = Support::PropertyListEncoder().encode(setup);
    // The process number keeps test processes that run at the same time from overwriting each
    // other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("corvale-spicesetup-" + std::to_string(::getpid()) + ".plist");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string command = "/usr/bin/python3 -c \"import json,plistlib,sys; "
                                "print(json.dumps(plistlib.load(open(sys.argv[1],'rb'))))\" " + path.string();
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        ::pclose(pipe);
    }
    std::filesystem::remove(path);
    // Python's dictionaries keep insertion order, so this comparison covers the order of the keys
    // as well as their values. In the second SPK the space has become %20 and the # has become
    // %23. If Python fails, the output is empty and the test fails here.
    EXPECT_EQ(output, R"({"sclkKernel": {"relative": "file:///k/clock.tsc"}, "leapSecondKernel": "$null", )"
                      R"("spkKernels": [{"relative": "file:///k/a.bsp"}, {"relative": "file:///k/b%20bsp%231.bsp"}], )"
                      R"("ckKernels": [{"relative": "file:///k/c.bc"}], "instrumentKernels": [], )"
                      R"("frameKernels": [{"relative": "file:///k/f.tf"}], "pckKernels": [{"relative": "file:///k/p.tpc"}], )"
                      R"("metaKernel": {"relative": "file:///k/meta.tm"}, "useMetaKernel": false, )"
                      R"("articulationKernel": "$null", "useArticulationKernel": false, "spacecraft": -1103})"
                      "\n");
}
