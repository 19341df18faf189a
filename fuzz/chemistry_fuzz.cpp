// Feeds arbitrary bytes to the chemistry library's readers of outside text:
// the descriptive-string reader, the structural-formula reader, the display
// token reader, the periodic-table entry reader (through the property-list
// reader), the readers of colour and cluster-ion blobs, and the readers of
// line types, ratios and catalogs in old object-graph archives. The first byte
// chooses the reader. Bad input may be logged and give no result, or fail
// with the readers' DecodingError; nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>
#include <string_view>

#include "Chemistry/clusters/ClusterIon.hpp"
#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/clusters/CompositionTypeLibrary.hpp"
#include "Chemistry/catalogs/Color.hpp"
#include "Chemistry/elements/Element.hpp"
#include "Chemistry/catalogs/LegacyArchives.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/elements/Molecule.hpp"
#include "Chemistry/elements/StructFormula.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] { return setenv("CORVALE_LOG_LEVEL", "off", 1) == 0; }();
    (void)quiet;
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 7) {
    case 0: {
        const auto [atoms, degree] = Chemistry::Molecule::parseDescriptiveString(text);
        if (atoms) {
            const Chemistry::Molecule molecule(std::nullopt, *atoms, 1, 1, std::string(text));
            (void)molecule.mass();
            (void)molecule.formulaStringIDL();
            (void)molecule.isotopologueAbundance(false, 0);
            (void)molecule.numberOfIsotopologues();
        }
        (void)degree;
        break;
    }
    case 1: {
        Chemistry::StructFormula formula;
        int64_t degree = 0;
        formula.build(text, 6, 7, true, degree);
        (void)formula.atoms();
        (void)formula.descriptiveString();
        (void)formula.displayString();
        break;
    }
    case 2: {
        const auto atom = Chemistry::Atom::fromDisplayToken(text);
        (void)atom->displayString();
        (void)atom->checkMassNumber(true);
        break;
    }
    case 4:
        try {
            if (const auto color = Chemistry::Color::fromBlob(std::span(data + 1, size - 1)))
                (void)color->platformColor();
        } catch (const Support::DecodingError&) {
        }
        break;
    case 5:
        try {
            if (const auto ion = Chemistry::ClusterIon::fromBlob(std::span(data + 1, size - 1))) (void)ion->length;
        } catch (const Support::DecodingError&) {
        }
        break;
    case 6:
        try {
            const auto root = Support::KeyedUnarchiver(std::span(data + 1, size - 1)).rootObject();
            (void)Chemistry::LegacyArchive::lineType(root).description();
            (void)Chemistry::LegacyArchive::ratio(root).description();
            (void)Chemistry::LineTypeLibrary::fromLegacyArchive(root)->catalogItems();
            (void)Chemistry::ClusterTypeLibrary::fromLegacyArchive(root)->catalogItems();
            (void)Chemistry::CompositionTypeLibrary::fromLegacyArchive(root)->compositionTypeNames();
        } catch (const Support::DecodingError&) {
        }
        break;
    default:
        try {
            const auto root = Support::PropertyListSerialization::value(std::span(data + 1, size - 1));
            if (root.kind() == Support::CodingValue::Kind::array)
                for (const auto& item : root.array())
                    if (item.kind() == Support::CodingValue::Kind::dictionary)
                        (void)Chemistry::Element::fromDictionary(item.dictionary()).description();
        } catch (const Support::DecodingError&) {
        }
        break;
    }
    return 0;
}
