/*
 * Ties each header value to the item name that the frame decoder's elements carry. The header
 * parse passes an enumerator to `TavoCatalogHeader::value`, which takes the item name from the
 * table for its lookup and the case name for its error message. An enumerator therefore works only
 * together with its row in the table.
 */
#pragma once
// The names under which the Tavo catalog-header frame of the science packet
// definitions defines each header value. The raw value is the frame item's
// name (spelt as the definitions spell it, "CATHDRLSCPLIP" included); the
// text is the case name, which the header parse's messages show.

#include <array>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace PacketDecoder {

// The cases name what the parse reads, not where it is stored: the order here differs from the
// field order of the header, where `fpgaVersion` and `noiseCategory` precede the event markers.
enum class TavoCatalogHeaderItems {
    aid,
    numberOfCatalogItems,
    blockCount,
    // This and the next one go into `TavoCatalogHeader` itself rather than its base, so the
    // published summary lacks them. The first, rounded down to a multiple of 64, is the reference
    // from which event decoding starts.
    firstEventInstrumentTimeSeconds,
    lastEventInstrumentTimeSeconds,
    // Read as one number and accepted from 0 to 255, then turned into the set of channels.
    processedChannels,
    tofPeakWidth,
    tofPeakMin,
    tofSamplesForMean,
    csaSamplesForMean,
    tofSkipBlocksForMean,
    csaSkipBlocksForMean,
    minTofSampleNumberForClipping,
    minCSASampleNumberForClipping,
    minTofPretriggerBlocks,
    minTofPosttriggerBlocks,
    minCsaPretriggerBlocks,
    minCsaPosttriggerBlocks,
    minTofMaxAmplitudeOffset,
    minCsaMaxAmplitudeOffset,
    noiseCategory,
    firstEventNumber,
    firstEventSeconds,
    firstEventTicks,
    lastEventNumber,
    lastEventSeconds,
    lastEventSubseconds,
    overflowEventNumber,
    overflowEventSeconds,
    overflowEventSubseconds,
    outOfOrderEventNumber,
    outOfOrderEventSeconds,
    outOfOrderEventSubseconds,
    fpgaVersion,
    // Read through `counts`, which takes the element's array instead of its raw value and fills
    // `eventsPerCategory`.
    categoryCount,
};

} // namespace PacketDecoder

// Stands outside `PacketDecoder` because a specialization has to be declared in a namespace that
// encloses the primary template. It must be visible before code asks for the raw value or text of
// a case.
template <> struct Support::EnumTable<PacketDecoder::TavoCatalogHeaderItems> {
    using E = PacketDecoder::TavoCatalogHeaderItems;
    // One row per enumerator, in the same order: the case, the item name, the case name. The item
    // names have to match the frame's exactly, so "TAVO_CATHDRFPGAVER" keeps its longer prefix. A
    // new case needs a row and a higher count; more rows than the count do not compile.
    static constexpr std::array<EnumEntry<E, std::string_view>, 35> entries{{
        {E::aid, "CATHDRAID", "aid"},
        {E::numberOfCatalogItems, "CATHDREVTCNT", "numberOfCatalogItems"},
        {E::blockCount, "CATHDRBLOCKCNT", "blockCount"},
        {E::firstEventInstrumentTimeSeconds, "CATHDRSTARTTIME", "firstEventInstrumentTimeSeconds"},
        {E::lastEventInstrumentTimeSeconds, "CATHDRENDTIME", "lastEventInstrumentTimeSeconds"},
        {E::processedChannels, "CATHDRPROCCHANS", "processedChannels"},
        {E::tofPeakWidth, "CATHDRPEAKWIDTH", "tofPeakWidth"},
        {E::tofPeakMin, "CATHDRPEAKMIN", "tofPeakMin"},
        {E::tofSamplesForMean, "CATHDRHSSAMPLES", "tofSamplesForMean"},
        {E::csaSamplesForMean, "CATHDRLSSAMPLES", "csaSamplesForMean"},
        {E::tofSkipBlocksForMean, "CATHDRHSBLKCNT", "tofSkipBlocksForMean"},
        {E::csaSkipBlocksForMean, "CATHDRLSBLKCNT", "csaSkipBlocksForMean"},
        {E::minTofSampleNumberForClipping, "CATHDRHSCLIP", "minTofSampleNumberForClipping"},
        {E::minCSASampleNumberForClipping, "CATHDRLSCPLIP", "minCSASampleNumberForClipping"},
        {E::minTofPretriggerBlocks, "CATHDRHSPREMIN", "minTofPretriggerBlocks"},
        {E::minTofPosttriggerBlocks, "CATHDRHSPOSTMIN", "minTofPosttriggerBlocks"},
        {E::minCsaPretriggerBlocks, "CATHDRLSPREMIN", "minCsaPretriggerBlocks"},
        {E::minCsaPosttriggerBlocks, "CATHDRLSPOSTMIN", "minCsaPosttriggerBlocks"},
        {E::minTofMaxAmplitudeOffset, "CATHDRHSMINDELTA", "minTofMaxAmplitudeOffset"},
        {E::minCsaMaxAmplitudeOffset, "CATHDRLSMINDELTA", "minCsaMaxAmplitudeOffset"},
        {E::noiseCategory, "CATHDRNOISECAT", "noiseCategory"},
        {E::firstEventNumber, "CATHDRFIRSTEVT", "firstEventNumber"},
        {E::firstEventSeconds, "CATHDRFIRSTSEC", "firstEventSeconds"},
        {E::firstEventTicks, "CATHDRFIRSTSUB", "firstEventTicks"},
        {E::lastEventNumber, "CATHDRLASTEVT", "lastEventNumber"},
        {E::lastEventSeconds, "CATHDRLASTSEC", "lastEventSeconds"},
        {E::lastEventSubseconds, "CATHDRLASTSUB", "lastEventSubseconds"},
        {E::overflowEventNumber, "CATHDROVREVT", "overflowEventNumber"},
        {E::overflowEventSeconds, "CATHDROVRSEC", "overflowEventSeconds"},
        {E::overflowEventSubseconds, "CATHDROVRSUB", "overflowEventSubseconds"},
        {E::outOfOrderEventNumber, "CATHDROOOEVT", "outOfOrderEventNumber"},
        {E::outOfOrderEventSeconds, "CATHDROOOSEC", "outOfOrderEventSeconds"},
        {E::outOfOrderEventSubseconds, "CATHDROOOSUB", "outOfOrderEventSubseconds"},
        {E::fpgaVersion, "TAVO_CATHDRFPGAVER", "fpgaVersion"},
        {E::categoryCount, "CATHDRCATEGORYCNT", "categoryCount"},
    }};
};
