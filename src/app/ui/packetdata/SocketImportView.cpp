#include "app/ui/packetdata/SocketImportView.hpp"

#include <QMetaObject>
#include <QWidget>

#include "app/settings/PreferenceManager.hpp"

namespace Corvale {

SocketImportView::SocketImportView(PreferenceManager& preferences, Completion completion, QWidget* parent)
    : QObject(parent), preferences_(preferences), completion_(std::move(completion)), parent_(parent) {}

SocketImportView::~SocketImportView() {
    if (window_) delete window_.data();
}

PacketHandler::PacketImportSetup SocketImportView::importSetup(const PreferenceManager& preferences) {
    auto setup = PacketFileImport::importSetup(preferences);
    setup.source = PacketHandler::PacketImportSetup::Source::socket;
    setup.socket = preferences.get(Preferences::packetImportSocket);
    setup.dataSource.reset();
    setup.dataSourceBookmark.reset();
    setup.metaKernel.reset();
    return setup;
}

PacketHandler::PacketImportWindow* SocketImportView::present() {
    if (window_) delete window_.data();
    finished_ = false;
    window_ = new PacketHandler::PacketImportWindow(
        importSetup(preferences_), {}, {}, {}, {},
        [this](const PacketHandler::PacketImportSetup& setup,
               const std::optional<PacketHandler::PacketImportViewModel::Result>& result) {
            importFinished(setup, result);
        },
        parent_);
    window_->setWindowModality(parent_ ? Qt::WindowModal : Qt::ApplicationModal);
    window_->show();
    return window_;
}

void SocketImportView::importFinished(const PacketHandler::PacketImportSetup& setup,
                                      const std::optional<PacketHandler::PacketImportViewModel::Result>& result) {
    // One report per showing, whatever the window does after.
    if (finished_) return;
    finished_ = true;
    // The data-source settings stay those of the file import.
    const auto dataSource = preferences_.get(Preferences::packetImportDataSource);
    const auto bookmark = preferences_.get(Preferences::packetImportSourceBookmark);
    const auto metaKernel = preferences_.get(Preferences::packetImportMetaKernel);
    auto stored = setup;
    stored.metaKernel = metaKernel;
    auto outcome = std::make_shared<PacketFileImportOutcome>(PacketFileImport::finish(preferences_, stored, result));
    preferences_.set(Preferences::packetImportDataSource, dataSource);
    preferences_.set(Preferences::packetImportSourceBookmark, bookmark);
    preferences_.set(Preferences::packetImportSocket, setup.socket);
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
            if (completion_) completion_(*outcome);
            if (window_) window_->deleteLater();
            emit dismissed();
        },
        Qt::QueuedConnection);
}

} // namespace Corvale
