#include "Support/formatting/Collation.hpp"

#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>

namespace Support {

bool localizedCaseInsensitiveLess(std::string_view a, std::string_view b) {
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (made) made->setStrength(icu::Collator::SECONDARY);
        return made;
    }();
    if (!collator) return a < b;
    UErrorCode status = U_ZERO_ERROR;
    return collator->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
                                 icu::StringPiece(b.data(), int32_t(b.size())), status) == UCOL_LESS;
}

} // namespace Support
