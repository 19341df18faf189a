#pragma once
// An artefact interval of a channel: a named stretch [start, end] of sample
// times whose samples are blanked to a flat level before measuring. Waveforms
// and instrument definitions hold definitions by shared pointer; every field
// is guarded, and whole copies are serialised among themselves.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace Waveforms {

class ArtefactDefinition {
public:
    ArtefactDefinition() = default;
    ArtefactDefinition(Support::UUID uuid, std::string name, double start, double end, float flatAmplitude);
    ArtefactDefinition(const ArtefactDefinition&) = delete;
    ArtefactDefinition& operator=(const ArtefactDefinition&) = delete;

    static std::shared_ptr<ArtefactDefinition> make() { return std::make_shared<ArtefactDefinition>(); }
    // From the built-in spectrometer catalogue's dictionary: "start", "end"
    // (non-numbers give 0) and "name" (a non-text gives "?"); a new uuid.
    static std::shared_ptr<ArtefactDefinition> fromDictionary(const Support::CodingValue& dictionary);
    // From JSON text; absent text gives no definition; a decoding failure is thrown.
    static std::shared_ptr<ArtefactDefinition> fromJSONString(const std::optional<std::string>& json);
    // JSON text with dates as milliseconds since 1970.
    std::string jsonString() const;

    Support::UUID uuid() const { return state_.read().uuid; }
    void setUuid(Support::UUID v) { state_.withLock([&](State& s) { s.uuid = v; }); }
    std::string name() const { return state_.read().name; }
    void setName(std::string v) { state_.withLock([&](State& s) { s.name = std::move(v); }); }
    double start() const { return state_.read().start; }
    void setStart(double v) { state_.withLock([&](State& s) { s.start = v; }); }
    double end() const { return state_.read().end; }
    void setEnd(double v) { state_.withLock([&](State& s) { s.end = v; }); }
    float flatAmplitude() const { return state_.read().flatAmplitude; }
    void setFlatAmplitude(float v) { state_.withLock([&](State& s) { s.flatAmplitude = v; }); }

    // Takes over every value of the other definition, its uuid included.
    void copyFrom(const ArtefactDefinition& other);
    std::shared_ptr<ArtefactDefinition> copy() const;

    // Sets every sample whose time lies in [start, end] to flatAmplitude − baseline
    // (absent baseline: 0). Times beyond the amplitudes are skipped.
    void apply(std::vector<float>& amplitudes, const std::vector<double>& times,
               std::optional<float> baseline = std::nullopt) const;

    // Equal uuid, start, end and name; flatAmplitude takes no part.
    bool operator==(const ArtefactDefinition& other) const;
    size_t hash() const { return std::hash<Support::UUID>()(uuid()); }

    // Writes uuid, start, end, name, flatAmplitude; reads start, end and name as
    // required, uuid and flatAmplitude when present.
    void encode(Support::Encoder& encoder) const;
    static std::shared_ptr<ArtefactDefinition> decode(const Support::Decoder& decoder);

private:
    struct State {
        Support::UUID uuid{};
        std::string name;
        double start = 0;
        double end = 0;
        float flatAmplitude = 0;
    };
    Support::Synchronized<State> state_;
};

// True when one of the definitions has this uuid.
bool contains(const std::vector<std::shared_ptr<ArtefactDefinition>>& definitions, const Support::UUID& uuid);

} // namespace Waveforms

template <>
struct Support::Coding<std::shared_ptr<Waveforms::ArtefactDefinition>> {
    static void encode(Encoder& encoder, const std::shared_ptr<Waveforms::ArtefactDefinition>& value) {
        value->encode(encoder);
    }
    static std::shared_ptr<Waveforms::ArtefactDefinition> decode(const Decoder& decoder) {
        return Waveforms::ArtefactDefinition::decode(decoder);
    }
};
