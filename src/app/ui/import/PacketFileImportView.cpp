/*
 * Runs one import window at a time and turns its end into an outcome. The set-up and finish steps
 * are functions given at construction, by default those of the packet file import. The window's
 * callback computes the outcome at once, and a queued call then reports it and disposes of the
 * window.
 */
#include "app/ui/import/PacketFileImportView.hpp"

namespace Corvale {

PacketFileImportView::PacketFileImportView(PreferenceManager& preferences, Completion completion, QWidget* parent)
    : PacketFileImportView(preferences, std::move(completion), PacketFileImport::importSetup, PacketFileImport::finish,
                           parent) {}

PacketFileImportView::PacketFileImportView(PreferenceManager& preferences, Completion completion, MakeSetup makeSetup,
                                           Finish finish, QWidget* parent)
    : QObject(parent), preferences_(preferences), completion_(std::move(completion)), makeSetup_(std::move(makeSetup)),
      finish_(std::move(finish)), parent_(parent) {}

PacketFileImportView::~PacketFileImportView() {
    if (window_) delete window_.data();
}

PacketHandler::PacketImportWindow* PacketFileImportView::makeImportWindow() {
    // A window from an earlier call is destroyed at once, without an outcome being reported for
    // it.
    if (window_) delete window_.data();
    window_ = new PacketHandler::PacketImportWindow(
        makeSetup_(preferences_), {}, {}, {}, {},
        [this](const PacketHandler::PacketImportSetup& setup,
               const std::optional<PacketHandler::PacketImportViewModel::Result>& result) {
            importFinished(setup, result);
        },
        parent_);
    presented_ = true;
    return window_;
}

PacketHandler::PacketImportWindow* PacketFileImportView::present() {
    auto* window = makeImportWindow();
    window->setWindowModality(parent_ ? Qt::WindowModal : Qt::ApplicationModal);
    window->show();
    return window;
}

void PacketFileImportView::importFinished(const PacketHandler::PacketImportSetup& setup,
                                          const std::optional<PacketHandler::PacketImportViewModel::Result>& result) {
    // finish_ runs now, while the references to the set-up and result are valid; only the shared
    // outcome travels with the queued call, which Qt drops if this object is destroyed first.
    auto outcome = std::make_shared<PacketFileImportOutcome>(finish_(preferences_, setup, result));
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
            // isPresented() still returns true while the completion runs.
            if (completion_) completion_(*outcome);
            presented_ = false;
            if (window_) window_->deleteLater();
            emit dismissed();
        },
        Qt::QueuedConnection);
}

} // namespace Corvale
