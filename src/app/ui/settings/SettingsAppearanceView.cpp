/*
 * Offers the plot theme as a combo box whose picks go through an undo binding into the settings
 * model. The box is set from the model at construction and again after each change the model
 * announces, so a change made elsewhere shows up too. The builder handed to the undo provider
 * creates picker_, which has to exist before showStored() runs.
 */
#include "app/ui/settings/SettingsAppearanceView.hpp"

#include <QComboBox>
#include <QFormLayout>

#include "app/settings/SettingsPage.hpp"
#include "app/settings/SettingsViewModel.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace Corvale {

using DataPlot::PlotTheme;

namespace {

const std::pair<PlotTheme, const char*> choices[] = {{PlotTheme::black, "Black Theme"},
                                                     {PlotTheme::white, "White Theme"}};

} // namespace

QStringList SettingsAppearanceView::searchableSettings() {
    QStringList names;
    for (const auto& name : SettingsPage::appearanceSettingNames())
        names << QString::fromStdString(name);
    return names;
}

SettingsAppearanceView::SettingsAppearanceView(SettingsViewModel& model, QWidget* parent)
    : ViewKit::SettingsForm(parent), model_(model) {
    auto* form = addSection();
    // The binding holds the model and not the page, so a copy of it needs only the model to be
    // alive.
    SettingsViewModel* settings = &model_;
    ViewKit::Binding<PlotTheme> theme([settings] { return settings->projectPlotTheme(); },
                                      [settings](const PlotTheme& value) { settings->setPlotTheme(value); });
    auto* provider = new ViewKit::UndoProvider<PlotTheme>(theme, QString("Theme"), [this](auto binding) {
        picker_ = new QComboBox;
        for (const auto& [value, title] : choices)
            picker_->addItem(title, int(value));
        connect(picker_, &QComboBox::activated, picker_, [this, binding](int index) {
            const auto value = PlotTheme(picker_->itemData(index).toInt());
            // activated also fires when the entry already shown is picked again; the check keeps
            // that from writing.
            if (value != model_.projectPlotTheme()) binding.set(value);
        });
        return picker_;
    });
    form->addRow("Theme", provider);
    showStored();
    watch_ = model_.objectWillChange().sink([this](const std::monostate&) {
        // Sent before the store changes: read once the write is done.
        QMetaObject::invokeMethod(this, [this] { showStored(); }, Qt::QueuedConnection);
    });
}

void SettingsAppearanceView::showStored() {
    const auto stored = model_.projectPlotTheme();
    const QSignalBlocker blocker(picker_);
    // For a theme that is not in choices findData() gives -1, which leaves the box blank.
    picker_->setCurrentIndex(picker_->findData(int(stored)));
}

} // namespace Corvale
