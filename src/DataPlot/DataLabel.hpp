#pragma once
// The label a record of a plot shows when the plot has data labels, as the
// plot's data source gives it: plain text in a colour and pixel size (the
// plot's label colour and font when absent), or rich text (HTML) that
// carries its own colours and fonts.

#include <QColor>
#include <QString>

#include <optional>

namespace DataPlot {

struct DataLabel {
    QString text;
    bool richText = false;
    std::optional<QColor> color;
    std::optional<float> fontSize;
};

} // namespace DataPlot
