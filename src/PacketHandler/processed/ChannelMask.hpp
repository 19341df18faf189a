#pragma once
// The processed-channel bit mask of a Tavo science catalog and the waveform
// types it names: 2 high gain, 4 mid gain, 8 low gain, 16 velocity grid,
// 32 target, 64 ion grid. Bit 1 (the header) and higher bits name nothing,
// and a mask below 1 names nothing. Catalog data builds the mask with these
// values and reads its time-of-flight channel from it.

#include <cstdint>
#include <set>

#include "Shardmill/tavo/science/TavoSciDataType.hpp"
#include "Waveforms/WaveformType.hpp"

namespace PacketHandler {

// The bit of a science data type in the mask (header 1, highGainWaveform 2,
// midGainWaveform 4, lowGainWaveform 8, velocityGridWaveform 16,
// targetWaveform 32, ionGridWaveform 64; undefined 0).
int64_t channelBit(Shardmill::TavoSciDataType type);
// The mask of a set of science data types: the sum of their bits.
int64_t channelMask(const std::set<Shardmill::TavoSciDataType>& types);

std::set<Waveforms::WaveformType> waveformTypes(int64_t channelMask);
bool channelMask(int64_t mask, Waveforms::WaveformType contains);

// The science data type of the same name; `undefined` for the waveform types
// Tavo has no channel of.
Shardmill::TavoSciDataType tavoSciDataType(Waveforms::WaveformType type);

} // namespace PacketHandler
