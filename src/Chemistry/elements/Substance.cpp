/*
 * Provides a fixed set of substances and the coding of a Substance to and from a keyed container.
 * The built-in list is made from a table of literals on first use, each formula text being parsed
 * into a molecule, and then stays unchanged. The named accessors and the look-up by id both read
 * that list.
 */
#include "Chemistry/elements/Substance.hpp"

#include <array>

namespace Chemistry {

namespace {

struct BuiltIn {
    const char* id;
    const char* name;
    const char* iuapacName;
    const char* pubChem;
    const char* shortName;
    const char* formula;
};

// The accessors further down pick entries by position, so new ones belong at the end. The ids are
// the look-up keys of substance() and are also written by encode, so they should stay as they are.
constexpr std::array<BuiltIn, 8> table{{
    {"EA9D4691-D481-4E15-A18F-1E299B9E607F", "Water", "Water", "962", "H2O", "H!L2!NO"},
    {"56BC8049-EA47-4048-B731-4972C7381C2B", "Methanol", "Methanol", "887", "", "CH!L3!NOH"},
    {"072ED36B-070C-497E-9AF7-B5076EA1490C", "Ethanol", "Ethanol", "702", "", "CH!L3!NCH!L2!NOH"},
    {"F3E68DC1-F8A5-4091-B5DD-B0BF2AB78186", "Ammonia", "Ammonia", "222", "NH4", "NH!L4!N"},
    {"E6443337-2B68-40F2-A347-85418F5BD43A", "Sodium Chloride", "Sodium chloride", "5234", "Salt", "NaCl"},
    {"F619D70D-7258-43F1-947A-21A94FCBFF18", "Glycine", "2-aminoacetic acid", "750", "Gly", "C!L2!NH!L5!NNO!L2!N"},
    {"F9DEBB82-C55D-4C2E-B9AE-5B83F3E282FE", "Lysine", "Lysine", "866", "Lys", "C!L6!NH!L14!NN!L2!NO!L2!N"},
    {"14DAB218-4B3D-4B48-A094-DA8FC13A2107", "Arginine", "Arginine", "232", "Arg", "C!L6!NH!L14!NN!L4!NO!L2!N"},
}};

// The id must be a readable UUID, since the parse result is dereferenced directly. A formula that
// yields no atoms gives a molecule with an empty atom list.
Substance make(const BuiltIn& entry) {
    auto [atoms, degree] = Molecule::parseDescriptiveString(entry.formula);
    (void)degree;
    Molecule molecule(std::nullopt, atoms.value_or(AtomList{}), 1.0, 1, entry.formula);
    // The abundance is worked out by the molecule itself, so it can be set only after
    // construction.
    molecule.abundance = molecule.isotopologueAbundance(false, 0.0);
    return Substance(*Support::UUID::parse(entry.id), entry.name, entry.iuapacName, entry.pubChem, entry.shortName,
                     std::move(molecule));
}

} // namespace

// Inside the initialisers the moved name is the parameter, which hides the member of the same
// name.
Substance::Substance(Support::UUID id, std::string name, std::string iuapacName, std::string pubChem,
                     std::string shortName, Molecule molecule)
    : name(std::move(name)), iuapacName(std::move(iuapacName)), pubChem(std::move(pubChem)),
      shortName(std::move(shortName)), molecule(std::move(molecule)), id_(id) {}

const std::vector<Substance>& Substance::builtIns() {
    // Initialised once, even with several threads calling, and never changed, so the references
    // from the accessors stay valid.
    static const std::vector<Substance> all = [] {
        std::vector<Substance> list;
        for (const auto& entry : table) list.push_back(make(entry));
        return list;
    }();
    return all;
}

const Substance& Substance::water() { return builtIns()[0]; }
const Substance& Substance::methanol() { return builtIns()[1]; }
const Substance& Substance::ethanol() { return builtIns()[2]; }
const Substance& Substance::ammonia() { return builtIns()[3]; }
const Substance& Substance::sodiumChloride() { return builtIns()[4]; }
const Substance& Substance::glycine() { return builtIns()[5]; }
const Substance& Substance::lysine() { return builtIns()[6]; }
const Substance& Substance::arginine() { return builtIns()[7]; }

// Searches the built-in list only and returns a copy; a missing or unknown id gives nullopt.
std::optional<Substance> Substance::substance(const std::optional<Support::UUID>& uuid) {
    if (!uuid) return std::nullopt;
    for (const auto& s : builtIns())
        if (s.id() == *uuid) return s;
    return std::nullopt;
}

// The keys must match those in decode letter for letter, "iuapacName" included.
void Substance::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("id", id_);
    c.encode("name", name);
    c.encode("iuapacName", iuapacName);
    c.encode("pubChem", pubChem);
    c.encode("shortName", shortName);
    c.encode("molecule", molecule);
}

// Builds the substance from the stored fields alone, without consulting the built-in entry of the
// same id.
Substance Substance::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    auto id = c.decode<Support::UUID>("id");
    auto name = c.decode<std::string>("name");
    auto iuapacName = c.decode<std::string>("iuapacName");
    auto pubChem = c.decode<std::string>("pubChem");
    auto shortName = c.decode<std::string>("shortName");
    auto molecule = c.decode<Molecule>("molecule");
    return Substance(id, std::move(name), std::move(iuapacName), std::move(pubChem), std::move(shortName),
                     std::move(molecule));
}

} // namespace Chemistry
