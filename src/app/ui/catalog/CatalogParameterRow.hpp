#pragma once
// One read-only label/value row of the Event Catalog window's detail
// panes: the label in a fixed-width column, trailing-aligned, in the
// footnote font and the secondary colour, then the value in the footnote
// font. Returns the value's label, named `objectName` for lookups.

#include <QString>

#include <optional>

class QGridLayout;
class QLabel;

namespace Corvale {

QLabel* addCatalogParameterRow(QGridLayout* grid, int row, int column, const QString& label, int labelWidth,
                               const QString& objectName);
// The value text of a row: "-" for none.
QString catalogParameterText(const std::optional<QString>& value);

} // namespace Corvale
