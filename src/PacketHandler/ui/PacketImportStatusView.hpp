#pragma once
// The status tab: the import's progress and its report, each line once, in
// the order the extractor wrote them.

#include <QWidget>

#include <memory>

#include "PacketHandler/import/PacketImportViewModel.hpp"
#include "PacketHandler/ui/ProgressBarView.hpp"
#include "PacketHandler/ui/ScrollTextView.hpp"

namespace PacketHandler {

class PacketImportStatusView : public QWidget {
    Q_OBJECT
  public:
    PacketImportStatusView(std::shared_ptr<PacketImportViewModel> model, QWidget* parent = nullptr);
    void refresh();
    ProgressBarView* progressBar() const { return progress_; }
    ScrollTextView* report() const { return report_; }

  private:
    std::shared_ptr<PacketImportViewModel> model_;
    ProgressBarView* progress_;
    ScrollTextView* report_;
    Support::Cancellable lines_;
};

} // namespace PacketHandler
