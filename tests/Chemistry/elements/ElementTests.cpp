/*
 * Checks the element table that Element keeps for the whole process: look-ups by symbol and by
 * atomic number, how one dictionary entry becomes an Element, and how property-list files are
 * loaded. Expected figures come from the reference data, from literals, or from small tables
 * written to temporary files. Loading replaces the shared table, so tests that load their own hold
 * a RestoreShippedTable guard to put the shipped one back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "../ChemistryFixtures.hpp"
#include "Chemistry/elements/Atom.hpp"
#include "Chemistry/catalogs/ChemistryError.hpp"
#include "Chemistry/elements/Element.hpp"
#include "TestLog/LogCapture.hpp"
#include "../TemporaryPath.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

using namespace Chemistry;
using Support::CodingValue;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed when the statement ends, before the
// caller loads the file. Binary mode keeps the serialised bytes unaltered.
void writeTable(const fs::path& path, const CodingValue& root) {
    const auto bytes = Support::PropertyListSerialization::xmlData(root);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

CodingValue::Dictionary entry(std::initializer_list<std::pair<const char*, CodingValue>> items) {
    CodingValue::Dictionary d;
    for (const auto& [key, value] : items) d.insertOrAssign(key, value);
    return d;
}

// Puts the shipped table back after a test that loads its own.
struct RestoreShippedTable {
    // Runs even when an ASSERT returns early. A destructor may not throw, so a failure to load the
    // shipped table here would end the test program.
    ~RestoreShippedTable() { Element::loadAtomicData(); }
};

} // namespace

TEST(Element, ShippedTableMatchesNISTCompositions) {
    // Row layout: symbol, mass number, isotopic mass, abundance.
    for (const auto& row : chemistryReference()["isotopes"]) {
        const std::string symbol = row[0];
        const int64_t massNumber = row[1];
        SCOPED_TRACE(symbol + std::to_string(massNumber));
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(Element::isotopicMassForMassNumber(symbol, massNumber));
        EXPECT_DOUBLE_EQ(*Element::isotopicMassForMassNumber(symbol, massNumber), double(row[2]));
        EXPECT_DOUBLE_EQ(*Element::abundanceForMassNumber(symbol, massNumber), double(row[3]));
    }
    EXPECT_EQ(Element::elements()->size(), 118u);
    EXPECT_EQ(Element::atomicNumberOf("Fe"), 26);
    EXPECT_EQ(Element::symbols(79), std::vector<std::string>{"Au"});
    EXPECT_FALSE(Element::element(std::optional<std::string_view>("fe")));  // case-sensitive
    EXPECT_FALSE(Element::element(std::optional<std::string_view>()));
    // The second argument counts neutrons: 6 + 99 = 105.
    EXPECT_EQ(Element::massNumber("C", 99), 105);            // by symbol: whether listed or not
    EXPECT_FALSE(Element::massNumber(int64_t(6), 99));         // by number: only a listed isotope
    EXPECT_EQ(Element::massNumber(int64_t(6), 7), 13);
    const auto iron = Element::element(std::optional<std::string_view>("Fe"));
    EXPECT_EQ(iron->crystalStructure, CrystalStructure::bcc);
    EXPECT_EQ(iron->elementCategory, ElementCategory::transitionMetal);
    EXPECT_DOUBLE_EQ(iron->density->value, 7874);
    // Natural fluorine has a single isotope, so its largest abundance is the whole.
    EXPECT_DOUBLE_EQ(Element::maximumAbundance("F").value(), 1.0);
}

TEST(Element, EntriesTakeTheirDefaultsAndConvertUnits) {
    // With no keys at all, texts become "?", numbers 0 and enumerations unknown, while optional
    // fields stay empty.
    const Element empty = Element::fromDictionary({});
    EXPECT_EQ(empty.name, "?");
    EXPECT_EQ(empty.symbol, "?");
    EXPECT_EQ(empty.casNumber, "?");
    EXPECT_EQ(empty.discoveryYear, "?");
    EXPECT_EQ(empty.atomicNumber, 0);
    EXPECT_EQ(empty.elementCategory, ElementCategory::unknown);
    EXPECT_EQ(empty.stateOfMatter, StateOfMatter::unknown);
    EXPECT_TRUE(empty.isotopes.empty());
    EXPECT_EQ(empty.ionisationEnergy.value, 0);
    EXPECT_FALSE(empty.density || empty.meltingPoint || empty.crystalStructure || empty.oxidationStates);
    EXPECT_EQ(empty.maximumAbundance(), 0.0);

    // Must exist before fromDictionary runs, since the messages are logged during that call.
    TestLog::LogCapture log("Chemistry", spdlog::level::err);
    // The first isotope has a fractional neutron number and the second gives its number as text
    // and lacks a mass. Neither may make the entry fail or shorten the list.
    const auto isotopes = CodingValue(CodingValue::Array{
        CodingValue(entry({{"neutronNumber", 6.5}, {"isotopicMass", 12}, {"abundance", 0.2}})),
        CodingValue(entry({{"neutronNumber", "7"}, {"abundance", 0.8}})),
    });
    // Mixes good values with texts that match no case. Bad ones leave just their own field unknown
    // or empty; the rest is still read.
    const Element e = Element::fromDictionary(entry({
        {"name", "Carbon"}, {"symbol", "C"}, {"atomicNumber", 6}, {"ionisationEnergy", 1312.0},
        {"category", "Noble Gas"}, {"magneticOrdering", "weird"}, {"crystalStructure", "fcdc"},
        {"isotopes", isotopes}, {"brinellHardness", CodingValue(CodingValue::Array{1.0, 2.0})},
        {"oxidationStates", CodingValue(CodingValue::Array{4, -4})},
    }));
    // The entry is in kilojoules per mole and the field in joules per mole: 1312.0 x 1000 =
    // 1,312,000.
    EXPECT_EQ(e.ionisationEnergy.value, 1'312'000);
    EXPECT_EQ(e.ionisationEnergy.unit, CustomUnits::UnitMolarEnergy::joulesPerMole());
    EXPECT_EQ(e.elementCategory, ElementCategory::unknown);
    EXPECT_FALSE(e.magneticOrdering);
    EXPECT_FALSE(e.crystalStructure);
    ASSERT_EQ(e.isotopes.size(), 2u);
    EXPECT_EQ(e.isotopes[0].neutronNumber, 0);  // 6.5 is no integer
    EXPECT_EQ(e.isotopes[0].isotopicMass, 12.0);
    // Isotope entries carry no atomic number; it comes from the enclosing element.
    EXPECT_EQ(e.isotopes[0].atomicNumber, 6);
    // The text "7" is not converted to a number, so the default 0 stands.
    EXPECT_EQ(e.isotopes[1].neutronNumber, 0);
    EXPECT_EQ(e.maximumAbundance(), 0.8);
    EXPECT_EQ(e.brinellHardness->size(), 2u);
    EXPECT_EQ(e.oxidationStates, (std::vector<int64_t>{4, -4}));
    // The whole log is compared: the unmatched category leaves no message, and magnetic ordering
    // is reported before crystal structure.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Undefined magnetic order: weird",
                                                     "Carbon: Undefined crystal structure"}));
    EXPECT_EQ((Isotope{6, 6, 12.0, 0.5}).description(), "a: 6 n: 6 mass: 12.0 abundance: 0.5");
    EXPECT_EQ((Isotope{1, 0, 1.0, 1e-05}).description(), "a: 1 n: 0 mass: 1.0 abundance: 1e-05");
}

TEST(Element, BadTablesAreErrorsThatKeepTheLoadedTable) {
    RestoreShippedTable restore;
    // Kept as the yardstick for the end: three failed loads in a row must leave this weight
    // unchanged.
    const auto before = Element::atomicWeightOf("Fe");
    ASSERT_TRUE(before);
    EXPECT_THROW(Element::loadAtomicData("/nonexistent/Elements.plist"), ChemistryError);
    const TemporaryPath notAList("not-a-list", ".plist");
    writeTable(notAList.path, CodingValue(CodingValue::Dictionary{}));
    EXPECT_THROW(Element::loadAtomicData(notAList.path), ChemistryError);
    const TemporaryPath garbage("chemistry-garbage", ".plist");
    // Begins with the signature of a binary property list but holds no valid content, so the
    // failure arises in parsing, not in opening the file.
    std::ofstream(garbage.path) << "bplist00 garbage";
    EXPECT_THROW(Element::loadAtomicData(garbage.path), ChemistryError);
    EXPECT_EQ(Element::atomicWeightOf("Fe"), before);
}

TEST(Element, IdentityIsTheAtomicNumberAcrossLoads) {
    RestoreShippedTable restore;
    // Made before the load below, so this atom comes from the shipped table and the second one
    // from the replacement.
    const auto first = Atom::fromDisplayToken("Fe");
    // Two entries with one symbol: the first wins; the atomic-number look-ups use the first too.
    const TemporaryPath table("two-irons", ".plist");
    writeTable(table.path, CodingValue(CodingValue::Array{
        CodingValue(entry({{"symbol", "Fe"}, {"atomicNumber", 26}, {"atomicWeight", 55.845}})),
        CodingValue(entry({{"symbol", "Fe"}, {"atomicNumber", 26}, {"atomicWeight", 1.0}})),
    }));
    Element::loadAtomicData(table.path);
    EXPECT_EQ(Element::atomicWeightOf("Fe"), 55.845);
    // Duplicates are not collapsed: both entries are listed, although the weight look-up above
    // answers 55.845 and not 1.0.
    EXPECT_EQ(Element::symbols(26).size(), 2u);
    const auto second = Atom::fromDisplayToken("Fe");
    EXPECT_EQ(*first, *second);
    EXPECT_TRUE(first->isSameSpecies(*second));
}

TEST(Element, ConcurrentFirstUseSeesOneCompleteTable) {
    std::vector<std::jthread> threads;
    std::atomic<int> misses{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 200; ++k)
                if (!Element::atomicNumberOf("Sn") || Element::elements()->size() != 118) ++misses;
        });
    // Destroying a jthread joins it, so the 8 x 200 checks are finished before the counter is
    // read.
    threads.clear();
    EXPECT_EQ(misses.load(), 0);
}
