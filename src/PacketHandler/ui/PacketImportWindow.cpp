/*
 * Runs one import dialog: it creates the model, shares it and one undo stack among the tabs, and
 * reports the outcome through a completion callback. Model changes are gathered into a single
 * queued refresh that updates the buttons, the selected tab, the pages and the alert. The import
 * result and a cancel both check and set finished_, so whichever comes first is the one reported.
 */
#include "PacketHandler/ui/PacketImportWindow.hpp"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "PacketHandler/ui/PacketImportDataView.hpp"
#include "PacketHandler/ui/PacketImportInstrumentView.hpp"
#include "PacketHandler/ui/PacketImportReferenceView.hpp"
#include "PacketHandler/ui/PacketImportStatusView.hpp"

namespace PacketHandler {

using Tab = PacketImportViewModel::Tab;

PacketImportViewModel::Dispatch PacketImportWindow::guiThread() {
    // Queued delivery returns at once, even on the GUI thread, so the task runs later from the
    // event loop and may find the window gone.
    return [](std::function<void()> task) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
    };
}

PacketImportWindow::PacketImportWindow(PacketImportSetup setup, PacketImportViewModel::References lineCatalogs,
                                       PacketImportViewModel::References spectrumTemplates,
                                       PacketImportViewModel::References compositionTypesCatalogs,
                                       PacketImportViewModel::References targets, Completion completion,
                                       QWidget* parent)
    : QDialog(parent),
      model_(PacketImportViewModel::make(std::move(setup), std::move(lineCatalogs), std::move(spectrumTemplates),
                                         std::move(compositionTypesCatalogs), std::move(targets), guiThread())),
      completion_(std::move(completion)), tabs_(new QTabWidget(this)), import_(new QPushButton("Import", this)),
      cancel_(new QPushButton("Cancel", this)) {
    data_ = new PacketImportDataView(model_, undo_, tabs_);
    instrumentTab_ = new PacketImportInstrumentView(model_, undo_, tabs_);
    status_ = new PacketImportStatusView(model_, tabs_);
    tabs_->addTab(data_, "Packets");
    tabs_->addTab(instrumentTab_, "Instrument");
    // Without references the pointer stays null, which refresh() checks before using it.
    if (model_->hasReferences()) {
        reference_ = new PacketImportReferenceView(model_, tabs_);
        tabs_->addTab(reference_, "Reference");
    }
    tabs_->addTab(status_, "Status");
    // Connected after the tabs are added, since adding the first one selects it and would
    // overwrite the tab stored in the model.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        auto* page = tabs_->widget(index);
        const Tab tab = page == data_            ? Tab::packets
                        : page == instrumentTab_ ? Tab::instrument
                        : page == status_        ? Tab::status
                                                 : Tab::reference;
        // The comparison ends the loop in which refresh() switches the tab and the switch reports
        // back here.
        if (tab != model_->selectedTab()) model_->setSelectedTab(tab);
    });

    import_->setDefault(true);
    import_->setMinimumWidth(56);
    cancel_->setMinimumWidth(56);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(import_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    connect(import_, &QPushButton::clicked, this, [this] {
        model_->startImport([self = QPointer<PacketImportWindow>(this)](const PacketImportViewModel::Result& result) {
            // The guarded pointer turns null when the window is destroyed before the result
            // arrives. finished_ is set before the callback, so a reject() from inside it does not
            // report a second time.
            if (!self || self->finished_) return;
            self->finished_ = true;
            if (self->completion_) self->completion_(result.setup, result);
            self->accept();
        });
    });
    connect(cancel_, &QPushButton::clicked, this, &PacketImportWindow::reject);
    // Announced before the change: the widgets follow once it is made.
    changes_ = model_->objectWillChange.sink([this](const PacketImportViewModel::Property&) { scheduleRefresh(); });
    refresh();
}

PacketImportWindow::~PacketImportWindow() {
    // Unsubscribing first keeps changes announced by the cancel from scheduling a refresh on a
    // window being destroyed.
    changes_.cancel();
    model_->cancelImport();
}

void PacketImportWindow::reject() {
    // The run is cancelled before the set-up is handed back, and a result that still arrives is
    // dropped by finished_.
    model_->cancelImport();
    if (!finished_) {
        finished_ = true;
        if (completion_) completion_(model_->importSetup(), std::nullopt);
    }
    QDialog::reject();
}

void PacketImportWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loading happens on the first show; hiding and showing the window again does not repeat it.
    if (shown_) return;
    shown_ = true;
    model_->loadInstrumentVersions();
    model_->loadPacketDefinitions();
    refresh();
}

void PacketImportWindow::scheduleRefresh() {
    // Three properties changed in one handler lead to one refresh. Queuing it also lets the
    // announced change take effect before the widgets read the model.
    if (refreshScheduled_) return;
    refreshScheduled_ = true;
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
}

void PacketImportWindow::refresh() {
    // Cleared first, so a change made during this refresh can schedule another.
    refreshScheduled_ = false;
    import_->setEnabled(model_->canImport() && !model_->isImporting());
    // The file, its framing and the instrument stay as the running import reads them.
    data_->setEnabled(!model_->isImporting());
    instrumentTab_->setEnabled(!model_->isImporting());
    QWidget* page = data_;
    switch (model_->selectedTab()) {
    case Tab::packets:
        page = data_;
        break;
    case Tab::instrument:
        page = instrumentTab_;
        break;
    case Tab::reference:
        // Falls back to the data page when the model selects a tab this window does not have.
        page = reference_ ? static_cast<QWidget*>(reference_) : data_;
        break;
    case Tab::status:
        page = status_;
        break;
    }
    if (tabs_->currentWidget() != page) tabs_->setCurrentWidget(page);
    data_->refresh();
    instrumentTab_->refresh();
    if (reference_) reference_->refresh();
    status_->refresh();
    // A non-null alert_ means a box is already open, so repeated refreshes do not stack up more.
    if (model_->presentAlert() && !alert_) showAlert();
}

void PacketImportWindow::showAlert() {
    const auto& alert = model_->alert();
    alert_ = new QMessageBox(QMessageBox::Warning, alert ? QString::fromStdString(alert->title) : QString(),
                             alert ? QString::fromStdString(alert->title) : QString(), QMessageBox::Ok, this);
    if (alert && alert->message) alert_->setInformativeText(QString::fromStdString(*alert->message));
    alert_->setTextFormat(Qt::PlainText);
    connect(alert_, &QMessageBox::finished, this, [this] {
        // The box is still emitting its signal, so its deletion is deferred. alert_ is cleared
        // before the model is told, leaving room for a next alert.
        alert_->deleteLater();
        alert_ = nullptr;
        model_->dismissAlert();
    });
    // open() does not block, which is why the clean-up sits in the finished handler.
    alert_->open();
}

} // namespace PacketHandler
