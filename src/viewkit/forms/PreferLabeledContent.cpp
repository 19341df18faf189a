/*
 * Adds title and content as one form row, with an empty widget standing in for null content.
 */
#include "viewkit/forms/PreferLabeledContent.hpp"

#include <QFormLayout>
#include <QLabel>

namespace ViewKit {

QLabel* PreferLabeledContent::addTo(QFormLayout& form) const {
    auto* label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    form.addRow(label, content ? content : new QWidget);
    return label;
}

} // namespace ViewKit
