/*
 * Writes an import issue to a keyed container and reads it back, with the case name as the outer
 * key and the values under numbered keys inside it.
 */
#include "app/import/ImportIssue.hpp"

namespace Corvale {

void ImportIssue::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    auto payload = c.nestedKeyedContainer("damagedWaveform");
    payload.encode("_0", id);
    payload.encode("_1", text);
}

ImportIssue ImportIssue::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    if (!c.contains("damagedWaveform"))
        throw Support::DecodingError::typeMismatch("ImportIssue",
                                                   {c.codingPath(), "Invalid number of keys found, expected one."});
    const auto payload = c.nestedKeyedContainer("damagedWaveform");
    // The case itself is not read: its default is the only one there is.
    ImportIssue issue;
    payload.decode("_0", issue.id);
    payload.decode("_1", issue.text);
    return issue;
}

} // namespace Corvale
