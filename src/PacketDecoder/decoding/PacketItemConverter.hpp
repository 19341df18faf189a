#pragma once
// A converter from raw digital numbers to engineering values: one polynomial
// in the DN (`euPoly`), or a segmented converter (`euSegmented`) whose pieces
// each cover an inclusive DN range with a polynomial of their own.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "PacketDecoder/decoding/RevisedContainer.hpp"
#include "PacketDecoder/definitions/DefinitionDocument.hpp"

namespace PacketDecoder {

struct PacketItemConverter;
// By name.
using PacketItemConverters = RevisedContainer<std::map<std::string, PacketItemConverter>>;

struct PacketItemConverter {
    struct Segment {
        int64_t lowerBound = 0;
        int64_t upperBound = 0;
        friend bool operator==(const Segment&, const Segment&) = default;
    };

    std::vector<PacketItemConverter> segments; // the pieces of a segmented converter
    std::optional<Segment> segment;            // the DN range of a piece
    std::string name;
    std::vector<double> coefficients;          // c0, c1, ... of a polynomial

    friend bool operator==(const PacketItemConverter&, const PacketItemConverter&) = default;

    // The engineering value of a DN; a DN outside every piece of a segmented
    // converter throws `outsideOfRange` "DN: <dn> is outside of <name>'s range".
    double convert(int64_t dn) const;
    // c0 + c1·dn + c2·dn² + ..., summed in index order from 0.0.
    static double evaluatePolynomial(int64_t dn, const std::vector<double>& coefficients);

    // The converters of the listed files, merged in list order. An unreadable
    // file throws `extractionError` "Failed to extract item converter: ...".
    static PacketItemConverters extractConverters(const std::vector<std::string>& files,
                                                                        const DefinitionDirectory& assets);
    // All `euPoly` elements of one document first, then all `euSegmented`; a
    // segment takes the polynomial it names out of the dictionary.
    static PacketItemConverters readConverters(const DefinitionDocument& document);
};


} // namespace PacketDecoder
