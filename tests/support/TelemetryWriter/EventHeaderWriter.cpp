/*
 * Packs the numeric fields of an event header into its words, then into bytes. Nearly every value
 * passes through one range-checking helper, so a value that does not fit its bits throws instead
 * of damaging the field beside it. The checks run when the words are built, not when the fields
 * are set. Words that nothing is assigned to stay zero.
 */
#include "TelemetryWriter/EventHeaderWriter.hpp"

#include <stdexcept>

namespace TelemetryWriter {

namespace {
// Shifts a value to its place in a word. It checks the value against the width only; that fields
// combined in one word do not overlap is up to the caller's positions.
uint32_t field(int64_t value, int lowest, int width) {
    // The mask is 64 bits wide so that a width of 32 works too; a 32-bit shift by 32 would be
    // undefined.
    const uint64_t mask = (uint64_t(1) << width) - 1;
    if (value < 0 || uint64_t(value) > mask) throw std::invalid_argument("EventHeaderWriter: field out of range");
    return uint32_t(uint64_t(value) << lowest);
}
} // namespace

// The counts are stored as given. A count of 0 is accepted here and throws only in words(), where
// one is subtracted.
EventHeaderWriter EventHeaderWriter::withBlocks(int64_t hsPre, int64_t hsPost, int64_t lsPre, int64_t lsPost,
                                                int64_t eventNumber) {
    EventHeaderWriter writer;
    writer.fields.hsPreTriggerBlocksNumber = hsPre;
    writer.fields.hsPostTriggerBlocksNumber = hsPost;
    writer.fields.lsPreTriggerBlocksNumber = lsPre;
    writer.fields.lsPostTriggerBlocksNumber = lsPost;
    writer.fields.eventNumber = eventNumber;
    return writer;
}

std::vector<uint32_t> EventHeaderWriter::words() const {
    const auto& f = fields;
    // Zero-filled first, so unused words and the gaps between fields are written as zeros. The
    // count must reach 64, since word 63 is assigned below.
    std::vector<uint32_t> w(Shardmill::EventHeaderFields::wordCount, 0);
    w[0] = field(f.packetLength, 0, 32);
    // The timestamp fills two words, high half first, and is not range-checked: its 64 bits are
    // passed on as they are.
    w[1] = uint32_t(uint64_t(f.timestamp) >> 32);
    w[2] = uint32_t(uint64_t(f.timestamp));
    // Bits 20 to 27 and bit 31 stay zero between and above these fields.
    w[3] = field(f.eventNumber, 0, 16) | field(f.triggerIdRaw, 16, 4) | field(f.triggerOffset, 28, 3);
    // Block counts are stored minus one, so 6 bits carry 1 to 64 and 4 bits carry 1 to 16. A count
    // of 64 is written as 63; 0 becomes -1 and 65 becomes 64, and both throw.
    w[4] = field(f.lsPostTriggerBlocksNumber - 1, 0, 6) | field(f.lsPreTriggerBlocksNumber - 1, 6, 6) |
           field(f.hsPostTriggerBlocksNumber - 1, 12, 4) | field(f.hsPreTriggerBlocksNumber - 1, 16, 4) |
           field(f.deadTimeShift, 20, 4) | field(f.deadTimeBlocksBase, 24, 6);
    // Writes the two words of one trigger channel. Both are filled completely: 10 + 11 + 11 bits,
    // then four times 8.
    auto trigger = [&](size_t at, int64_t level, int64_t nmax12, int64_t nmin12, int64_t nmax2, int64_t nmin2,
                       int64_t nmax1, int64_t nmin1) {
        w[at] = field(level, 22, 10) | field(nmax12, 11, 11) | field(nmin12, 0, 11);
        w[at + 1] = field(nmax2, 24, 8) | field(nmin2, 16, 8) | field(nmax1, 8, 8) | field(nmin1, 0, 8);
    };
    trigger(5, f.adc0iTrigLevel, f.adc0iTrigNmax12, f.adc0iTrigNmin12, f.adc0iTrigNmax2, f.adc0iTrigNmin2,
            f.adc0iTrigNmax1, f.adc0iTrigNmin1);
    trigger(7, f.adc0qTrigLevel, f.adc0qTrigNmax12, f.adc0qTrigNmin12, f.adc0qTrigNmax2, f.adc0qTrigNmin2,
            f.adc0qTrigNmax1, f.adc0qTrigNmin1);
    trigger(9, f.adc1qTrigLevel, f.adc1qTrigNmax12, f.adc1qTrigNmin12, f.adc1qTrigNmax2, f.adc1qTrigNmin2,
            f.adc1qTrigNmax1, f.adc1qTrigNmin1);
    w[11] = field(f.lsadcTrigMin, 0, 8) | field(f.lsadcTrigLevel, 8, 12);
    // Three 2-bit modes lie at the bottom and the polarity flag alone in the top bit.
    w[12] = field(f.adc0iTriggerModeRaw, 0, 2) | field(f.adc0qTriggerModeRaw, 2, 2) |
            field(f.adc1qTriggerModeRaw, 4, 2) | (f.hvpsPolarityStatus ? 0x80000000u : 0u);
    // Three 10-bit values per word, the first in the lowest bits; bits 30 and 31 stay zero.
    w[17] = field(f.adc0iMax, 0, 10) | field(f.adc0qMax, 10, 10) | field(f.adc1qMax, 20, 10);
    w[18] = field(f.adc0iMin, 0, 10) | field(f.adc0qMin, 10, 10) | field(f.adc1qMin, 20, 10);
    // Here the minimum lies in the low 12 bits and the maximum directly above it, with the top 8
    // bits zero.
    w[19] = field(f.lsAdc0Min, 0, 12) | field(f.lsAdc0Max, 12, 12);
    w[20] = field(f.lsAdc1Min, 0, 12) | field(f.lsAdc1Max, 12, 12);
    w[21] = field(f.lsAdc2Min, 0, 12) | field(f.lsAdc2Max, 12, 12);
    w[22] = field(f.adc0iTriggerFifoDelay, 0, 10) | field(f.adc0qTriggerFifoDelay, 10, 10) |
            field(f.adc1qTriggerFifoDelay, 20, 10);
    w[23] = field(f.adc0iSampleDelay, 0, 10) | field(f.adc0qSampleDelay, 10, 10) | field(f.adc1qSampleDelay, 20, 10);
    w[24] = field(f.adc0iTransistionCount, 0, 10) | field(f.adc0qTransistionCount, 10, 10) |
            field(f.adc1qTransistionCount, 20, 10);
    // Puts eight 12-bit readings into four words, the even channel in bits 0 to 11 and the odd one
    // in bits 16 to 27. It reads eight values unconditionally, so each list must have that many.
    auto channels = [&](size_t first, std::initializer_list<int64_t> values) {
        std::vector<int64_t> v(values);
        for (size_t i = 0; i < 4; ++i) w[first + i] = field(v[2 * i], 0, 12) | field(v[2 * i + 1], 16, 12);
    };
    channels(25, {f.procHkAdcChannel0, f.procHkAdcChannel1, f.procHkAdcChannel2, f.procHkAdcChannel3,
                  f.procHkAdcChannel4, f.procHkAdcChannel5, f.procHkAdcChannel6, f.procHkAdcChannel7});
    channels(29, {f.hvpsHkAdcChannel0, f.hvpsHkAdcChannel1, f.hvpsHkAdcChannel2, f.hvpsHkAdcChannel3,
                  f.hvpsHkAdcChannel4, f.hvpsHkAdcChannel5, f.hvpsHkAdcChannel6, f.hvpsHkAdcChannel7});
    channels(33, {f.lvpsHkAdc0Channel0, f.lvpsHkAdc0Channel1, f.lvpsHkAdc0Channel2, f.lvpsHkAdc0Channel3,
                  f.lvpsHkAdc0Channel4, f.lvpsHkAdc0Channel5, f.lvpsHkAdc0Channel6, f.lvpsHkAdc0Channel7});
    channels(37, {f.lvpsHkAdc1Channel0, f.lvpsHkAdc1Channel1, f.lvpsHkAdc1Channel2, f.lvpsHkAdc1Channel3,
                  f.lvpsHkAdc1Channel4, f.lvpsHkAdc1Channel5, f.lvpsHkAdc1Channel6, f.lvpsHkAdc1Channel7});
    channels(41, {f.lvpsHkAdc2Channel0, f.lvpsHkAdc2Channel1, f.lvpsHkAdc2Channel2, f.lvpsHkAdc2Channel3,
                  f.lvpsHkAdc2Channel4, f.lvpsHkAdc2Channel5, f.lvpsHkAdc2Channel6, f.lvpsHkAdc2Channel7});
    // The build number takes the whole last word and skips the range check.
    w[63] = f.fpgaVersionRaw;
    return w;
}

std::vector<uint8_t> EventHeaderWriter::bytes() const {
    std::vector<uint8_t> out;
    appendBigEndian(out, words());
    return out;
}

// Shifts instead of copying memory, so the byte order does not depend on the host: 0x01020304
// gives 01 02 03 04. Existing content of the buffer is kept.
void appendBigEndian(std::vector<uint8_t>& bytes, const std::vector<uint32_t>& words) {
    for (uint32_t w : words) {
        bytes.push_back(uint8_t(w >> 24));
        bytes.push_back(uint8_t(w >> 16));
        bytes.push_back(uint8_t(w >> 8));
        bytes.push_back(uint8_t(w));
    }
}

} // namespace TelemetryWriter
