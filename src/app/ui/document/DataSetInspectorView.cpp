/*
 * Fills the inspector's column once, in the constructor, from the texts of its model; nothing here
 * refreshes them later.
 */
#include "app/ui/document/DataSetInspectorView.hpp"

namespace Corvale {

DataSetInspectorView::DataSetInspectorView(std::shared_ptr<Project> project, QWidget* parent)
    : InspectorView(parent), model_(std::move(project)) {
    setObjectName("DataSetInspectorView");
    const auto q = [](const std::string& text) { return QString::fromStdString(text); };
    addHeading("Project File");
    addRow("File", q(model_.fileName));
    addRow("Created", q(model_.created));
    addRow("Modified", q(model_.modified));
    addRow("File Size", q(model_.fileSize));
    addDivider();
    addHeading("Packets");
    // The total and the type rows share a label width of 120 instead of the default 80, so their
    // values line up.
    addRow("Total", q(model_.numberOfPackets), 120);
    for (const auto& [name, count] : model_.numberOfPacketTypes)
        addRow(q(name), q(count), 120);
    addDivider();
    addStretch();
}

} // namespace Corvale
