/*
 * Ties each header value's name in code to the integer it is stored as and the description shown
 * for it. The enum supplies the names, and the table specialized below links them to integers and
 * texts by enumerator, not by position. Ordinals and stored integers agree up to 12 and differ by
 * one from there on, so a cast cannot replace the table. Both rise in the same order, so
 * CatalogData's map, which is sorted by ordinal, also runs in raw-value order.
 */
#pragma once
// The 33 header values of a Tavo science catalog: the processing settings of
// the flight software and the first, last, overflow and out-of-order events.
// Stored as the integer raw value; 13 names no parameter (the raw values run
// 0 to 12 and 14 to 33). The text is the description the catalogue shows.

#include <array>
#include <cstdint>

#include "Support/core/values/Enumeration.hpp"

namespace PacketHandler {

// No enumerator has an explicit value, so their order here is the sort order of CatalogData's
// parameter map. A new name needs its place in raw-value order and a row in the table.
enum class CatalogParameter {
    aid,
    numberOfCatalogItems,
    blockCount,
    // A mask of channels held in one integer, not a count; CatalogData finds the time-of-flight
    // channel from it.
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
    // The first name whose ordinal and stored value part: its ordinal is 13, but the table stores
    // it as 14.
    minTofPosttriggerBlocks,
    minCsaPretriggerBlocks,
    minCsaPosttriggerBlocks,
    minTofMaxAmplitudeOffset,
    minCsaMaxAmplitudeOffset,
    fswVersion,
    fpgaVersion,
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
};

} // namespace PacketHandler

// The specialization has to be declared before anything instantiates the table for this enum, so
// it stays in the same header.
template <>
struct Support::EnumTable<PacketHandler::CatalogParameter> {
    using C = PacketHandler::CatalogParameter;
    static constexpr std::string_view name = "CatalogParameter";
    // The size is written out by hand. A row too many does not compile, but a row too few may pass
    // unnoticed, so change both together.
    static constexpr std::array<EnumEntry<C, int64_t>, 33> entries{{
        {C::aid, 0, "The Application ID (AID)"},
        {C::numberOfCatalogItems, 1, "Number of events contained in this catalog"},
        {C::blockCount, 2, "Block count for this dataset, ignores mirrored blocks"},
        {C::processedChannels, 3, "Channels Processed"},
        {C::tofPeakWidth, 4, "Minimum TOF Peak Width samples"},
        {C::tofPeakMin, 5, "Percent of Amax as minimum criteria for peak"},
        {C::tofSamplesForMean, 6, "TOF sample count for Mean computation"},
        {C::csaSamplesForMean, 7, "CSA Sample count for Mean computation"},
        {C::tofSkipBlocksForMean, 8, "TOF blocks to skip to start mean computation"},
        {C::csaSkipBlocksForMean, 9, "CSA blocks to skip to start mean computation"},
        {C::minTofSampleNumberForClipping, 10, "TOF Samples at Maximum to determine clipping"},
        {C::minCSASampleNumberForClipping, 11, "CSA Samples at Maximum to determine clipping"},
        {C::minTofPretriggerBlocks, 12, "Minimum TOF Pre-Trigger Blocks"},
        {C::minTofPosttriggerBlocks, 14, "Minimum TOF Post-Trigger Blocks"},
        {C::minCsaPretriggerBlocks, 15, "Minimum CSA Pre-Trigger Blocks"},
        {C::minCsaPosttriggerBlocks, 16, "Minimum CSA Post-Trigger Blocks"},
        {C::minTofMaxAmplitudeOffset, 17, "TOF Minimum Delta between Mean and Max Amplitude"},
        {C::minCsaMaxAmplitudeOffset, 18, "CSA Minimum Delta between Mean and Max Amplitude"},
        {C::fswVersion, 19, "The FSW version used to record the catalog"},
        {C::fpgaVersion, 20, "Version of FPGA code"},
        {C::noiseCategory, 21, "First category to be considered noise for cataloging"},
        {C::firstEventNumber, 22, "First Event Number"},
        {C::firstEventSeconds, 23, "First Event Seconds"},
        {C::firstEventTicks, 24, "First Event Subseconds"},
        {C::lastEventNumber, 25, "Last Event Number"},
        {C::lastEventSeconds, 26, "Last Event Seconds"},
        {C::lastEventSubseconds, 27, "Last Event Subseconds"},
        {C::overflowEventNumber, 28, "Overflow Event Number"},
        {C::overflowEventSeconds, 29, "Overflow Event Seconds"},
        {C::overflowEventSubseconds, 30, "Overflow Event Subseconds"},
        {C::outOfOrderEventNumber, 31, "Out of order event number"},
        {C::outOfOrderEventSeconds, 32, "Out of order event seconds"},
        {C::outOfOrderEventSubseconds, 33, "Out of order event subseconds"},
    }};
};
