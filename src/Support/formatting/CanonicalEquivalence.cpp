/*
 * Compares UTF-8 texts by their NFC form, taking the cheap answers first: equal bytes, then two
 * ASCII texts, and only after that a conversion to UTF-16 and ICU's normalizer. The comparison
 * turns ill-formed input away before composing, because the conversion maps different bad bytes to
 * the same U+FFFD and would make them look equal.
 */
#include "Support/formatting/CanonicalEquivalence.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace Support {

namespace {

// ASCII text is its own NFC form (no ASCII character decomposes).
bool isASCII(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

bool isWellFormedUTF8(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // With no destination the call only measures, so a well-formed non-empty text ends in
    // U_BUFFER_OVERFLOW_ERROR, which has to count as success here.
    u_strFromUTF8(nullptr, 0, &length, text.data(), int32_t(text.size()), &status);
    return status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_ARGUMENT_ERROR;
}

icu::UnicodeString composed(std::string_view text, UErrorCode& status) {
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return {};
    return nfc->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size()))), status);
}

} // namespace

std::string canonicalComposition(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = composed(text, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string utf8;
    result.toUTF8String(utf8);
    return utf8;
}

bool canonicallyEquivalent(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (isASCII(a) && isASCII(b)) return false;
    if (!isWellFormedUTF8(a) || !isWellFormedUTF8(b)) return false;
    UErrorCode status = U_ZERO_ERROR;
    // Both calls share one status: after a failed first composition the second gives up at once,
    // so the single check below covers both.
    const icu::UnicodeString first = composed(a, status), second = composed(b, status);
    return U_SUCCESS(status) && first == second;
}

} // namespace Support
