/*
 * Judges and repairs typed identifiers through one shared parse, identifier().
 */
#include "app/ui/project/AidValidator.hpp"

#include "app/projectsetup/HexFormatter.hpp"

namespace Corvale {

QValidator::State AidValidator::validate(QString& input, int&) const {
    if (input.isEmpty()) return Intermediate;
    return identifier(input) ? Acceptable : Invalid;
}

void AidValidator::fixup(QString& input) const {
    if (current_ && !identifier(input)) input = QString::fromStdString(HexFormatter::string(current_()));
}

std::optional<int64_t> AidValidator::identifier(const QString& text) {
    // Checked before the parse: "+1F" and the nine-digit "100000000" give none, while "FFFFFFFF"
    // goes on to HexFormatter.
    if (text.isEmpty() || text.size() > 8 || text.front() == '+' || text.front() == '-') return std::nullopt;
    return HexFormatter::value(text.toStdString());
}

} // namespace Corvale
