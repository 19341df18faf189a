/*
 * Compares one fixed text with many candidates by NFC form. The constructor composes the fixed
 * text once; matches() then tries the raw bytes, then the stored form, and composes the candidate
 * only when both differ and it holds a non-ASCII byte.
 */
#include "Support/formatting/CanonicalText.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace Support {

namespace {

bool isASCII(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

bool isWellFormedUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = int32_t(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // U8_NEXT moves i past the sequence it reads, which is why the loop has no step of its
        // own, and sets c negative for ill-formed bytes.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

const icu::Normalizer2* nfc() {
    // Looked up once per process; a failure is kept as null, and non-ASCII texts then have no
    // composed form. ICU owns the instance, so it must not be deleted.
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* made = icu::Normalizer2::getNFCInstance(status);
        return U_FAILURE(status) ? nullptr : made;
    }();
    return instance;
}

} // namespace

std::optional<std::string> canonicalComposition(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    // The size test comes first because ICU counts in int32_t, and the cast inside
    // isWellFormedUTF8() would cut a longer length.
    if (text.size() > size_t(INT32_MAX) || !isWellFormedUTF8(text)) return std::nullopt;
    const icu::Normalizer2* normalizer = nfc();
    if (!normalizer) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    const icu::UnicodeString composed = normalizer->normalize(source, status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string result;
    composed.toUTF8String(result);
    return result;
}

bool canonicallyEqual(std::string_view a, std::string_view b) { return CanonicalText(a).matches(b); }

CanonicalText::CanonicalText(std::string_view text) : original_(text), composed_(canonicalComposition(text)) {}

bool CanonicalText::matches(std::string_view candidate) const {
    if (candidate == original_) return true;
    if (!composed_) return false;
    // With "e" + U+0301 as the original, the candidate "é" matches here without being normalized.
    if (candidate == *composed_) return true;
    // An ASCII text is its own NFC form, and it differs from ours.
    if (isASCII(candidate)) return false;
    const auto other = canonicalComposition(candidate);
    return other && *other == *composed_;
}

} // namespace Support
