#pragma once
// A labelled row: the title, verbatim, in a form's label column and any
// content in its value column (an empty title keeps the content in the value
// place). The accountability-data-product view lays out its values with it.
//
//   ViewKit::PreferLabeledContent{"Mission", new QLabel(mission)}.addTo(*form);

#include <QString>

class QFormLayout;
class QLabel;
class QWidget;

namespace ViewKit {

struct PreferLabeledContent {
    QString title;
    QWidget* content = nullptr;

    // Adds the row to the form; its label.
    QLabel* addTo(QFormLayout& form) const;
};

} // namespace ViewKit
