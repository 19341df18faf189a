/*
 * Pairs each row with two callbacks, one that reads a name from the settings model and one that
 * stores a chosen path there. A click asks the chooser shared by all pages and passes a non-empty
 * answer to the storing callback. The fields are not written at that point: the model's change
 * notice leads to showNames(), which reads every name again.
 */
#include "app/ui/settings/SettingsSpiceView.hpp"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "app/settings/SettingsViewModel.hpp"
#include "viewkit/style/Symbols.hpp"

namespace Corvale {

using Shardmill::InstrumentType;

namespace {

// Blocks in the dialog's own event loop until it closes. Cancelling gives an empty string, which
// the click handler takes as "change nothing".
QString chooseWithDialog(QWidget* parent, bool files) {
    QFileDialog dialog(parent);
    dialog.setFileMode(files ? QFileDialog::ExistingFile : QFileDialog::Directory);
    if (!files) dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

// A function-local static handed out by reference, so setChooser() replaces the one chooser for
// pages already open as well.
SettingsSpiceView::Chooser& chooser() {
    static SettingsSpiceView::Chooser choose = chooseWithDialog;
    return choose;
}

// The label of an instrument's meta kernel row: "TAVO Meta Kernel".
QString kernelLabel(InstrumentType instrument) {
    return QString::fromUtf8(Shardmill::description(instrument).data()) + " Meta Kernel";
}

} // namespace

void SettingsSpiceView::setChooser(Chooser choose) {
    // An empty std::function would throw when called, so it is swapped for the dialog here and the
    // click handler needs no check.
    chooser() = choose ? std::move(choose) : Chooser(chooseWithDialog);
}

SettingsSpiceView::SettingsSpiceView(SettingsViewModel& model, QWidget* parent)
    : ViewKit::SettingsForm(parent), model_(model) {
    // The callbacks hold this pointer for as long as the page lives, so the model must outlive the
    // page.
    SettingsViewModel* settings = &model_;
    addRow(
        addSection(), "Spice Data", false, [settings] { return settings->spiceDirectoryName(); },
        [settings](const std::filesystem::path& folder) { settings->setSpiceDirectory(folder); }, true);
    auto* kernels = addSection();
    for (const auto instrument : {InstrumentType::qor, InstrumentType::hek, InstrumentType::ruma, InstrumentType::tavo})
        addRow(
            kernels, kernelLabel(instrument), true, [settings, instrument] { return settings->metaKernelName(instrument); },
            [settings, instrument](const std::filesystem::path& file) { settings->setMetaKernel(file, instrument); },
            instrument != InstrumentType::hek);
    showNames();
    watch_ = model_.objectWillChange().sink([this](const std::monostate&) {
        // Sent before the store changes: read once the write is done.
        QMetaObject::invokeMethod(this, [this] { showNames(); }, Qt::QueuedConnection);
    });
}

void SettingsSpiceView::addRow(QFormLayout* form, const QString& label, bool files, std::function<std::string()> name,
                               std::function<void(const std::filesystem::path&)> set, bool enabled) {
    Row row{label, new QLineEdit, new QToolButton};
    row.name->setFixedWidth(250);
    row.name->setReadOnly(true);
    row.choose->setIcon(ViewKit::symbol("folder"));
    row.choose->setIconSize(QSize(16, 18));
    row.choose->setAutoRaise(true);
    auto* trailing = new QWidget;
    auto* line = new QHBoxLayout(trailing);
    line->setContentsMargins(0, 0, 0, 0);
    line->addStretch(1);
    line->addWidget(row.name);
    line->addWidget(row.choose);
    // Disabling the container disables the field and the button together, so a disabled row cannot
    // open the chooser.
    trailing->setEnabled(enabled);
    connect(row.choose, &QToolButton::clicked, this, [this, files, set = std::move(set)] {
        const QString chosen = chooser()(this, files);
        if (!chosen.isEmpty()) set(std::filesystem::path(chosen.toStdString()));
    });
    form->addRow(label, trailing);
    // Both vectors grow together: showNames() relies on names_[i] belonging to rows_[i].
    rows_.push_back(row);
    names_.push_back(std::move(name));
}

void SettingsSpiceView::showNames() {
    for (size_t i = 0; i < rows_.size(); ++i)
        rows_[i].name->setText(QString::fromStdString(names_[i]()));
}

} // namespace Corvale
