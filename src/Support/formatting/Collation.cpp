/*
 * Orders UTF-8 texts with ICU collators and lower-cases them. Each of the two comparisons keeps
 * its own collator per thread, made on the first call there, and falls back to plain byte order
 * when ICU supplies none.
 */
#include "Support/formatting/Collation.hpp"

#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace Support {

bool localizedCaseInsensitiveLess(std::string_view a, std::string_view b) {
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        // SECONDARY compares base letters and accents but stops before the level that holds case:
        // "a" and "A" tie, "a" and "á" do not.
        if (made) made->setStrength(icu::Collator::SECONDARY);
        return made;
    }();
    if (!collator) return a < b;
    UErrorCode status = U_ZERO_ERROR;
    return collator->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
                                 icu::StringPiece(b.data(), int32_t(b.size())), status) == UCOL_LESS;
}

bool localizedLess(std::string_view a, std::string_view b) {
    // The default locale is read once per thread, so a later change of it has no effect on threads
    // that already compared here.
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::Collator>(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    }();
    if (!collator) return a < b;
    UErrorCode status = U_ZERO_ERROR;
    return collator->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
                                 icu::StringPiece(b.data(), int32_t(b.size())), status) == UCOL_LESS;
}

std::string lowercased(std::string_view text) {
    std::string result;
    // The root locale keeps the result independent of the process's language: "I" becomes "i" even
    // under a Turkish default.
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size()))).toLower(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

} // namespace Support
