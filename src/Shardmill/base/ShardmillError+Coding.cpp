#include "Shardmill/base/ShardmillError.hpp"

#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

void ShardmillError::encode(Support::Encoder& encoder) const {
    const CaseInfo& entry = info(case_);
    auto container = encoder.keyedContainer();
    auto payload = container.nestedKeyedContainer(entry.name);
    if (entry.hasInstrument) payload.encode("_0", instrument_.value_or(InstrumentType::unknown));
    if (entry.hasText) payload.encode(entry.textKey, text_);
}

ShardmillError ShardmillError::decode(const Support::Decoder& decoder) {
    const auto container = decoder.keyedContainer();
    std::optional<CaseInfo> found;
    int recognised = 0;
    for (const auto& key : container.allKeys()) {
        if (auto errorCase = caseNamed(key)) {
            found = info(*errorCase);
            ++recognised;
        }
    }
    if (recognised != 1)
        throw Support::DecodingError::typeMismatch(
            "ShardmillError", {container.codingPath(), "Invalid number of keys found, expected one."});
    const auto payload = container.nestedKeyedContainer(found->name);
    std::optional<InstrumentType> instrument;
    std::string text;
    if (found->hasInstrument) instrument = payload.decode<InstrumentType>("_0");
    if (found->hasText) text = payload.decode<std::string>(found->textKey);
    return ShardmillError(found->errorCase, instrument, std::move(text));
}

} // namespace Shardmill
