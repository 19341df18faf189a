/*
 * Holds a named time interval whose samples are replaced by one flat level, and moves it between
 * dictionaries, JSON and memory. All values live in one State behind state_; methods that need
 * several of them read the whole State once and work on that snapshot. The factories build a new
 * object through make() and then fill it, while apply() changes only the amplitudes it is given.
 */
#include "Waveforms/waveform/ArtefactDefinition.hpp"

#include <mutex>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

namespace Waveforms {

namespace {
// Whole-definition copies are serialised among themselves.
std::mutex& copyLock() {
    // Being a function-local static, it is created on first use, thread-safely, and shared by all
    // definitions.
    static std::mutex lock;
    return lock;
}
} // namespace

ArtefactDefinition::ArtefactDefinition(Support::UUID uuid, std::string name, double start, double end,
                                       float flatAmplitude)
    : state_(State{uuid, std::move(name), start, end, flatAmplitude}) {}

// A tolerant reader: a missing or non-numeric start or end becomes 0, a missing or non-string name
// "?". Other keys are not read, so the uuid and the flat amplitude stay as make() set them.
std::shared_ptr<ArtefactDefinition> ArtefactDefinition::fromDictionary(const Support::CodingValue& dictionary) {
    auto result = make();
    auto number = [&](std::string_view key) {
        const Support::CodingValue* v = dictionary.find(key);
        return v && v->isNumber() ? v->numberAsDouble() : 0.0;
    };
    result->setStart(number("start"));
    result->setEnd(number("end"));
    const Support::CodingValue* name = dictionary.find("name");
    result->setName(name && name->kind() == Support::CodingValue::Kind::string ? name->string() : "?");
    return result;
}

std::shared_ptr<ArtefactDefinition> ArtefactDefinition::fromJSONString(const std::optional<std::string>& json) {
    // No string gives a null pointer, which callers must expect.
    if (!json) return nullptr;
    auto decoded = Support::JSONDecoder().decode<std::shared_ptr<ArtefactDefinition>>(std::string_view(*json));
    auto result = make();
    result->copyFrom(*decoded);
    return result;
}

std::string ArtefactDefinition::jsonString() const {
    Support::JSONEncoder encoder;
    encoder.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return encoder.encode(*this);
}

void ArtefactDefinition::copyFrom(const ArtefactDefinition& other) {
    if (&other == this) return;
    std::lock_guard lock(copyLock());
    // The source is read into a local before the target is written, so the two states are accessed
    // one after the other. The uuid is copied too, so a copy compares equal to its source.
    const State values = other.state_.read();
    state_.write(values);
}

std::shared_ptr<ArtefactDefinition> ArtefactDefinition::copy() const {
    auto result = make();
    result->copyFrom(*this);
    return result;
}

void ArtefactDefinition::apply(std::vector<float>& amplitudes, const std::vector<double>& times,
                               std::optional<float> baseline) const {
    const State s = state_.read();
    // The level is taken relative to the baseline: a flat amplitude of 2.0 with baseline 0.5
    // writes 1.5. Without a baseline it is written unchanged.
    const float level = s.flatAmplitude - baseline.value_or(0.0f);
    // Samples beyond the shorter of the two lists are left alone.
    const size_t n = std::min(amplitudes.size(), times.size());
    // Both ends belong to the interval; if start lies after end, nothing matches.
    for (size_t i = 0; i < n; ++i)
        if (s.start <= times[i] && times[i] <= s.end) amplitudes[i] = level;
}

bool ArtefactDefinition::operator==(const ArtefactDefinition& other) const {
    // Besides saving the reads, this keeps an object equal to itself even when start or end is
    // NaN.
    if (this == &other) return true;
    const State a = state_.read(), b = other.state_.read();
    return a.uuid == b.uuid && a.start == b.start && a.end == b.end && a.name == b.name;
}

// The keys here must match those in decode, which reads the same five.
void ArtefactDefinition::encode(Support::Encoder& encoder) const {
    const State s = state_.read();
    auto c = encoder.keyedContainer();
    c.encode("uuid", s.uuid);
    c.encode("start", s.start);
    c.encode("end", s.end);
    c.encode("name", s.name);
    c.encode("flatAmplitude", s.flatAmplitude);
}

std::shared_ptr<ArtefactDefinition> ArtefactDefinition::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    State s;
    // Input without uuid or flatAmplitude is accepted, whereas start, end and name are required.
    c.decodeIfPresent("uuid", s.uuid);
    c.decode("start", s.start);
    c.decode("end", s.end);
    c.decode("name", s.name);
    c.decodeIfPresent("flatAmplitude", s.flatAmplitude);
    auto result = make();
    // The object is created only after the fields have been read, so a decoding error never leaves
    // one half filled.
    result->state_.write(std::move(s));
    return result;
}

bool contains(const std::vector<std::shared_ptr<ArtefactDefinition>>& definitions, const Support::UUID& uuid) {
    for (const auto& d : definitions)
        if (d && d->uuid() == uuid) return true;
    return false;
}

} // namespace Waveforms
