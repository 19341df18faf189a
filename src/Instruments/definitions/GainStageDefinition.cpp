/*
 * Builds, copies, stores and looks up gain stages. A stage carries two identities, a UUID and a
 * text identifier, which are replaced together when a copy is to stand on its own. encode and
 * decode share one set of keys, while typeCode and setTypeCode give the waveform type a separate
 * numeric form. Searches by identifier go through firstIndex and searches by UUID through first;
 * neither uses operator==, which ignores identity.
 */
#include "Instruments/definitions/GainStageDefinition.hpp"

#include "Instruments/definitions/HashCombine.hpp"

namespace Instruments {

namespace {
// Drawn separately from uuid_, so the identifier must not be taken for the text of the stage's own
// UUID.
std::string freshIdentifier() { return Support::UUID().uuidString(); }
} // namespace

GainStageDefinition::GainStageDefinition() : identifier_(freshIdentifier()) {}

// A missing identifier is replaced by a fresh one, but an empty string counts as given and is
// kept.
GainStageDefinition::GainStageDefinition(const Support::UUID& uuid, std::optional<std::string> identifier, int64_t nr,
                                         float gain, WaveformType waveformType, float scale, float voltage,
                                         double offset, float clippingAmplitude, bool isDynode, bool isAnode,
                                         bool isConverter, bool useForMerging)
    : nr(nr), gain(gain), waveformType(waveformType), scale(scale), voltage(voltage), offset(offset),
      clippingAmplitude(clippingAmplitude), isDynode(isDynode), isAnode(isAnode), isConverter(isConverter),
      useForMerging(useForMerging), uuid_(uuid), identifier_(identifier ? std::move(*identifier) : freshIdentifier()) {}

GainStageDefinition::GainStageDefinition(const GainStageDefinition& other, bool keepIdentity)
    : GainStageDefinition(other) {
    // Both identities change together; if one stayed, a search by it in a list holding both stages
    // could return the wrong one.
    if (!keepIdentity) {
        uuid_ = Support::UUID();
        identifier_ = freshIdentifier();
    }
}

std::optional<GainStageDefinition> copy(const std::optional<GainStageDefinition>& stage, bool keepIdentity) {
    if (!stage) return std::nullopt;
    return GainStageDefinition(*stage, keepIdentity);
}

// isDynode is tested first, so isAnode matters just for dynodes: number 3 gives "S3" without
// isDynode, "D3" with it, and "A" when both flags are set.
std::string GainStageDefinition::label() const {
    if (!isDynode) return "S" + std::to_string(nr);
    if (isAnode) return "A";
    return "D" + std::to_string(nr);
}

// Waveform types without a code give 0, which setTypeCode turns into undefined, so the round trip
// keeps just the six listed types.
int GainStageDefinition::typeCode() const {
    switch (waveformType) {
    case WaveformType::lowGainWaveform: return 1;
    case WaveformType::midGainWaveform: return 2;
    case WaveformType::highGainWaveform: return 3;
    case WaveformType::velocityGridWaveform: return 4;
    case WaveformType::targetWaveform: return 5;
    case WaveformType::ionGridWaveform: return 6;
    default: return 0;
    }
}

void GainStageDefinition::setTypeCode(int64_t code) {
    // The position in the table is the code, so the order must mirror the switch in typeCode; slot
    // 0 only fills the gap before code 1.
    static constexpr WaveformType byCode[] = {WaveformType::undefined,        WaveformType::lowGainWaveform,
                                              WaveformType::midGainWaveform,  WaveformType::highGainWaveform,
                                              WaveformType::velocityGridWaveform, WaveformType::targetWaveform,
                                              WaveformType::ionGridWaveform};
    // The range check comes before the index, so 0, -1 or 7 give undefined and never read outside
    // the table.
    waveformType = code >= 1 && code <= 6 ? byCode[code] : WaveformType::undefined;
}

void GainStageDefinition::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("uuid", uuid_);
    c.encode("identifier", identifier_);
    c.encode("nr", nr);
    c.encode("scale", scale);
    c.encode("gain", gain);
    c.encode("waveformType", waveformType);
    c.encode("voltage", voltage);
    c.encode("offset", offset);
    c.encode("clippingAmplitude", clippingAmplitude);
    c.encode("isDynode", isDynode);
    c.encode("isAnode", isAnode);
    c.encode("isConverter", isConverter);
    c.encode("useForMerging", useForMerging);
}

GainStageDefinition GainStageDefinition::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    // The default-constructed stage supplies what decodeIfPresent finds missing: its own new UUID,
    // the undefined waveform type and useForMerging = true. Data without a uuid therefore get a
    // different one on each decoding.
    GainStageDefinition s;
    c.decodeIfPresent("uuid", s.uuid_);
    c.decode("identifier", s.identifier_);
    c.decode("nr", s.nr);
    c.decode("gain", s.gain);
    c.decodeIfPresent("waveformType", s.waveformType);
    c.decode("scale", s.scale);
    c.decode("voltage", s.voltage);
    c.decode("offset", s.offset);
    c.decode("clippingAmplitude", s.clippingAmplitude);
    c.decode("isDynode", s.isDynode);
    c.decode("isAnode", s.isAnode);
    c.decode("isConverter", s.isConverter);
    c.decodeIfPresent("useForMerging", s.useForMerging);
    return s;
}

// The result points into the list and is valid only until the list is changed or destroyed. Among
// duplicates the earliest wins.
const GainStageDefinition* first(const std::vector<GainStageDefinition>& list, const Support::UUID& uuid) {
    for (const auto& s : list)
        if (s.uuid() == uuid) return &s;
    return nullptr;
}

bool contains(const std::vector<GainStageDefinition>& list, const Support::UUID& uuid) {
    return first(list, uuid) != nullptr;
}

std::optional<size_t> firstIndex(const std::vector<GainStageDefinition>& list,
                                 const std::optional<std::string>& identifier) {
    // No identifier means no match, even if a stage has an empty one.
    if (!identifier) return std::nullopt;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].identifier() == *identifier) return i;
    return std::nullopt;
}

const GainStageDefinition* firstWithIdentifier(const std::vector<GainStageDefinition>& list,
                                               const std::optional<std::string>& identifier) {
    const auto index = firstIndex(list, identifier);
    return index ? &list[*index] : nullptr;
}

bool containsIdentifier(const std::vector<GainStageDefinition>& list, const std::optional<std::string>& identifier) {
    return firstIndex(list, identifier).has_value();
}

} // namespace Instruments

size_t std::hash<Instruments::GainStageDefinition>::operator()(const Instruments::GainStageDefinition& s) const noexcept {
    size_t seed = 0;
    // A field hashed here must also be compared by operator==. Adding scale, which equality
    // ignores, would let equal stages hash apart and be missed in an unordered container.
    Instruments::hashCombine(seed, s.nr, s.gain, int(s.waveformType), s.voltage, s.offset, s.clippingAmplitude,
                             s.isDynode, s.isAnode, s.isConverter, s.useForMerging);
    return seed;
}
