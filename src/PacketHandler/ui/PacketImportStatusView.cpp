/*
 * Stacks a progress bar above a text report; report lines arrive by subscription as they are sent,
 * while progress is read from the model at a refresh.
 */
#include "PacketHandler/ui/PacketImportStatusView.hpp"

#include <QVBoxLayout>

namespace PacketHandler {

PacketImportStatusView::PacketImportStatusView(std::shared_ptr<PacketImportViewModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), progress_(new ProgressBarView(this)),
      report_(new ScrollTextView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progress_);
    // The stretch factor gives spare height to the report, not the bar.
    layout->addWidget(report_, 1);
    // The lines reach the subject on the owner's (this) thread.
    lines_ = model_->reportSubject.sink(
        [this](const std::string& line) { report_->appendLine(QString::fromStdString(line)); });
    refresh();
}

void PacketImportStatusView::refresh() { progress_->setValue(model_->importProgress()); }

} // namespace PacketHandler
