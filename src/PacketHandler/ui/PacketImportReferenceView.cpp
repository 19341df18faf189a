/*
 * Shows a picker for each non-empty reference list and writes the chosen name straight to the
 * model, without an undo command. One table pairs a list with its getter and setter; the
 * constructor builds the pickers from it and refresh() reads through the getters they keep.
 */
#include "PacketHandler/ui/PacketImportReferenceView.hpp"

#include <QFormLayout>

namespace PacketHandler {

PacketImportReferenceView::PacketImportReferenceView(std::shared_ptr<PacketImportViewModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    auto* form = new QFormLayout(this);
    using M = PacketImportViewModel;
    // The list addresses are kept in pickers_, so the lists must stay in place while the view
    // lives; model_ keeps their owner alive.
    const std::tuple<const char*, const M::References*, std::string (M::*)() const, void (M::*)(const std::string&)>
        rows[] = {
            {"Line Types Catalog", &model_->lineCatalogs(), &M::lineCatalogName, &M::setLineCatalogName},
            {"Spectrum Template", &model_->spectrumTemplates(), &M::spectrumTemplateName, &M::setSpectrumTemplateName},
            {"Composition Types Catalog", &model_->compositionTypesCatalogs(), &M::compositionTypesCatalogName,
             &M::setCompositionTypesCatalogName},
            {"Target", &model_->targets(), &M::targetName, &M::setTargetName},
        };
    // A list without entries has no picker. A choice is stored also when it
    // is the entry already shown, which the set-up may not hold yet.
    for (const auto& [label, list, read, write] : rows) {
        if (list->empty()) continue;
        auto* box = new QComboBox(this);
        for (const auto& entry : *list)
            box->addItem(QString::fromStdString(entry.name));
        form->addRow(label, box);
        // The activated signal comes from user action, not from setCurrentText in refresh().
        connect(box, &QComboBox::activated, this, [this, box, write](int index) {
            if (!refreshing_ && index >= 0) ((*model_).*write)(box->itemText(index).toStdString());
        });
        pickers_.push_back({box, list, read, write});
    }
    refresh();
}

void PacketImportReferenceView::refresh() {
    refreshing_ = true;
    // A name missing from the list leaves a non-editable box as it was, so the first entry can
    // stay shown.
    for (const auto& picker : pickers_)
        picker.box->setCurrentText(QString::fromStdString(((*model_).*picker.read)()));
    refreshing_ = false;
}

} // namespace PacketHandler
