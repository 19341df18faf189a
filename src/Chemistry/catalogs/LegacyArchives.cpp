/*
 * Turns archived objects into chemistry records through small tolerant readers: scalars and texts
 * pass through `present`, nested objects through `memberOf`, and both turn an exception into
 * "none", which the record readers replace by a default. The record readers follow the object
 * graph into one another, from line type to molecule to atom and from line type to cluster ion to
 * cluster type and back to line type, so a depth counter shared per thread ends graphs that refer
 * back to themselves. The catalog readers at the end combine the shared catalog properties with
 * the list of old items, leaving out items that cannot be used.
 */
#include "Chemistry/catalogs/LegacyArchives.hpp"

#include <algorithm>

#include <initializer_list>
#include <string_view>

#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/clusters/CompositionTypeLibrary.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "CustomUnits/units/Dimension+KeyedArchive.hpp"

namespace Chemistry::LegacyArchive {

namespace {

using Object = Support::KeyedArchiveObject;

bool ofClass(const Object& object, std::initializer_list<std::string_view> names) {
    // Null is ruled out first, so the class name is asked only of a real object and a null member
    // matches no class.
    if (object.isNull()) return false;
    const std::string name = object.className();
    for (auto n : names)
        if (name == n) return true;
    return false;
}

// A member read by its own rule; none when it is missing or does not convert.
template <typename Read>
auto present(const Object& object, std::string_view key, Read read) -> std::optional<decltype(read(object))> {
    // The try covers both the key test and the read, so an exception from either counts as a
    // missing member. `read` receives the containing object and looks the key up itself. When
    // `read` itself returns an optional, the result is an optional inside an optional, and the
    // caller flattens it with `value_or(std::nullopt)`.
    try {
        if (!object.containsValue(key)) return std::nullopt;
        return read(object);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The text under the key: an NSString object.
std::optional<std::string> optionalText(const Object& object, std::string_view key) {
    return present(object, key, [&](const Object& o) { return o.decodeObject(key).string(); });
}
std::string text(const Object& object, std::string_view key) { return optionalText(object, key).value_or(""); }

std::optional<int64_t> optionalInteger(const Object& object, std::string_view key) {
    return present(object, key, [&](const Object& o) { return o.decodeInteger(key); });
}
// Stays optional for callers that must tell a missing number from a stored 0; `real` below merges
// the two.
std::optional<double> doubleIfPresent(const Object& object, std::string_view key) {
    return present(object, key, [&](const Object& o) { return o.decodeDouble(key); });
}
std::optional<bool> optionalFlag(const Object& object, std::string_view key) {
    return present(object, key, [&](const Object& o) { return o.decodeBool(key); });
}
// The coder's scalar readings: 0 and false for a missing or unusable member.
int64_t integer(const Object& object, std::string_view key) { return optionalInteger(object, key).value_or(0); }
double real(const Object& object, std::string_view key) { return doubleIfPresent(object, key).value_or(0); }
bool flag(const Object& object, std::string_view key) { return optionalFlag(object, key).value_or(false); }

std::optional<Support::Date> optionalDate(const Object& object, std::string_view key) {
    return present(object, key, [&](const Object& o) { return o.decodeObject(key).date(); });
}

// An NSUUID object or a UUID text.
std::optional<Support::UUID> optionalUUID(const Object& object, std::string_view key) {
    return present(object, key, [&](const Object& o) -> std::optional<Support::UUID> {
        const auto member = o.decodeObject(key);
        // An object of any class but NSUUID is tried as text; if it has no text, the exception
        // ends in `present` as none.
        if (member.className() != "NSUUID") return Support::UUID::parse(member.string());
        const auto bytes = member.decodeBytes("NS.uuidbytes");
        // The copy below fills a fixed array of 16 bytes without a bound of its own, so a blob of
        // any other length has to be turned away before it.
        if (bytes.size() != 16) return std::nullopt;
        Support::UUID::Bytes value;
        std::copy(bytes.begin(), bytes.end(), value.begin());
        return Support::UUID(value);
    }).value_or(std::nullopt);
}

// An NSColor object in a layout the colour reader knows.
std::optional<Color> optionalColor(const Object& object, std::string_view key) {
    return present(object, key, [&](const Object& o) -> std::optional<Color> {
        const auto member = o.decodeObject(key);
        if (!ofClass(member, {"NSColor"})) return std::nullopt;
        const auto read = Color::fromArchiveObject(member);
        // The colour reader reports its outcome in `reading`; every outcome but a colour becomes
        // none here, so that the caller's default colour applies.
        if (read.reading != Color::Reading::color) return std::nullopt;
        return read.color;
    }).value_or(std::nullopt);
}

// The object under the key when it is one the predicate accepts.
template <typename Accepts>
std::optional<Object> memberOf(const Object& object, std::string_view key, Accepts accepts) {
    // A missing key gives none whether `decodeObject` answers it with a null object or an
    // exception. The predicate runs inside the try too, so an object whose class cannot be read is
    // also none.
    try {
        auto member = object.decodeObject(key);
        if (member.isNull() || !accepts(member)) return std::nullopt;
        return member;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
// For members that should be lists: no class is asked for, and an exception from `arrayElements`
// in the caller decides that the object is not one.
bool anyObject(const Object&) { return true; }

template <typename Kind>
CustomUnits::Measurement<Kind> measurement(const Object& object, std::string_view key,
                                           CustomUnits::Measurement<Kind> fallback) {
    const auto member = memberOf(object, key, [](const Object& o) { return ofClass(o, {"NSMeasurement"}); });
    if (!member) return fallback;
    // Number and unit are replaced together: if either fails, the whole fallback is returned, so a
    // stored number is never paired with the default unit.
    try {
        return {member->decodeDouble("NS.value"), CustomUnits::unarchiveUnit<Kind>(member->decodeObject("NS.unit"))};
    } catch (const std::exception&) {
        return fallback;
    }
}

template <typename Kind>
std::optional<std::vector<CustomUnits::Measurement<Kind>>> measurements(const Object& object, std::string_view key) {
    const auto member = memberOf(object, key, anyObject);
    if (!member) return std::nullopt;
    try {
        std::vector<CustomUnits::Measurement<Kind>> list;
        for (const auto& element : member->arrayElements()) {
            // One element of another class, or one that does not convert, discards the whole list.
            // A list with no elements is still a list and gives an empty vector, not none.
            if (!ofClass(element, {"NSMeasurement"})) return std::nullopt;
            list.push_back({element.decodeDouble("NS.value"),
                            CustomUnits::unarchiveUnit<Kind>(element.decodeObject("NS.unit"))});
        }
        return list;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<Object>> elements(const Object& object, std::string_view key) {
    const auto member = memberOf(object, key, anyObject);
    if (!member) return std::nullopt;
    try {
        return member->arrayElements();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The range is checked before the cast so that no number outside 0 to 6 becomes an enumerator: 6
// is cast, while 7 and -1 give unknown. A missing "type" reads as 0 and is therefore cast as well.
AtomType atomType(int64_t number) { return number >= 0 && number <= 6 ? AtomType(number) : AtomType::unknown; }

// Nested objects deeper than this (an object graph that refers back to
// itself) read as missing.
constexpr int maximumDepth = 16;
// One counter per thread, so archives read at the same time on several threads do not add to each
// other's depth.
thread_local int depth = 0;
// Counts the record readers now open on this thread: each makes one at its start, and the
// destructor takes the level back on every exit, exceptions included. A copy would decrement
// without having incremented, hence no copying. With the limit of 16, the 16th open reader still
// descends and the 17th finds `tooDeep` true.
struct Nesting {
    Nesting() { ++depth; }
    ~Nesting() { --depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    bool tooDeep() const { return depth > maximumDepth; }
};

} // namespace

bool isAtom(const Object& object) { return ofClass(object, {"LineType.Atom", "Spectrum.Atom"}); }
bool isMolecule(const Object& object) { return ofClass(object, {"LineType.Molecule", "Spectrum.Molecule"}); }
bool isClusterIon(const Object& object) { return ofClass(object, {"LineType.ClusterIon", "Spectrum.ClusterIon"}); }
bool isClusterType(const Object& object) { return ofClass(object, {"LineType.ClusterType", "Spectrum.ClusterType"}); }
bool isCompositionType(const Object& object) { return ofClass(object, {"Event.CompositionType"}); }
bool isLineType(const Object& object) { return ofClass(object, {"LineType.LineType", "Spectrum.LineType"}); }

// Opens no nesting level because an atom refers to no further record; the descent ends here.
AtomRef atom(const Object& object) {
    const std::string string = text(object, "string");
    const std::string symbol = text(object, "element");
    const int64_t massNumber = integer(object, "massNumber");
    const int64_t multiplicity = integer(object, "multiplicity");
    const AtomType type = atomType(integer(object, "type"));
    // Mass and abundance stay none when missing, unlike the integers above, which read as 0.
    const auto mass = doubleIfPresent(object, "moleculeMass");
    const auto abundance = doubleIfPresent(object, "moleculeAbundance");
    auto made = Atom::make();
    made->setType(type);
    made->setString(string);
    made->setMassNumberValue(massNumber);
    made->setMultiplicityValue(multiplicity);
    made->setMoleculeMass(mass);
    made->setMoleculeAbundance(abundance);
    // Without a symbol no element is looked up and the atom's element is null.
    made->setElement(symbol.empty() ? nullptr : Element::element(std::optional<std::string_view>(symbol)));
    return made;
}

Molecule molecule(const Object& object) {
    const Nesting nesting;
    AtomList atoms;
    // Beyond the depth limit the atoms are not even listed; the molecule is still made, with its
    // scalar members and no atoms.
    if (const auto list = nesting.tooDeep() ? std::nullopt : elements(object, "atoms")) {
        // All or nothing: a single element that is not an atom leaves the list empty, because a
        // molecule with some atoms left out would describe another substance.
        bool allAtoms = true;
        for (const auto& element : *list) allAtoms = allAtoms && isAtom(element);
        if (allAtoms)
            for (const auto& element : *list) atoms.push_back(atom(element));
    }
    return Molecule(std::nullopt, std::move(atoms), real(object, "abundance"), integer(object, "multiplicity"),
                    text(object, "string"));
}

ClusterIon clusterIon(const Object& object) {
    const Nesting nesting;
    ClusterIon ion;
    // The nested cluster type is read in full, but the ion keeps only its identifier. The depth
    // test comes before the call, which is what stops a chain of ion, type, line type and ion
    // again.
    if (const auto type = memberOf(object, "clusterType", isClusterType); type && !nesting.tooDeep())
        ion.clusterTypeUUID = clusterType(*type).uuid;
    ion.length = integer(object, "length");
    return ion;
}

ClusterType clusterType(const Object& object) {
    const Nesting nesting;
    ClusterType type;
    type.name = text(object, "name");
    // As with the ion's cluster type, only the identifier of the nested line type is kept. Without
    // a usable molecule the field stays as `ClusterType` sets it.
    if (const auto bound = memberOf(object, "molecule", isLineType); bound && !nesting.tooDeep())
        type.moleculeUUID = lineType(*bound).uuid;
    const auto ion = memberOf(object, "ion", isLineType);
    // Unlike the molecule, the ion has a substitute: the built-in hydrogen cation stands in when
    // the member is missing, of another class or too deep.
    type.ionUUID = ion && !nesting.tooDeep() ? lineType(*ion).uuid : LineType::hydrogenCation().uuid;
    // No key is read for the repeating unit, so every cluster type read here points at water.
    type.clusterUUID = LineType::water().uuid;
    type.group = text(object, "group");
    type.color = optionalColor(object, "color").value_or(Color::SystemColor::white);
    return type;
}

LineType lineType(const Object& object) {
    const Nesting nesting;
    // Only the members that lead to other records depend on this; texts, numbers and measurements
    // are read at any depth.
    const bool nested = !nesting.tooDeep();
    LineType t;
    // The default is set before the list is tried, and it is replaced only once every element has
    // converted. A list such as 17, 18, "x" fails at its third element and leaves 0, 0, 0 rather
    // than two numbers.
    t.massRange = {0, 0, 0};
    if (const auto list = elements(object, "massRange")) {
        try {
            std::vector<double> range;
            for (const auto& element : *list) range.push_back(element.number());
            t.massRange = std::move(range);
        } catch (const std::exception&) {
        }
    }
    t.weight = real(object, "weight");
    t.isotopologue = flag(object, "isotopologue");
    if (const auto m = memberOf(object, "molecule", isMolecule); m && nested) t.molecule = molecule(*m);
    // A single "alternative" becomes a list of one, and it has to be read before "alternatives",
    // which replaces it when usable. If "alternatives" is missing or holds anything but molecules,
    // the list of one remains; an empty "alternatives" list counts as usable and leaves no
    // alternatives.
    if (const auto m = memberOf(object, "alternative", isMolecule); m && nested) t.alternatives = std::vector{molecule(*m)};
    if (const auto list = nested ? elements(object, "alternatives") : std::nullopt) {
        std::vector<Molecule> alternatives;
        bool allMolecules = true;
        for (const auto& element : *list) allMolecules = allMolecules && isMolecule(element);
        if (allMolecules) {
            for (const auto& element : *list) alternatives.push_back(molecule(element));
            t.alternatives = std::move(alternatives);
        }
    }
    t.degreeOfIonisation = integer(object, "degreeOfIonisation");
    t.descriptiveString = text(object, "descriptiveString");
    t.canTrigger = flag(object, "canTrigger");
    if (const auto ion = memberOf(object, "clusterIon", isClusterIon); ion && nested) t.clusterIon = clusterIon(*ion);
    t.unknownStructure = flag(object, "unknownStructure");
    t.descriptiveName = text(object, "descriptiveName");
    t.shortName = text(object, "shortName");
    t.iuapacName = text(object, "iuapacName");
    t.note = text(object, "note");
    t.source = text(object, "source");
    const int64_t ion = integer(object, "ionType");
    // Only 1 and 2 are told apart; every other number, including the 0 of a missing key, is a
    // cation.
    t.ionType = ion == 1 ? Support::IonType::anion : ion == 2 ? Support::IonType::undefined : Support::IonType::cation;
    t.pubChem = text(object, "pubChem");
    // The field's own fresh value is the fallback, so a missing or unusable measurement leaves the
    // default of `LineType`. The same argument tells the template which kind of unit to read, so
    // the fields below need no explicit kind.
    t.meltingPoint = measurement(object, "meltingPoint", t.meltingPoint);
    t.boilingPoint = measurement(object, "boilingPoint", t.boilingPoint);
    t.heatCapacity = measurement(object, "heatCapacity", t.heatCapacity);
    t.resistivity = measurement(object, "resistivity", t.resistivity);
    t.susceptibility = measurement(object, "susceptibility", t.susceptibility);
    t.density = measurement(object, "density", t.density);
    t.speedOfSound = measurement(object, "speedOfSound", t.speedOfSound);
    t.youngModulus = measurement(object, "youngModulus", t.youngModulus);
    t.bulkModulus = measurement(object, "bulkModulus", t.bulkModulus);
    t.shearModulus = measurement(object, "shearModulus", t.shearModulus);
    t.poissonRatio = measurement(object, "poissonRatio", t.poissonRatio);
    t.mohsHardness = measurement(object, "mohsHardness", t.mohsHardness);
    // There is no fallback argument from which to deduce the unit kind, so it is named. An
    // unusable list sets the field to none.
    t.brinellHardness = measurements<CustomUnits::UnitPressure>(object, "brinellHardness");
    t.vickersHardness = measurements<CustomUnits::UnitPressure>(object, "vickersHardness");
    const int64_t crystal = integer(object, "cristalStructure");
    // Checked before the cast, as for atom types: 10 is cast, 11 and -1 give undefined. A missing
    // key reads as 0 and takes the case numbered 0.
    t.cristalStructure = crystal >= 0 && crystal <= 10 ? CrystalStructure(crystal) : CrystalStructure::undefined;
    const int64_t ordering = integer(object, "magneticOrdering");
    t.magneticOrdering = ordering >= 0 && ordering <= 4 ? MagneticOrdering(ordering) : MagneticOrdering::undefined;
    return t;
}

LineTypeRatio ratio(const Object& object) {
    // Both sides start with the defaults of `LineTypeRatio`, and each is replaced on its own, so
    // one usable side is kept even when the other is missing. Depth is counted by `lineType`, not
    // here.
    LineTypeRatio made;
    if (const auto upper = memberOf(object, "upper", isLineType)) made.upper = lineType(*upper);
    if (const auto lower = memberOf(object, "lower", isLineType)) made.lower = lineType(*lower);
    return made;
}

CompositionType compositionType(const Object& object) {
    CompositionType t;
    if (const auto uuid = optionalUUID(object, "uuid")) t.uuid = *uuid;
    t.name = text(object, "name");
    // The fallback is the class number the fresh record already holds, whereas `dbID` below stays
    // none when missing, so a stored 0 can be told from no number.
    t.typeId = optionalInteger(object, "id").value_or(t.typeId);
    t.dbID = optionalInteger(object, "dbID");
    t.mainTypeID = integer(object, "mainTypeID");
    t.subTypeID = integer(object, "subTypeID");
    t.typeDescription = text(object, "typeDescription");
    // Read as a double and then narrowed, so the density keeps only float precision.
    t.density = float(real(object, "density"));
    t.idlColorTable = optionalInteger(object, "idlColorTable");
    t.idlColor = optionalInteger(object, "idlColor");
    t.color = optionalColor(object, "color").value_or(t.color);
    t.privateAccess = flag(object, "privateAccess");
    t.isDefault = flag(object, "isDefault");
    return t;
}

namespace {

// The properties every catalog has. A member that is missing or unusable
// keeps the fresh catalog's value, but the version reads as 0 (older than
// any format written, so upgrades rewrite the file) and the identifier as
// empty (a load by name saves the catalog under a new one).
void readCatalogProperties(CatalogProperties& catalog, const Object& object) {
    if (const auto uuid = optionalUUID(object, "uuid")) catalog.setUUID(*uuid);
    if (const auto createdOn = optionalText(object, "createdOn")) catalog.setCreatedOn(*createdOn);
    if (const auto name = optionalText(object, "name")) catalog.setName(*name);
    catalog.setIdentifier(text(object, "identifier"));
    // Passed on even when none: a missing key clears this name, whereas the properties guarded by
    // an `if` are left alone.
    catalog.setNameIDL(optionalText(object, "nameIDL"));
    catalog.setVersion(float(real(object, "version")));
    // The catalog's current revision is handed back when the key is missing, which amounts to
    // leaving it unchanged.
    catalog.setRevision(optionalInteger(object, "revision").value_or(catalog.revision()));
    if (const auto lastSaved = optionalDate(object, "lastSaved")) catalog.setLastSaved(*lastSaved);
    catalog.setLastRevisedBy(text(object, "lastRevisedBy"));
    catalog.setPrivateAccess(flag(object, "privateAccess"));
    catalog.setIsDefault(flag(object, "isDefault"));
}

// The usable old items of "catalogItems" in order; an element of another
// class, or one that cannot be read, is left out.
template <typename Item, typename Accepts, typename Read>
std::vector<Item> legacyItems(const Object& object, Accepts accepts, Read read) {
    std::vector<Item> items;
    // A missing or unreadable list counts as empty. `value_or` returns the vector by value, so it
    // lives for the whole loop although the optional it came from is gone.
    for (const auto& element : elements(object, "catalogItems").value_or(std::vector<Object>{})) {
        if (!accepts(element)) continue;
        // The try surrounds a single item, so a failure costs that item and not the rest: of five
        // elements, one of another class and one that throws, three items remain in their archived
        // order.
        try {
            items.push_back(read(element));
        } catch (const std::exception&) {
        }
    }
    return items;
}

} // namespace

} // namespace Chemistry::LegacyArchive

namespace Chemistry {

using namespace LegacyArchive;

std::shared_ptr<LineTypeLibrary> LineTypeLibrary::fromLegacyArchive(const Support::KeyedArchiveObject& object) {
    auto made = std::make_shared<LineTypeLibrary>();
    readCatalogProperties(*made, object);
    made->setCatalogIsotopes(flag(object, "catalogIsotopes"));
    // Set even when none, so a line catalog without this key refers to no cluster catalog by UUID;
    // the name below is set only when present.
    made->setClusterCatalogUUID(optionalUUID(object, "clusterCatalogUUID"));
    if (const auto name = optionalText(object, "clusterCatalogName")) made->setClusterCatalogName(*name);
    made->setClusterCatalogNameIDL(optionalText(object, "clusterCatalogNameIDL"));
    made->setClusterCatalogIdentifier(text(object, "clusterCatalogIdentifier"));
    made->setClusterCatalogRevision(integer(object, "clusterCatalogRevision"));
    made->setCatalogItems(legacyItems<LineType>(object, isLineType, LegacyArchive::lineType));
    return made;
}

std::shared_ptr<ClusterTypeLibrary> ClusterTypeLibrary::fromLegacyArchive(const Support::KeyedArchiveObject& object) {
    auto made = std::make_shared<ClusterTypeLibrary>();
    readCatalogProperties(*made, object);
    made->setCatalogItems(legacyItems<ClusterType>(object, isClusterType, LegacyArchive::clusterType));
    return made;
}

std::shared_ptr<CompositionTypeLibrary>
CompositionTypeLibrary::fromLegacyArchive(const Support::KeyedArchiveObject& object) {
    // The items go in through the constructor here, so the shared properties can be read only
    // afterwards. That order also lets the archived identifier, version and revision override
    // whatever construction gave the catalog.
    auto made = std::make_shared<CompositionTypeLibrary>(
        legacyItems<CompositionType>(object, isCompositionType, LegacyArchive::compositionType));
    readCatalogProperties(*made, object);
    return made;
}

} // namespace Chemistry
