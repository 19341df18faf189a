/*
 * Builds a label and its value in two neighbouring grid cells and hands back the value's label, so
 * that its text can be set later.
 */
#include "app/ui/catalog/CatalogParameterRow.hpp"

#include <QGridLayout>
#include <QLabel>

#include <optional>

namespace Corvale {
namespace {

QFont footnote(QFont font) {
    // A font sized in pixels reports -1 points and is left alone; a 10 point font becomes 8.5.
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

} // namespace

QLabel* addCatalogParameterRow(QGridLayout* grid, int row, int column, const QString& label, int labelWidth,
                               const QString& objectName) {
    auto* name = new QLabel(label);
    name->setFont(footnote(name->font()));
    name->setForegroundRole(QPalette::PlaceholderText);
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name->setFixedWidth(labelWidth);
    auto* value = new QLabel;
    value->setObjectName(objectName);
    value->setFont(footnote(value->font()));
    // Keeps markup characters in a value visible as typed, where automatic detection could take
    // them for rich text.
    value->setTextFormat(Qt::PlainText);
    grid->addWidget(name, row, column);
    grid->addWidget(value, row, column + 1);
    return value;
}

QString catalogParameterText(const std::optional<QString>& value) { return value ? *value : QStringLiteral("-"); }

} // namespace Corvale
