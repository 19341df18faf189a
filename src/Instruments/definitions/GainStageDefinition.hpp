#pragma once
// One gain stage of the ion-signal chain: number, gain, the waveform type it
// records, scale, voltage, time offset against the anode, clipping voltage,
// its place in the multiplier and whether it takes part in HDR merging.
// Equal when the measured fields agree (uuid, identifier and scale aside);
// the hash follows the same fields, so identity is looked up by `uuid`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"
#include "Support/storage/ReferenceDatabaseItem.hpp"
#include "Waveforms/waveform/WaveformType.hpp"

namespace Instruments {

using Waveforms::WaveformType;

class GainStageDefinition : public Support::ReferenceDatabaseItemBase<GainStageDefinition> {
public:
    GainStageDefinition();
    GainStageDefinition(const Support::UUID& uuid, std::optional<std::string> identifier, int64_t nr, float gain,
                        WaveformType waveformType, float scale, float voltage, double offset,
                        float clippingAmplitude, bool isDynode, bool isAnode, bool isConverter, bool useForMerging);
    // A copy; with a fresh uuid and identifier unless `keepIdentity`.
    GainStageDefinition(const GainStageDefinition& other, bool keepIdentity);
    GainStageDefinition(const GainStageDefinition&) = default;
    GainStageDefinition& operator=(const GainStageDefinition&) = default;

    const Support::UUID& uuid() const { return uuid_; }
    const std::string& identifier() const { return identifier_; }

    int64_t nr = 0;
    float gain = 0;
    WaveformType waveformType = WaveformType::undefined;
    float scale = 0;
    float voltage = 0;
    double offset = 0;
    float clippingAmplitude = 0;
    bool isDynode = false;
    bool isAnode = false;
    bool isConverter = false;
    bool useForMerging = true;

    std::string label() const; // "S3", "D3" or "A"
    int typeCode() const;
    void setTypeCode(int64_t code);

    void encode(Support::Encoder& encoder) const;
    static GainStageDefinition decode(const Support::Decoder& decoder);

    friend bool operator==(const GainStageDefinition& a, const GainStageDefinition& b) {
        return a.nr == b.nr && a.gain == b.gain && a.waveformType == b.waveformType && a.voltage == b.voltage &&
               a.offset == b.offset && a.clippingAmplitude == b.clippingAmplitude && a.isDynode == b.isDynode &&
               a.isAnode == b.isAnode && a.isConverter == b.isConverter && a.useForMerging == b.useForMerging;
    }

private:
    Support::UUID uuid_;
    std::string identifier_;
};

std::optional<GainStageDefinition> copy(const std::optional<GainStageDefinition>& stage, bool keepIdentity);

const GainStageDefinition* first(const std::vector<GainStageDefinition>& list, const Support::UUID& uuid);
bool contains(const std::vector<GainStageDefinition>& list, const Support::UUID& uuid);
const GainStageDefinition* firstWithIdentifier(const std::vector<GainStageDefinition>& list,
                                               const std::optional<std::string>& identifier);
bool containsIdentifier(const std::vector<GainStageDefinition>& list, const std::optional<std::string>& identifier);
std::optional<size_t> firstIndex(const std::vector<GainStageDefinition>& list,
                                 const std::optional<std::string>& identifier);

} // namespace Instruments

template <>
struct std::hash<Instruments::GainStageDefinition> {
    size_t operator()(const Instruments::GainStageDefinition& stage) const noexcept;
};
