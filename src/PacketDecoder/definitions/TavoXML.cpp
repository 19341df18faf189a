/*
 * Holds the table of frames per definition file and finds a frame's file by scanning that same
 * table, so a new frame needs a single entry here to work both ways.
 */
#include "PacketDecoder/definitions/TavoXML.hpp"

#include <stdexcept>

namespace PacketDecoder {

const std::vector<TavoXMLEntryPoint>& entryPoints(TavoXML file) {
    using E = TavoXMLEntryPoint;
    // The row number is the TavoXML value: statusPackets is 5 and picks the sixth row. Reordering
    // the enum without the rows would pair files with the wrong frames.
    static const std::vector<E> lists[] = {
        {E::adcRegisterEntryPoint, E::metaHKEntryPoint, E::catalogListEntryPoint, E::catalogHeaderEntryPoint,
         E::catalogHeaderFSW8EntryPoint, E::scienceFetchEntryPoint},
        {E::dumpEntryPoint, E::dwellEntryPoint, E::tableEntryPoint},
        {E::commandLogEntryPoint, E::eventLogEntryPoint, E::postMortemLogEntryPoint, E::eventMessageEntryPoint},
        {E::hwEntryPoint},
        {E::swEntryPoint},
        {E::statusEntryPoint},
    };
    return lists[static_cast<size_t>(file)];
}

TavoXML xml(TavoXMLEntryPoint entryPoint) {
    for (auto file : Support::allCases<TavoXML>())
        for (auto listed : entryPoints(file))
            if (listed == entryPoint) return file;
    throw std::logic_error("No matching XML for frame " + std::string(Support::text(entryPoint)));
}

} // namespace PacketDecoder
