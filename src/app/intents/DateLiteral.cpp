/*
 * Parses date text in one fixed format, throwing when it does not match.
 */
#include "app/intents/DateLiteral.hpp"

#include <stdexcept>
#include <string>

#include "PacketHandler/time/InstrumentDateFormatter.hpp"

namespace Corvale {

Support::Date dateLiteral(std::string_view text) {
    // Static, so the formatter is built once, on first use.
    static const auto formatter = PacketHandler::makeDateFormatter(PacketHandler::DateFormat::dayMonthShort);
    if (const auto date = formatter.date(text)) return *date;
    throw std::invalid_argument("Not a date literal: \"" + std::string(text) + "\"");
}

} // namespace Corvale
