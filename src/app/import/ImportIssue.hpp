#pragma once
// One problem met while instrument data came in: a damaged waveform, with the
// identifier and the text its reporter gave. Stored as {"damagedWaveform":
// {"_0": UUID, "_1": text}}.

#include <string>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

struct ImportIssue {
    enum class Case { damagedWaveform };

    Case issue = Case::damagedWaveform;
    Support::UUID id;
    std::string text;

    // "Damaged Waveform: " and the text.
    std::string description() const { return "Damaged Waveform: " + text; }

    void encode(Support::Encoder& encoder) const;
    static ImportIssue decode(const Support::Decoder& decoder);
    friend bool operator==(const ImportIssue&, const ImportIssue&) = default;
};

} // namespace Corvale
