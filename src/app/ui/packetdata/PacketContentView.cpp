/*
 * Brings the window's selected packet into the content model and the model's bytes into the hex
 * dump, if there is one. A changed selection, a show event and an announcement of changed packet
 * dictionaries all end in load(), which has the model decode the packet kept in packet_.
 * Announcements and setting changes are queued to this widget's thread before they touch its
 * members.
 */
#include "app/ui/packetdata/PacketContentView.hpp"

#include <QMessageBox>
#include <QMetaObject>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/project/Project.hpp"
#include "app/project/Resources.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/packetdata/HexDumpView.hpp"
#include "app/ui/packetdata/PacketContentViewModel.hpp"
#include "app/ui/packetdata/PacketDataContentView.hpp"

namespace Corvale {

PacketContentView::PacketContentView(AnalyzerViewModel& viewModel, std::shared_ptr<Project> project,
                                     std::shared_ptr<Resources> resources, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), project_(std::move(project)), resources_(std::move(resources)) {
    setObjectName("PacketContentView");
    model_ = new PacketContentViewModel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setChildrenCollapsible(false);
    table_ = new PacketDataContentView(*model_, viewModel_, splitter_);
    splitter_->addWidget(table_);
    column->addWidget(splitter_);
    // No packet is loaded yet, so a dump made here starts empty; the first showEvent() brings the
    // packet.
    layOut();

    connect(&viewModel_, &AnalyzerViewModel::selectionChanged, this, [this] { setPacket(viewModel_.selectedPacket()); });
    connect(model_, &PacketContentViewModel::alertChanged, this, [this] { presentAlert(); });
    // Announcements may come from the loading thread.
    QPointer<PacketContentView> self(this);
    status_ = project_->status->sink([self](const ProjectStatus& status) {
        if (status.status != ProjectStatus::Case::packetDictionariesDidChange) return;
        QMetaObject::invokeMethod(
            self.data(), [self] { if (self) self->load(); }, Qt::QueuedConnection);
    });
    setting_ = PreferenceManager::shared().observe(Preferences::corvaleRawContentPanelIsShown.key, [self] {
        QMetaObject::invokeMethod(
            self.data(), [self] { if (self) self->layOut(); }, Qt::QueuedConnection);
    });
}

PacketContentView::~PacketContentView() {
    status_.cancel();
    setting_.cancel();
}

// Loads without the comparison in setPacket(), so a packet that was already loaded is decoded
// again at each showing.
void PacketContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    packet_ = viewModel_.selectedPacket();
    load();
}

void PacketContentView::setPacket(const std::optional<DataPacket>& packet) {
    // The same row again (by id) is not decoded again.
    if (packet == packet_) return;
    packet_ = packet;
    load();
}

void PacketContentView::load() {
    model_->load(packet_, resources_);
    // The model holds the new bytes as soon as its load() returns, while decoded rows come later
    // from the worker.
    if (dump_) dump_->display(model_->packetData());
}

void PacketContentView::layOut() {
    const bool shown = viewModel_.preferences().corvaleRawContentPanelIsShown();
    if (shown && !dump_) {
        dump_ = new HexDumpView(splitter_);
        splitter_->addWidget(dump_);
        dump_->display(model_->packetData());
        // With the dump as context, deleting it also ends these connections, so neither lambda can
        // run with a null dump_.
        connect(model_, &PacketContentViewModel::packetChanged, dump_, [this] { dump_->display(model_->packetData()); });
        connect(model_, &PacketContentViewModel::highLightChanged, dump_,
                [this] { dump_->setHighLightData(model_->highLightData()); });
    } else if (!shown && dump_) {
        delete dump_;
        dump_ = nullptr;
    }
}

void PacketContentView::presentAlert() {
    // alertChanged() also comes when an alert is dismissed, and then there is none to show; a
    // failure during an open box opens no second one.
    if (!model_->alert() || alert_) return;
    const auto& shown = *model_->alert();
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(shown.title),
                                QString::fromStdString(shown.title), QMessageBox::Cancel, this);
    box->setObjectName("contentAlert");
    // The deletion resets the guarded pointer alert_, which lets the next failure open a box.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(QString::fromStdString(shown.message));
    connect(box, &QMessageBox::finished, this, [this] { model_->dismissAlert(); });
    alert_ = box;
    box->open();
}

} // namespace Corvale
