/*
 * Unpacks the 64 big-endian-read words of an event header into plain numeric fields, cutting each
 * bit field out with one helper. Values stay raw counts, apart from the block numbers, which are
 * stored one too low and corrected here. Local lambdas handle layouts that repeat: the trigger
 * set-up of three channels and the five groups of housekeeping channels. Trigger, mode and FPGA
 * numbers are kept raw for DustEventHeader::parse to turn into enumerations.
 */
#include "Shardmill/packet/EventHeaderFields.hpp"

#include <stdexcept>

namespace Shardmill {

namespace {
// Takes `width` bits starting at bit `lowest`, which must be below 32: bits(0x00051234, 16, 4) is
// 5. The mask is built in 64 bits, so even a width of 32 would not overflow the shift.
constexpr int64_t bits(uint32_t word, int lowest, int width) {
    return int64_t((word >> lowest) & ((uint64_t(1) << width) - 1));
}
} // namespace

EventHeaderFields EventHeaderFields::read(std::span<const uint32_t> w) {
    // Word 63 is read below, so a shorter span would be read past its end. DustEventHeader::parse
    // checks the length itself and returns none instead of reaching this throw.
    if (w.size() < wordCount) throw std::invalid_argument("EventHeaderFields: fewer than 64 words");
    EventHeaderFields f;
    f.packetLength = w[0];
    // The first word is widened before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    f.timestamp = int64_t(uint64_t(w[1]) << 32 | w[2]);
    f.eventNumber = bits(w[3], 0, 16);
    // The width of 4 matters: DustEventHeader::parse dereferences the enumeration lookup without a
    // test, relying on a value from 0 to 15.
    f.triggerIdRaw = uint32_t(bits(w[3], 16, 4));
    f.triggerOffset = bits(w[3], 28, 3);

    // Block counts are stored minus one, so a stored 0 means one block. The ls counts run from 1
    // to 64, the hs counts from 1 to 16.
    f.lsPostTriggerBlocksNumber = bits(w[4], 0, 6) + 1;
    f.lsPreTriggerBlocksNumber = bits(w[4], 6, 6) + 1;
    f.hsPostTriggerBlocksNumber = bits(w[4], 12, 4) + 1;
    f.hsPreTriggerBlocksNumber = bits(w[4], 16, 4) + 1;
    f.deadTimeShift = bits(w[4], 20, 4);
    f.deadTimeBlocksBase = bits(w[4], 24, 6);

    // Splits one channel's pair of words. The outputs are references of one type, so a swapped
    // argument would compile and silently fill the wrong field.
    auto trigger = [&](uint32_t a, uint32_t b, int64_t& level, int64_t& nmax12, int64_t& nmin12, int64_t& nmax2,
                       int64_t& nmin2, int64_t& nmax1, int64_t& nmin1) {
        level = bits(a, 22, 10);
        nmax12 = bits(a, 11, 11);
        nmin12 = bits(a, 0, 11);
        nmax2 = bits(b, 24, 8);
        nmin2 = bits(b, 16, 8);
        nmax1 = bits(b, 8, 8);
        nmin1 = bits(b, 0, 8);
    };
    trigger(w[5], w[6], f.adc0iTrigLevel, f.adc0iTrigNmax12, f.adc0iTrigNmin12, f.adc0iTrigNmax2, f.adc0iTrigNmin2,
            f.adc0iTrigNmax1, f.adc0iTrigNmin1);
    trigger(w[7], w[8], f.adc0qTrigLevel, f.adc0qTrigNmax12, f.adc0qTrigNmin12, f.adc0qTrigNmax2, f.adc0qTrigNmin2,
            f.adc0qTrigNmax1, f.adc0qTrigNmin1);
    trigger(w[9], w[10], f.adc1qTrigLevel, f.adc1qTrigNmax12, f.adc1qTrigNmin12, f.adc1qTrigNmax2, f.adc1qTrigNmin2,
            f.adc1qTrigNmax1, f.adc1qTrigNmin1);

    f.lsadcTrigMin = bits(w[11], 0, 8);
    f.lsadcTrigLevel = bits(w[11], 8, 12);

    // Two bits per mode, from 0 to 3, which parse() also relies on when it dereferences the
    // lookup.
    f.adc0iTriggerModeRaw = uint32_t(bits(w[12], 0, 2));
    f.adc0qTriggerModeRaw = uint32_t(bits(w[12], 2, 2));
    f.adc1qTriggerModeRaw = uint32_t(bits(w[12], 4, 2));
    f.hvpsPolarityStatus = bits(w[12], 31, 1) == 1;

    f.adc0iMax = bits(w[17], 0, 10);
    f.adc0qMax = bits(w[17], 10, 10);
    f.adc1qMax = bits(w[17], 20, 10);
    f.adc0iMin = bits(w[18], 0, 10);
    f.adc0qMin = bits(w[18], 10, 10);
    f.adc1qMin = bits(w[18], 20, 10);
    // Here one word holds both extremes of a channel, the minimum in the low bits, whereas words
    // 17 and 18 each hold one extreme for three channels.
    f.lsAdc0Min = bits(w[19], 0, 12);
    f.lsAdc0Max = bits(w[19], 12, 12);
    f.lsAdc1Min = bits(w[20], 0, 12);
    f.lsAdc1Max = bits(w[20], 12, 12);
    f.lsAdc2Min = bits(w[21], 0, 12);
    f.lsAdc2Max = bits(w[21], 12, 12);

    f.adc0iTriggerFifoDelay = bits(w[22], 0, 10);
    f.adc0qTriggerFifoDelay = bits(w[22], 10, 10);
    f.adc1qTriggerFifoDelay = bits(w[22], 20, 10);
    f.adc0iSampleDelay = bits(w[23], 0, 10);
    f.adc0qSampleDelay = bits(w[23], 10, 10);
    f.adc1qSampleDelay = bits(w[23], 20, 10);
    f.adc0iTransistionCount = bits(w[24], 0, 10);
    f.adc0qTransistionCount = bits(w[24], 10, 10);
    f.adc1qTransistionCount = bits(w[24], 20, 10);

    // Four words per group of eight channels: the even channel in bits 0-11,
    // the odd one in bits 16-27.
    auto channels = [&](size_t first, int64_t* c[8]) {
        // With first = 29 and i = 1, word 30 fills hvps channels 2 and 3.
        for (size_t i = 0; i < 4; ++i) {
            *c[2 * i] = bits(w[first + i], 0, 12);
            *c[2 * i + 1] = bits(w[first + i], 16, 12);
        }
    };
    // Position in these tables decides which bits a field receives, so the entries must stay in
    // channel order.
    int64_t* proc[8] = {&f.procHkAdcChannel0, &f.procHkAdcChannel1, &f.procHkAdcChannel2, &f.procHkAdcChannel3,
                        &f.procHkAdcChannel4, &f.procHkAdcChannel5, &f.procHkAdcChannel6, &f.procHkAdcChannel7};
    int64_t* hvps[8] = {&f.hvpsHkAdcChannel0, &f.hvpsHkAdcChannel1, &f.hvpsHkAdcChannel2, &f.hvpsHkAdcChannel3,
                        &f.hvpsHkAdcChannel4, &f.hvpsHkAdcChannel5, &f.hvpsHkAdcChannel6, &f.hvpsHkAdcChannel7};
    int64_t* lvps0[8] = {&f.lvpsHkAdc0Channel0, &f.lvpsHkAdc0Channel1, &f.lvpsHkAdc0Channel2, &f.lvpsHkAdc0Channel3,
                         &f.lvpsHkAdc0Channel4, &f.lvpsHkAdc0Channel5, &f.lvpsHkAdc0Channel6, &f.lvpsHkAdc0Channel7};
    int64_t* lvps1[8] = {&f.lvpsHkAdc1Channel0, &f.lvpsHkAdc1Channel1, &f.lvpsHkAdc1Channel2, &f.lvpsHkAdc1Channel3,
                         &f.lvpsHkAdc1Channel4, &f.lvpsHkAdc1Channel5, &f.lvpsHkAdc1Channel6, &f.lvpsHkAdc1Channel7};
    int64_t* lvps2[8] = {&f.lvpsHkAdc2Channel0, &f.lvpsHkAdc2Channel1, &f.lvpsHkAdc2Channel2, &f.lvpsHkAdc2Channel3,
                         &f.lvpsHkAdc2Channel4, &f.lvpsHkAdc2Channel5, &f.lvpsHkAdc2Channel6, &f.lvpsHkAdc2Channel7};
    // Each group takes four words, so the five cover words 25 to 44 without a gap.
    channels(25, proc);
    channels(29, hvps);
    channels(33, lvps0);
    channels(37, lvps1);
    channels(41, lvps2);

    f.fpgaVersionRaw = w[63];
    return f;
}

double EventHeaderFields::instrumentTime() const {
    const uint64_t t = uint64_t(timestamp);
    return double(t & 0xFFFF) * 2e-5 + double((t >> 16) & 0xFFFFFFFF);
}

} // namespace Shardmill
