/*
 * Reads and writes the credits as keyed data and builds a localized sentence of contributor names.
 * JSON text goes through the JSON decoder into the same type that the keyed methods handle. The
 * sentence is sorted and joined by ICU, and each of these steps has its own fallback, so a failure
 * in ICU still yields text.
 */
#include "app/about/Credits.hpp"

#include <unicode/coll.h>
#include <unicode/listformatter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"

namespace Corvale {

// The keys must stay the same as in the matching decode.
void Credits::Contributor::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("name", name);
    c.encode("url", url);
}

Credits::Contributor Credits::Contributor::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    Contributor contributor;
    c.decode("name", contributor.name);
    c.decode("url", contributor.url);
    return contributor;
}

void Credits::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("project", project);
    c.encode("contributors", contributors);
    c.encode("testers", testers);
}

Credits Credits::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    Credits credits;
    c.decode("project", credits.project);
    c.decode("contributors", credits.contributors);
    c.decode("testers", credits.testers);
    return credits;
}

Credits Credits::decode(std::string_view json) { return Support::JSONDecoder().decode<Credits>(json); }

std::string Credits::contributorsSentence(const char* locale) const {
    std::vector<icu::UnicodeString> names;
    names.reserve(contributors.size());
    for (const auto& contributor : contributors)
        names.push_back(icu::UnicodeString::fromUTF8(contributor.name));
    // No contributors give an empty string before ICU is set up.
    if (names.empty()) return {};
    const icu::Locale where(locale);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(where, status));
    // Names are ordered by the rules of the locale, and those that compare equal keep their stored
    // order. Without a collator the stored order stays.
    if (U_SUCCESS(status) && collator)
        std::stable_sort(names.begin(), names.end(), [&](const icu::UnicodeString& a, const icu::UnicodeString& b) {
            UErrorCode compare = U_ZERO_ERROR;
            return collator->compare(a, b, compare) == UCOL_LESS;
        });
    // ICU calls return at once when handed a failed status, so an earlier collator error would
    // otherwise block the list formatter too.
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> list(
        icu::ListFormatter::createInstance(where, ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
    icu::UnicodeString joined;
    if (U_SUCCESS(status) && list) {
        list->format(names.data(), int32_t(names.size()), joined, status);
    }
    // Covers both a missing formatter and a failed format call. Partial output is cleared first,
    // then the names are joined plainly, as in "A, B, C".
    if (!U_SUCCESS(status) || !list) {
        joined.remove();
        for (size_t i = 0; i < names.size(); ++i)
            joined.append(i == 0 ? icu::UnicodeString() : icu::UnicodeString(", ")).append(names[i]);
    }
    std::string text;
    joined.toUTF8String(text);
    return text;
}

} // namespace Corvale
