/*
 * Keeps the file-to-frame table in one place and answers the reverse question by searching it, so
 * the two directions cannot disagree.
 */
#include "PacketDecoder/definitions/RumaXML.hpp"

#include <stdexcept>

namespace PacketDecoder {

const std::vector<RumaXMLEntryPoint>& entryPoints(RumaXML file) {
    using E = RumaXMLEntryPoint;
    // Indexed by the enum's numeric value, so the rows must stay in RumaXML's declaration order:
    // hwPackets is 3 and picks the fourth row.
    static const std::vector<E> lists[] = {
        {E::adcRegisterEntryPoint, E::scienceEntryPoint},
        {E::dumpEntryPoint, E::dwellEntryPoint, E::ftableEntryPoint, E::autonomyEntryPoint},
        {E::commandLogEntryPoint, E::eventLogEntryPoint, E::postMortemLogEntryPoint, E::eventMessageEntryPoint},
        {E::hwEntryPoint},
        {E::swEntryPoint},
        {E::analogHkEntryPoint},
    };
    return lists[static_cast<size_t>(file)];
}

RumaXML xml(RumaXMLEntryPoint entryPoint) {
    for (auto file : Support::allCases<RumaXML>())
        for (auto listed : entryPoints(file))
            if (listed == entryPoint) return file;
    // Reached only when an entry point is listed in no row of the table.
    throw std::logic_error("No matching XML for frame " + std::string(Support::text(entryPoint)));
}

} // namespace PacketDecoder
