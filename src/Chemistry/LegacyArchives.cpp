/*
 * Rebuilds atoms, molecules, cluster types and line types from the objects of a keyed archive.
 * Each reader pulls members by key and mostly puts a default in place of a value that is missing,
 * of another class or unreadable, so one bad member does not lose the whole object. The readers
 * for line types, molecules, cluster ions and cluster types call one another down the object
 * graph, and a depth counter per thread ends the descent when objects refer back to each other.
 * Readers do not check the class of the object they are given; the class tests are there for the
 * caller to use first.
 */
#include "Chemistry/LegacyArchives.hpp"

#include <initializer_list>
#include <string_view>

#include "CustomUnits/Dimension+KeyedArchive.hpp"

namespace Chemistry::LegacyArchive {

namespace {

using Object = Support::KeyedArchiveObject;

// A null object belongs to no class, so the result of decodeObject can be passed here unchecked.
bool ofClass(const Object& object, std::initializer_list<std::string_view> names) {
    if (object.isNull()) return false;
    const std::string name = object.className();
    for (auto n : names)
        if (name == n) return true;
    return false;
}

// The text under the key: an NSString object, or nothing.
std::string text(const Object& object, std::string_view key) {
    const auto member = object.decodeObject(key);
    if (member.isNull()) return "";
    try {
        return member.string();
    } catch (const std::exception&) {
        return "";
    }
}

// Keeps an absent key apart from a stored 0, which matters for an atom's mass and abundance.
std::optional<double> doubleIfPresent(const Object& object, std::string_view key) {
    if (!object.containsValue(key)) return std::nullopt;
    return object.decodeDouble(key);
}

// The fallback is returned when the member is null or of another class, and also when decoding the
// value or unit throws. The unit kind is deduced from the fallback's type.
template <typename Kind>
CustomUnits::Measurement<Kind> measurement(const Object& object, std::string_view key,
                                           CustomUnits::Measurement<Kind> fallback) {
    const auto member = object.decodeObject(key);
    if (!ofClass(member, {"NSMeasurement"})) return fallback;
    try {
        return {member.decodeDouble("NS.value"), CustomUnits::unarchiveUnit<Kind>(member.decodeObject("NS.unit"))};
    } catch (const std::exception&) {
        return fallback;
    }
}

// All or nothing: one element that is not a measurement, or one that throws, discards the whole
// list. An empty array still gives an empty list, which differs from no list.
template <typename Kind>
std::optional<std::vector<CustomUnits::Measurement<Kind>>> measurements(const Object& object, std::string_view key) {
    const auto member = object.decodeObject(key);
    if (member.isNull()) return std::nullopt;
    try {
        std::vector<CustomUnits::Measurement<Kind>> list;
        for (const auto& element : member.arrayElements()) {
            if (!ofClass(element, {"NSMeasurement"})) return std::nullopt;
            list.push_back({element.decodeDouble("NS.value"),
                            CustomUnits::unarchiveUnit<Kind>(element.decodeObject("NS.unit"))});
        }
        return list;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Gives nothing for a null member or when arrayElements throws, but an empty vector for an empty
// array; callers treat these two differently.
std::optional<std::vector<Object>> elements(const Object& object, std::string_view key) {
    const auto member = object.decodeObject(key);
    if (member.isNull()) return std::nullopt;
    try {
        return member.arrayElements();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The range is tested before the cast, so 6 is converted while -1 and 7 become unknown.
AtomType atomType(int64_t number) { return number >= 0 && number <= 6 ? AtomType(number) : AtomType::unknown; }

// Nested objects deeper than this (an object graph that refers back to
// itself) read as missing.
constexpr int maximumDepth = 16;
// One counter per thread, so archives read at the same time on several threads do not add to each
// other's depth.
thread_local int depth = 0;
// Counts a reader in on entry and out on every exit, exceptions included. Copying is deleted
// because a copy would lower the counter without having raised it.
struct Nesting {
    Nesting() { ++depth; }
    ~Nesting() { --depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    // The outermost reader has depth 1. Depth 16 may still descend; a reader at depth 17 reads its
    // plain fields but leaves its nested objects out.
    bool tooDeep() const { return depth > maximumDepth; }
};

} // namespace

// The two class names in each of these tests differ only in their prefix and lead to the same
// reader.
bool isAtom(const Object& object) { return ofClass(object, {"LineType.Atom", "Spectrum.Atom"}); }
bool isMolecule(const Object& object) { return ofClass(object, {"LineType.Molecule", "Spectrum.Molecule"}); }
bool isClusterIon(const Object& object) { return ofClass(object, {"LineType.ClusterIon", "Spectrum.ClusterIon"}); }
bool isClusterType(const Object& object) { return ofClass(object, {"LineType.ClusterType", "Spectrum.ClusterType"}); }
bool isLineType(const Object& object) { return ofClass(object, {"LineType.LineType", "Spectrum.LineType"}); }

AtomRef atom(const Object& object) {
    const std::string string = text(object, "string");
    const std::string symbol = text(object, "element");
    const int64_t massNumber = object.decodeInteger("massNumber");
    const int64_t multiplicity = object.decodeInteger("multiplicity");
    const AtomType type = atomType(object.decodeInteger("type"));
    const auto mass = doubleIfPresent(object, "moleculeMass");
    const auto abundance = doubleIfPresent(object, "moleculeAbundance");
    auto made = Atom::make();
    made->setType(type);
    made->setString(string);
    made->setMassNumberValue(massNumber);
    made->setMultiplicityValue(multiplicity);
    made->setMoleculeMass(mass);
    made->setMoleculeAbundance(abundance);
    // An empty symbol gives a null element without a look-up, so code using the atom must allow
    // for that.
    made->setElement(symbol.empty() ? nullptr : Element::element(std::optional<std::string_view>(symbol)));
    return made;
}

Molecule molecule(const Object& object) {
    const Nesting nesting;
    AtomList atoms;
    if (const auto list = nesting.tooDeep() ? std::nullopt : elements(object, "atoms")) {
        // A single entry that is not an atom leaves the atom list empty, rather than giving a
        // molecule with some atoms silently dropped.
        bool allAtoms = true;
        for (const auto& element : *list) allAtoms = allAtoms && isAtom(element);
        if (allAtoms)
            for (const auto& element : *list) atoms.push_back(atom(element));
    }
    return Molecule(std::nullopt, std::move(atoms), object.decodeDouble("abundance"), object.decodeInteger("multiplicity"),
                    text(object, "string"));
}

ClusterIon clusterIon(const Object& object) {
    const Nesting nesting;
    ClusterIon ion;
    const auto type = object.decodeObject("clusterType");
    // The nested cluster type is decoded in full although just its UUID is kept, so this step
    // counts towards the nesting depth.
    if (!nesting.tooDeep() && isClusterType(type)) ion.clusterTypeUUID = clusterType(type).uuid;
    ion.length = object.decodeInteger("length");
    return ion;
}

ClusterType clusterType(const Object& object) {
    const Nesting nesting;
    ClusterType type;
    type.name = text(object, "name");
    const auto bound = object.decodeObject("molecule");
    if (!nesting.tooDeep() && isLineType(bound)) type.moleculeUUID = lineType(bound).uuid;
    const auto ion = object.decodeObject("ion");
    // A missing ion, one of another class or one nested too deep becomes the hydrogen cation; the
    // molecule above has no such substitute and keeps its initial value.
    type.ionUUID = !nesting.tooDeep() && isLineType(ion) ? lineType(ion).uuid : LineType::hydrogenCation().uuid;
    // The cluster species is set to water for every cluster type; no key is read for it.
    type.clusterUUID = LineType::water().uuid;
    type.group = text(object, "group");
    const auto color = object.decodeObject("color");
    type.color = Color::SystemColor::white;
    // White stays in place unless the archive holds an NSColor that reads as a plain color.
    // Exceptions are swallowed so that an unreadable color does not lose the cluster type.
    if (ofClass(color, {"NSColor"})) {
        try {
            const auto read = Color::fromArchiveObject(color);
            if (read.reading == Color::Reading::color) type.color = read.color;
        } catch (const std::exception&) {
        }
    }
    return type;
}

LineType lineType(const Object& object) {
    const Nesting nesting;
    const bool nested = !nesting.tooDeep();
    LineType t;
    t.massRange = {0, 0, 0};
    if (const auto list = elements(object, "massRange")) {
        try {
            // Filled apart from the result, so that when, say, the third element throws, the range
            // stays {0, 0, 0} instead of holding two values.
            std::vector<double> range;
            for (const auto& element : *list) range.push_back(element.number());
            t.massRange = std::move(range);
        } catch (const std::exception&) {
        }
    }
    t.weight = object.decodeDouble("weight");
    t.isotopologue = object.decodeBool("isotopologue");
    if (const auto m = object.decodeObject("molecule"); nested && isMolecule(m)) t.molecule = molecule(m);
    if (const auto m = object.decodeObject("alternative"); nested && isMolecule(m)) t.alternatives = std::vector{molecule(m)};
    // Read after the single "alternative" and replaces it when every entry is a molecule. An empty
    // array passes that test too and gives an empty list; one entry of another class keeps the
    // earlier value.
    if (const auto list = nested ? elements(object, "alternatives") : std::nullopt) {
        std::vector<Molecule> alternatives;
        bool allMolecules = true;
        for (const auto& element : *list) allMolecules = allMolecules && isMolecule(element);
        if (allMolecules) {
            for (const auto& element : *list) alternatives.push_back(molecule(element));
            t.alternatives = std::move(alternatives);
        }
    }
    t.degreeOfIonisation = object.decodeInteger("degreeOfIonisation");
    t.descriptiveString = text(object, "descriptiveString");
    t.canTrigger = object.decodeBool("canTrigger");
    // This is where a cycle can close: line type, cluster ion, cluster type, line type. With line
    // types at depths 1, 4, 7, 10, 13 and 16, the cluster ion at 17 reads its length but no
    // cluster type.
    if (const auto ion = object.decodeObject("clusterIon"); nested && isClusterIon(ion)) t.clusterIon = clusterIon(ion);
    t.unknownStructure = object.decodeBool("unknownStructure");
    t.descriptiveName = text(object, "descriptiveName");
    t.shortName = text(object, "shortName");
    t.iuapacName = text(object, "iuapacName");
    t.note = text(object, "note");
    t.source = text(object, "source");
    const int64_t ion = object.decodeInteger("ionType");
    // 1 is an anion and 2 undefined; any other number, 0 included, reads as a cation.
    t.ionType = ion == 1 ? Support::IonType::anion : ion == 2 ? Support::IonType::undefined : Support::IonType::cation;
    t.pubChem = text(object, "pubChem");
    // Each property passes its own current value as the fallback, so what a new line type starts
    // with survives an unreadable entry.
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
    // The unit kind is spelled out because there is no fallback argument to deduce it from.
    t.brinellHardness = measurements<CustomUnits::UnitPressure>(object, "brinellHardness");
    t.vickersHardness = measurements<CustomUnits::UnitPressure>(object, "vickersHardness");
    const int64_t crystal = object.decodeInteger("cristalStructure");
    // Numbers outside 0 to 10 become undefined instead of being cast; the magnetic ordering below
    // does the same outside 0 to 4.
    t.cristalStructure = crystal >= 0 && crystal <= 10 ? CrystalStructure(crystal) : CrystalStructure::undefined;
    const int64_t ordering = object.decodeInteger("magneticOrdering");
    t.magneticOrdering = ordering >= 0 && ordering <= 4 ? MagneticOrdering(ordering) : MagneticOrdering::undefined;
    return t;
}

// The halves are read independently, and one that is not a line type keeps its initial value. No
// depth guard is needed here because lineType counts its own.
LineTypeRatio ratio(const Object& object) {
    LineTypeRatio made;
    if (const auto upper = object.decodeObject("upper"); isLineType(upper)) made.upper = lineType(upper);
    if (const auto lower = object.decodeObject("lower"); isLineType(lower)) made.lower = lineType(lower);
    return made;
}

} // namespace Chemistry::LegacyArchive
