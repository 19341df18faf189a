/*
 * Checks the build number parser, the lookup of shipped resources and the choice of a network
 * address as machine identifier. The last runs against a made-up directory tree, so its result
 * doesn't depend on the hardware.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../TemporaryPath.hpp"
#include "Chemistry/catalogs/ChemistryInfo.hpp"

using Chemistry::ChemistryInfo;
namespace fs = std::filesystem;

TEST(ChemistryInfo, BuildNumberReadsOnlyWholeDecimalIntegers) {
    // One stray character voids the whole text: "12a" gives 0, not 12. The twenty nines exceed the
    // int64_t range and also give 0, not the largest value.
    const std::pair<const char*, int64_t> cases[] = {
        {"1234", 1234}, {"0042", 42}, {"-7", -7}, {"+5", 5}, {"1.2", 0}, {"12a", 0}, {"+", 0}, {"", 0},
        {"99999999999999999999", 0}, {" 1", 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ChemistryInfo::parseBuildNumber(text), expected) << text;
}

TEST(ChemistryInfo, ShippedResourcesAreFound) {
    EXPECT_EQ(ChemistryInfo::bundleVersion(), "1");
    EXPECT_EQ(ChemistryInfo::buildNumber(), 1);
    ASSERT_TRUE(ChemistryInfo::elementsURL().has_value());
    EXPECT_EQ(ChemistryInfo::elementsURL()->filename(), "Elements.plist");
}

TEST(ChemistryInfo, MachineIdentifierIsTheFirstNonLoopbackAddress) {
    const TemporaryPath temporary("chemistry-net");
    const fs::path& root = temporary.path;
    // Builds the layout Linux uses for network interfaces: a directory for each one, with its
    // address in a file.
    const auto interface = [&](const char* name, const char* address) {
        fs::create_directories(root / name);
        std::ofstream(root / name / "address") << address << "\n";
    };
    EXPECT_EQ(ChemistryInfo::machineIdentifier(root), ""); // no directory at all
    interface("lo", "00:00:00:00:00:00");
    EXPECT_EQ(ChemistryInfo::machineIdentifier(root), "");
    interface("wlan0", "a4:5e:60:0b:c1:2f");
    interface("eth0", "00:1B:44:11:3A:B7");
    interface("dummy", "00:00:00:00:00:00");
    interface("bogus", "not an address");
    const std::string id = ChemistryInfo::machineIdentifier(root);
    EXPECT_EQ(id, "00:1b:44:11:3a:b7"); // "eth0" sorts before "wlan0"; broken ones are skipped
    EXPECT_EQ(id.size(), 17u);
    // The real machine may have no usable interface, so an empty text is accepted. Otherwise six
    // pairs of digits and five colons make 17 characters.
    const std::string real = ChemistryInfo::id();
    EXPECT_TRUE(real.empty() || real.size() == 17u);
}
