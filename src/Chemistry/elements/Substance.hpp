#pragma once
// A solvent or solute of an ice target: the eight built-in substances with
// fixed identities, by which targets name their solvent and solutes.
//
// Keyed form: "id", "name", "iuapacName", "pubChem", "shortName",
// "molecule" (the molecule's keyed form), all required.

#include <optional>
#include <string>
#include <vector>

#include "Chemistry/elements/Molecule.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"

namespace Chemistry {

class Substance {
public:
    Substance(Support::UUID id, std::string name, std::string iuapacName, std::string pubChem, std::string shortName,
              Molecule molecule);

    const Support::UUID& id() const { return id_; }
    std::string name;
    std::string iuapacName;
    std::string pubChem;
    std::string shortName;
    Molecule molecule;

    // The built-in substance with that identity (a copy); none otherwise.
    static std::optional<Substance> substance(const std::optional<Support::UUID>& uuid);

    static const Substance& water();
    static const Substance& methanol();
    static const Substance& ethanol();
    static const Substance& ammonia();
    static const Substance& sodiumChloride();
    static const Substance& glycine();
    static const Substance& lysine();
    static const Substance& arginine();
    // The eight, in the order above.
    static const std::vector<Substance>& builtIns();

    void encode(Support::Encoder& encoder) const;
    static Substance decode(const Support::Decoder& decoder);

private:
    Support::UUID id_;
};

} // namespace Chemistry
