/*
 * Lays out the model's texts in rebuild(), which runs at construction and again on each show
 * event, replacing the whole column each time.
 */
#include "app/ui/document/InstrumentInspectorView.hpp"

namespace Corvale {

InstrumentInspectorView::InstrumentInspectorView(std::shared_ptr<Project> project, QWidget* parent)
    : InspectorView(parent), model_(std::move(project)) {
    setObjectName("InstrumentInspectorView");
    rebuild();
}

void InstrumentInspectorView::showEvent(QShowEvent* event) {
    InspectorView::showEvent(event);
    rebuild();
}

void InstrumentInspectorView::rebuild() {
    const auto q = [](const std::string& text) { return QString::fromStdString(text); };
    clear();
    addHeading("Instrument");
    addRow("Family", q(model_.family));
    addRow("Version", q(model_.version));
    addRow("FSW", q(model_.fswVersion));
    // The model is asked on each rebuild, so this row can appear or vanish between two showings.
    if (model_.hasClockEpoch()) addRow("Clock Epoch", q(model_.clockEpoch));
    addDivider();
    addStretch();
}

} // namespace Corvale
