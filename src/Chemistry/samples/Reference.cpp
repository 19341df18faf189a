/*
 * Turns a bibliographic record into its keyed form and back, and wraps that form as JSON text for
 * transfer. Both directions walk one table of member pointers in step with the key list, so a text
 * field is read from the key it was written to. The display texts of the reference kinds are
 * looked up here by raw value.
 */
#include "Chemistry/samples/Reference.hpp"

#include <array>

#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

namespace Chemistry {

namespace {

// The fifteen optional texts in key order, "key" to "doi".
constexpr std::array<std::optional<std::string> Reference::*, 15> optionalFields{
    &Reference::key,       &Reference::author,    &Reference::journal,      &Reference::publisher,
    &Reference::school,    &Reference::institution, &Reference::organization, &Reference::title,
    &Reference::booktitle, &Reference::note,      &Reference::year,         &Reference::volume,
    &Reference::pages,     &Reference::url,       &Reference::doi,
};

} // namespace

std::string_view displayText(ReferenceType type) {
    static constexpr std::array<std::string_view, 17> texts{
        "Article",       "Book",       "Booklet",    "in Book",         "in Collection", "in Proceedings",
        "Manual",        "Master Thesis", "PhD Thesis", "Proceedings",  "Technical Report", "Conference",
        "unpublished",   "URL",        "Electronic", "Web Page",        "Miscellenous"};
    // The raw value is the index, with no range check: techreport is 10 and gives "Technical
    // Report", so the texts must stay in raw value order.
    return texts[static_cast<size_t>(Support::rawValue(type))];
}

void Reference::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("id", id_);
    c.encode("type", type);
    // Keys 0 and 1 are "id" and "type", hence the shift by two: i = 0 pairs `key` with "key", and
    // i = 14 pairs `doi` with keys[16], "doi".
    for (size_t i = 0; i < optionalFields.size(); ++i)
        c.encodeOrNil(codingKeys.keys[i + 2].text, this->*optionalFields[i]);
}

Reference Reference::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    // The id has no setter, so it is decoded first and handed to the constructor.
    const auto id = c.decode<Support::UUID>("id");
    Reference r(id, c.decode<ReferenceType>("type"));
    for (size_t i = 0; i < optionalFields.size(); ++i)
        r.*optionalFields[i] = c.decodeIfPresent<std::string>(codingKeys.keys[i + 2].text);
    return r;
}

std::string Reference::transferData() const { return Support::JSONEncoder().encode(*this); }

Reference Reference::fromTransferData(std::string_view json) {
    return Support::JSONDecoder().decode<Reference>(std::string(json));
}

} // namespace Chemistry
