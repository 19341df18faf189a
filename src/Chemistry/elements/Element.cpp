/*
 * Turns the elements property list into immutable Element records and answers lookups on them by
 * symbol or atomic number. The records live in one process-wide table, read from disk on the first
 * lookup that goes through elements() and replaced as a whole when loadAtomicData runs again.
 * Lookups without a table argument take a shared snapshot and scan it linearly, so a first call
 * can block on file reading or throw a ChemistryError. The plist parser is tolerant of missing or
 * mistyped fields inside an entry, but strict about the overall shape: a list made up of
 * dictionaries.
 */
#include "Chemistry/elements/Element.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

#include "Chemistry/catalogs/ChemistryError.hpp"
#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Chemistry {

namespace fs = std::filesystem;
using Support::CodingValue;
using namespace CustomUnits;

namespace {

// Process-wide holder of the current table. Readers copy the shared pointer out of it, so a
// snapshot taken before a reload stays valid and unchanged for as long as its holder keeps it.
struct TableState {
    // Recursive because elements() calls loadAtomicData() while already holding it, and
    // loadAtomicData() locks it again; a plain mutex would deadlock on the first lookup.
    std::recursive_mutex loadLock;
    // Starts as an empty table rather than a null pointer, so a snapshot can be dereferenced
    // without a check.
    std::atomic<std::shared_ptr<const Element::Table>> table{std::make_shared<const Element::Table>()};
    // Tells a table that was loaded from the initial empty one. Its size could not, since a plist
    // with an empty list loads successfully too.
    std::atomic<bool> isLoaded{false};
};
// A function-local static is built on first use, and the language makes that thread-safe, so
// lookups made during static initialisation elsewhere find it ready.
TableState& state() {
    static TableState shared;
    return shared;
}

// A value of another kind counts as absent, as in the sibling readers below, so a mistyped field
// leaves the Element member at its default instead of failing the load.
std::optional<std::string> text(const CodingValue::Dictionary& d, std::string_view key) {
    const CodingValue* value = d.find(key);
    if (value && value->kind() == CodingValue::Kind::string) return value->string();
    return std::nullopt;
}
std::optional<double> real(const CodingValue::Dictionary& d, std::string_view key) {
    const CodingValue* value = d.find(key);
    if (value && value->isNumber()) return value->numberAsDouble();
    return std::nullopt;
}
// Accepts a real when it holds a whole number: 3.0 gives 3, while 3.5, NaN and infinity give
// nothing. The 9.2e18 limit stays just under 2^63 (about 9.223e18), beyond which the cast to
// int64_t would be undefined.
std::optional<int64_t> exactInteger(const CodingValue& value) {
    if (value.kind() == CodingValue::Kind::integer) return value.integer();
    if (value.kind() == CodingValue::Kind::real) {
        const double r = value.real();
        if (std::isfinite(r) && std::trunc(r) == r && std::fabs(r) < 9.2e18) return int64_t(r);
    }
    return std::nullopt;
}
std::optional<int64_t> integer(const CodingValue::Dictionary& d, std::string_view key) {
    const CodingValue* value = d.find(key);
    return value ? exactInteger(*value) : std::nullopt;
}
// Attaches the unit without converting, so the plist number must already be expressed in it.
template <typename U>
std::optional<Measurement<U>> measured(const CodingValue::Dictionary& d, std::string_view key,
                                       const typename U::Ptr& unit) {
    if (auto value = real(d, key)) return Measurement<U>(*value, unit);
    return std::nullopt;
}
// All or nothing: one entry that is no number discards the whole list, so a caller never gets a
// shortened one. An empty array gives an empty list, not an absent value.
std::optional<std::vector<Measurement<UnitPressure>>> pressures(const CodingValue::Dictionary& d,
                                                                std::string_view key) {
    const CodingValue* value = d.find(key);
    if (!value || value->kind() != CodingValue::Kind::array) return std::nullopt;
    std::vector<Measurement<UnitPressure>> result;
    for (const auto& item : value->array()) {
        if (!item.isNumber()) return std::nullopt;
        result.emplace_back(item.numberAsDouble(), UnitPressure::megapascals());
    }
    return result;
}

constexpr auto log = Support::namedLogger<"Chemistry">;

std::shared_ptr<const Element::Table> snapshot() { return Element::elements(); }

// Linear scan in table order; with duplicate symbols or numbers the earliest entry wins. Entries
// are dereferenced unchecked, so the table must hold no null pointers. No match gives a null
// ElementRef.
template <typename Match>
ElementRef first(const Element::Table& table, Match&& match) {
    for (const auto& element : table)
        if (match(*element)) return element;
    return nullptr;
}
// The comparison is exact and case-sensitive: "c" does not find "C". The temporary snapshot lives
// until the full expression ends, and the returned ElementRef then keeps the element alive by
// itself.
ElementRef bySymbol(std::string_view symbol) {
    return first(*snapshot(), [&](const Element& e) { return e.symbol == symbol; });
}
ElementRef byNumber(int64_t z) {
    return first(*snapshot(), [&](const Element& e) { return e.atomicNumber == z; });
}
// Accepts the null result of a failed lookup, which lets callers chain it onto bySymbol or
// byNumber. It bypasses the member isotope(), so a miss does not produce that method's error log.
std::optional<Isotope> isotopeOf(const ElementRef& element, int64_t neutronNumber) {
    if (!element) return std::nullopt;
    return Chemistry::isotope(element->isotopes, neutronNumber);
}

} // namespace

// Builds one element from its plist entry. A missing key leaves the member's default in place, and
// nothing is reported for it; unrecognised magnetic ordering and crystal structure texts are
// logged.
Element Element::fromDictionary(const CodingValue::Dictionary& d) {
    Element e;
    if (auto v = text(d, "name")) e.name = *v;
    if (auto v = text(d, "symbol")) e.symbol = *v;
    if (auto v = text(d, "casNumber")) e.casNumber = *v;
    // Must be read before the isotopes, which receive e.atomicNumber further down; read later,
    // they would be built with the default number.
    if (auto v = integer(d, "atomicNumber")) e.atomicNumber = *v;
    if (auto v = real(d, "atomicWeight")) e.atomicWeight = *v;
    if (auto v = text(d, "discoveryYear")) e.discoveryYear = *v;
    // An unrecognised category becomes unknown, and so does an unrecognised state below, whereas
    // an absent key keeps the member's default.
    if (auto v = text(d, "category")) e.elementCategory = fromPropertyListText<ElementCategory>(*v).value_or(ElementCategory::unknown);
    if (auto v = text(d, "state")) e.stateOfMatter = fromPropertyListText<StateOfMatter>(*v).value_or(StateOfMatter::unknown);
    if (const CodingValue* v = d.find("radioactive"); v && v->kind() == CodingValue::Kind::boolean)
        e.isRadioactive = v->boolean();
    if (auto v = integer(d, "group")) e.group = *v;
    if (auto v = integer(d, "horizPos")) e.horizontalPosition = *v;
    if (auto v = integer(d, "vertPos")) e.verticalPosition = *v;
    // The plist gives these energies in kJ/mol but the element stores J/mol, so 1312 becomes
    // 1312000. The other measured fields keep their plist unit.
    const auto kilojoules = [&](std::string_view key) -> std::optional<Measurement<UnitMolarEnergy>> {
        if (auto v = real(d, key))
            return Measurement<UnitMolarEnergy>(*v, UnitMolarEnergy::kilojoulesPerMole())
                .converted(UnitMolarEnergy::joulesPerMole());
        return std::nullopt;
    };
    if (auto v = kilojoules("ionisationEnergy")) e.ionisationEnergy = *v;
    e.ionisationEnergySecond = kilojoules("ionisationEnergySecond");
    e.ionisationEnergyThird = kilojoules("ionisationEnergyThird");
    if (const CodingValue* v = d.find("isotopes"); v && v->kind() == CodingValue::Kind::array) {
        // Checked in a separate pass before anything is appended, so one malformed entry leaves
        // the isotope list untouched rather than partly filled.
        bool allDictionaries = true;
        for (const auto& item : v->array()) allDictionaries = allDictionaries && item.kind() == CodingValue::Kind::dictionary;
        if (allDictionaries)
            for (const auto& item : v->array()) e.isotopes.push_back(Isotope::fromDictionary(item.dictionary(), e.atomicNumber));
    }
    e.electronConfiguration = text(d, "electronConfiguration");
    e.electronegativity = measured<UnitNumber>(d, "electronegativity", UnitNumber::count());
    if (const CodingValue* v = d.find("oxidationStates"); v && v->kind() == CodingValue::Kind::array) {
        std::vector<int64_t> states;
        // Collected in a local list and assigned only if every entry is a whole number, so a bad
        // entry leaves the field as it was.
        bool ok = true;
        for (const auto& item : v->array()) {
            auto n = exactInteger(item);
            if (!n) { ok = false; break; }
            states.push_back(*n);
        }
        if (ok) e.oxidationStates = std::move(states);
    }
    e.meltingPoint = measured<UnitTemperature>(d, "meltingPoint", UnitTemperature::kelvin());
    e.boilingPoint = measured<UnitTemperature>(d, "boilingPoint", UnitTemperature::kelvin());
    e.density = measured<UnitDensity>(d, "density", UnitDensity::kilogramsPerCubicMeter());
    e.resistivity = measured<UnitElectricalResistivity>(d, "resistivity", UnitElectricalResistivity::ohmMeters());
    e.susceptibility = measured<UnitMolarMagneticSusceptibility>(d, "susceptibility",
                                                                 UnitMolarMagneticSusceptibility::cubicCentimetersPerMole());
    if (auto v = text(d, "magneticOrdering")) {
        e.magneticOrdering = fromPropertyListText<MagneticOrdering>(*v);
        if (!e.magneticOrdering) log()->error("Undefined magnetic order: {}", *v);
    }
    e.heatCapacity = measured<UnitMolarHeatCapacity>(d, "heatCapacity", UnitMolarHeatCapacity::joulesPerMoleKelvin());
    e.mohsHardness = measured<UnitNumber>(d, "mohsHardness", UnitNumber::count());
    e.brinellHardness = pressures(d, "brinellHardness");
    e.vickersHardness = pressures(d, "vickersHardness");
    e.speedOfSound = measured<UnitSpeed>(d, "speedOfSound", UnitSpeed::metersPerSecond());
    e.youngModulus = measured<UnitPressure>(d, "youngModulus", UnitPressure::gigapascals());
    e.bulkModulus = measured<UnitPressure>(d, "bulkModulus", UnitPressure::gigapascals());
    e.shearModulus = measured<UnitPressure>(d, "shearModulus", UnitPressure::gigapascals());
    e.poissonRatio = measured<UnitNumber>(d, "poissonRatio", UnitNumber::count());
    if (auto v = text(d, "crystalStructure")) {
        e.crystalStructure = fromPropertyListText<CrystalStructure>(*v);
        if (!e.crystalStructure) log()->error("{}: Undefined crystal structure", e.name);
    }
    return e;
}

// Looks up by neutron number, not mass number: carbon-13 is 7. A miss is logged as an error, which
// also applies to isotopicMass() and abundance() below, as they go through here.
std::optional<Isotope> Element::isotope(int64_t neutronNumber) const {
    // The qualification is needed because the member function of the same name hides the free one.
    auto found = Chemistry::isotope(isotopes, neutronNumber);
    if (!found) log()->error("Element {} does not have an isotope with {} neutrons", symbol, neutronNumber);
    return found;
}
// Gives 0.0 for a missing isotope, so a caller that must tell a miss from a value should use
// isotope() or the static overloads, which return an optional.
double Element::isotopicMass(int64_t neutronNumber) const {
    auto found = isotope(neutronNumber);
    return found ? found->isotopicMass : 0.0;
}
double Element::abundance(int64_t neutronNumber) const {
    auto found = isotope(neutronNumber);
    return found ? found->abundance : 0.0;
}
// Asks the isotope list directly instead of calling isotope(), which would log an error for a
// negative answer.
bool Element::hasIsotope(int64_t neutronNumber) const { return containsIsotope(isotopes, neutronNumber); }

double Element::maximumAbundance() const {
    if (isotopes.empty()) return 0.0;
    // A lone isotope counts as 1.0 whatever abundance is stored for it, so the result can differ
    // from the abundance of mostAbundantIsotope().
    if (isotopes.size() == 1) return 1.0;
    double largest = isotopes.front().abundance;
    for (const auto& i : isotopes) largest = std::max(largest, i.abundance);
    return largest;
}

std::optional<Isotope> Element::mostAbundantIsotope() const {
    if (isotopes.empty()) return std::nullopt;
    const Isotope* best = &isotopes.front();
    // The strict comparison keeps the earliest isotope on a tie; if all abundances are 0.0 the
    // first in the list is returned.
    for (const auto& i : isotopes)
        if (i.abundance > best->abundance) best = &i;
    return *best;
}

std::string Element::description() const {
    char weight[64];
    std::snprintf(weight, sizeof weight, "%.3fu", atomicWeight);
    std::string text = "name: " + name + " symbol: " + symbol + " a: " + std::to_string(atomicNumber) +
                       " atomic weight: " + weight;
    for (const auto& i : isotopes) text += "\n " + i.description();
    return text;
}

// Reads and parses a file without touching the shared table. An unreadable file, a failed parse, a
// root that is no array or a single entry that is no dictionary throws, so no partial table comes
// back.
Element::Table Element::readTable(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ChemistryError::unreadableResource("Could not read the elements plist " + path.string());
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CodingValue root;
    try {
        root = Support::PropertyListSerialization::value(bytes);
    } catch (const std::exception& error) {
        throw ChemistryError::unreadableResource("The elements plist " + path.string() +
                                                 " is not a property list: " + error.what());
    }
    if (root.kind() != CodingValue::Kind::array)
        throw ChemistryError::unreadableResource("The elements plist " + path.string() + " holds no list of elements");
    Table table;
    table.reserve(root.array().size());
    for (const auto& item : root.array()) {
        if (item.kind() != CodingValue::Kind::dictionary)
            throw ChemistryError::unreadableResource("The elements plist " + path.string() +
                                                     " holds an entry that is no dictionary");
        table.push_back(std::make_shared<const Element>(fromDictionary(item.dictionary())));
    }
    return table;
}

// Loads the given file, or the one named by ChemistryInfo when the path is empty, and installs it
// even if a table is already present. The lock is held throughout, so concurrent loads run one
// after the other and the last to finish stays in place.
void Element::loadAtomicData(const fs::path& path, bool debug) {
    auto& s = state();
    std::lock_guard lock(s.loadLock);
    fs::path file = path;
    if (file.empty()) {
        const auto& url = ChemistryInfo::elementsURL();
        if (!url) throw ChemistryError::missingResource("Could not locate the elements plist!");
        file = *url;
    }
    // Completed before the shared state changes: if reading throws, the previous table and the
    // loaded flag remain as they were.
    auto table = std::make_shared<const Table>(readTable(file));
    if (debug) {
        log()->debug("load atomic data:");
        for (const auto& e : *table) log()->debug("{}", e->description());
    }
    // The table goes in before the flag is raised. In the opposite order another thread could see
    // the flag in elements() and pick up the initial empty table.
    s.table.store(std::move(table));
    s.isLoaded.store(true);
}

bool Element::isLoaded() { return state().isLoaded.load(); }

// Loads on first use with double-checked locking. Once the flag is up, calls skip the lock. If the
// load throws, the exception reaches the caller and the flag stays down, so the next call tries
// again.
std::shared_ptr<const Element::Table> Element::elements() {
    auto& s = state();
    if (!s.isLoaded.load(std::memory_order_acquire)) {
        std::lock_guard lock(s.loadLock);
        // Checked again because another thread may have finished loading while this one waited for
        // the lock; without it the file would be read twice.
        if (!s.isLoaded.load()) loadAtomicData();
    }
    return s.table.load();
}

ElementRef Element::element(const std::optional<std::string_view>& symbol) {
    // Taken before the symbol is examined, so even a call without a symbol triggers the first load
    // and can throw.
    auto table = snapshot();
    if (!symbol) return nullptr;
    return first(*table, [&](const Element& e) { return e.symbol == *symbol; });
}
std::optional<int64_t> Element::atomicNumberOf(std::string_view symbol) {
    if (auto e = bySymbol(symbol)) return e->atomicNumber;
    return std::nullopt;
}
std::optional<double> Element::atomicWeightOf(std::string_view symbol) {
    if (auto e = bySymbol(symbol)) return e->atomicWeight;
    return std::nullopt;
}
std::optional<Element::M<UnitMolarEnergy>> Element::ionisationEnergyOf(std::string_view symbol) {
    if (auto e = bySymbol(symbol)) return e->ionisationEnergy;
    return std::nullopt;
}
// An unknown symbol gives no value, while a known element without isotopes gives 0.0.
std::optional<double> Element::maximumAbundance(std::string_view symbol) {
    if (auto e = bySymbol(symbol)) return e->maximumAbundance();
    return std::nullopt;
}
// Returns a copy of the list. An empty list means the element was found but has no isotopes; no
// value means the symbol is unknown.
std::optional<std::vector<Isotope>> Element::isotopesOf(std::string_view symbol) {
    if (auto e = bySymbol(symbol)) return e->isotopes;
    return std::nullopt;
}
bool Element::hasIsotope(std::string_view symbol, int64_t neutronNumber) {
    return isotopeOf(bySymbol(symbol), neutronNumber).has_value();
}
// Plain addition that requires just the element, not the isotope: "C" with 100 neutrons gives 106.
// The overload taking an atomic number requires the isotope as well.
std::optional<int64_t> Element::massNumber(std::string_view symbol, int64_t neutronNumber) {
    if (auto e = bySymbol(symbol)) return e->atomicNumber + neutronNumber;
    return std::nullopt;
}
std::optional<double> Element::isotopicMass(std::string_view symbol, int64_t neutronNumber) {
    if (auto i = isotopeOf(bySymbol(symbol), neutronNumber)) return i->isotopicMass;
    return std::nullopt;
}
std::optional<double> Element::abundance(std::string_view symbol, int64_t neutronNumber) {
    if (auto i = isotopeOf(bySymbol(symbol), neutronNumber)) return i->abundance;
    return std::nullopt;
}
// Converts the mass number to a neutron number first: "C" with 13 gives 13 - 6 = 7.
std::optional<double> Element::isotopicMassForMassNumber(std::string_view symbol, int64_t massNumber) {
    auto e = bySymbol(symbol);
    // The 0 passed for an unknown symbol is never looked up, since isotopeOf returns at once on a
    // null element; the condition is there to avoid dereferencing it.
    if (auto i = isotopeOf(e, e ? massNumber - e->atomicNumber : 0)) return i->isotopicMass;
    return std::nullopt;
}
std::optional<double> Element::abundanceForMassNumber(std::string_view symbol, int64_t massNumber) {
    auto e = bySymbol(symbol);
    if (auto i = isotopeOf(e, e ? massNumber - e->atomicNumber : 0)) return i->abundance;
    return std::nullopt;
}
std::vector<std::string> Element::symbols(int64_t atomicNumber) {
    std::vector<std::string> result;
    for (const auto& e : *snapshot())
        if (e->atomicNumber == atomicNumber) result.push_back(e->symbol);
    return result;
}
ElementRef Element::element(int64_t atomicNumber) { return byNumber(atomicNumber); }
std::optional<double> Element::atomicWeightOf(int64_t atomicNumber) {
    if (auto e = byNumber(atomicNumber)) return e->atomicWeight;
    return std::nullopt;
}
std::optional<Element::M<UnitMolarEnergy>> Element::ionisationEnergyOf(int64_t atomicNumber) {
    if (auto e = byNumber(atomicNumber)) return e->ionisationEnergy;
    return std::nullopt;
}
std::optional<double> Element::maximumAbundance(int64_t atomicNumber) {
    if (auto e = byNumber(atomicNumber)) return e->maximumAbundance();
    return std::nullopt;
}
std::optional<std::vector<Isotope>> Element::isotopesOf(int64_t atomicNumber) {
    if (auto e = byNumber(atomicNumber)) return e->isotopes;
    return std::nullopt;
}
// False covers both an unknown element and a known one without that isotope.
bool Element::hasIsotope(int64_t atomicNumber, int64_t neutronNumber) {
    return isotopeOf(byNumber(atomicNumber), neutronNumber).has_value();
}
// Answers only for an isotope listed in the table: 6 and 7 give 13 if carbon-13 is present,
// otherwise there is no value.
std::optional<int64_t> Element::massNumber(int64_t atomicNumber, int64_t neutronNumber) {
    if (hasIsotope(atomicNumber, neutronNumber)) return atomicNumber + neutronNumber;
    return std::nullopt;
}
std::optional<double> Element::isotopicMass(int64_t atomicNumber, int64_t neutronNumber) {
    if (auto i = isotopeOf(byNumber(atomicNumber), neutronNumber)) return i->isotopicMass;
    return std::nullopt;
}
std::optional<double> Element::abundance(int64_t atomicNumber, int64_t neutronNumber) {
    if (auto i = isotopeOf(byNumber(atomicNumber), neutronNumber)) return i->abundance;
    return std::nullopt;
}
// Searches the caller's table instead of the shared one, so it neither triggers a load nor sees a
// reload. It suits a table obtained straight from readTable().
ElementRef Element::element(std::string_view symbol, const Table& in) {
    return first(in, [&](const Element& e) { return e.symbol == symbol; });
}
ElementRef Element::element(int64_t atomicNumber, const Table& in) {
    return first(in, [&](const Element& e) { return e.atomicNumber == atomicNumber; });
}

} // namespace Chemistry
