/*
 * Builds a row from a path; `name` reads the member `url`, which is declared, hence initialised,
 * first.
 */
#include "SpiceUI/SpiceSetupTableRow.hpp"

#include "Support/core/streams/FileNames.hpp"

namespace SpiceUI {

SpiceSetupTableRow::SpiceSetupTableRow(std::filesystem::path url_)
    : url(std::move(url_)), name(QString::fromStdString(Support::fileNameWithoutExtension(url).value_or(""))) {}

} // namespace SpiceUI
