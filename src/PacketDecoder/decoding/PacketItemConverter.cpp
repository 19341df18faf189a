/*
 * Turns raw digital numbers into engineering values and builds the converters that do so from
 * definition documents. Reading makes two passes: plain polynomials go into the dictionary first,
 * then segmented definitions take theirs out of it and keep them as pieces with DN bounds.
 * Converting then evaluates either the converter's own polynomial or that of the piece whose range
 * holds the DN.
 */
#include "PacketDecoder/decoding/PacketItemConverter.hpp"

#include <cmath>

#include "PacketDecoder/PacketDecoderError.hpp"

namespace PacketDecoder {

// With coefficients {1, 2, 0.5} and DN 4 the sum is 1 + 8 + 8 = 17. DN 0 yields c0, as std::pow(0,
// 0) is 1, and an empty list yields 0.
double PacketItemConverter::evaluatePolynomial(int64_t dn, const std::vector<double>& coefficients) {
    double sum = 0.0;
    const double x = double(dn);
    for (size_t i = 0; i < coefficients.size(); ++i) sum = sum + coefficients[i] * std::pow(x, double(i));
    return sum;
}

double PacketItemConverter::convert(int64_t dn) const {
    if (segments.empty()) return evaluatePolynomial(dn, coefficients);
    // The first matching piece wins, so with pieces 0 to 10 and 10 to 20 a DN of 10 uses the
    // first.
    for (const auto& piece : segments)
        if (piece.segment && piece.segment->lowerBound <= dn && dn <= piece.segment->upperBound)
            return evaluatePolynomial(dn, piece.coefficients);
    throw PacketDecoderError(PacketDecoderError::Case::outsideOfRange, std::nullopt,
                             "DN: " + std::to_string(dn) + " is outside of " + name + "'s range");
}

PacketItemConverters PacketItemConverter::readConverters(const DefinitionDocument& document) {
    PacketItemConverters converters;
    for (const auto& poly : document.definitions("euPoly")) {
        const auto name = attribute(poly, "name");
        if (!name) continue;
        PacketItemConverter converter;
        converter.name = *name;
        for (const auto& coeff : children(poly, "coeff")) {
            const auto index = attribute(coeff, "index");
            if (!index || !parseDecimal(*index)) continue;
            const auto valueText = attribute(coeff, "value");
            const auto value = valueText ? parseDouble(*valueText) : std::nullopt;
            if (!value) continue;
            converter.coefficients.push_back(*value);
        }
        converters.insert_or_assign(*name, std::move(converter));
    }
    for (const auto& segmented : document.definitions("euSegmented")) {
        const auto name = attribute(segmented, "name");
        if (!name) continue;
        std::vector<PacketItemConverter> pieces;
        for (const auto& segment : children(segmented, "segment")) {
            const auto eu = attribute(segment, "eu");
            if (!eu) continue;
            const auto found = converters.find(*eu);
            if (found == converters.end()) continue;
            const auto lowText = attribute(segment, "low"), highText = attribute(segment, "high");
            const auto low = lowText ? parseDecimal(*lowText) : std::nullopt;
            const auto high = highText ? parseDecimal(*highText) : std::nullopt;
            // Checked before the polynomial is taken, so a segment with unusable bounds leaves it
            // in the dictionary.
            if (!low || !high) continue;
            PacketItemConverter piece;
            piece.segment = Segment{*low, *high};
            piece.name = *eu;
            // Move the coefficients out before erasing: erase destroys the entry that found points
            // to.
            piece.coefficients = std::move(found->second.coefficients);
            converters.erase(found);
            pieces.push_back(std::move(piece));
        }
        // Storing a converter without pieces would make convert treat it as a plain polynomial
        // with no coefficients and return 0 for every DN.
        if (pieces.empty()) continue;
        PacketItemConverter converter;
        converter.name = *name;
        converter.segments = std::move(pieces);
        converters.insert_or_assign(*name, std::move(converter));
    }
    return converters;
}

PacketItemConverters PacketItemConverter::extractConverters(const std::vector<std::string>& files,
                                                            const DefinitionDirectory& assets) {
    return loadDefinitionSet<PacketItemConverter>(files, assets, "PacketItemConverter.getXML(with:assets:)",
                                                  __LINE__, "Failed to extract item converter: ",
                                                  &PacketItemConverter::readConverters);
}

} // namespace PacketDecoder
