#pragma once
// What a running remote-database query shows: a progress bar with its
// percentage, and the query's report messages one after the other in a
// read-only scrolling log. Made anew for every query, so that its log
// starts empty. GUI thread only; the model's changes may come from any.

#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"
#include "viewkit/bindings/Binding.hpp"

class QLabel;

namespace ViewKit {
class ProgressBarView;
class ScrollTextView;
} // namespace ViewKit

namespace Corvale {

class HaldenQueryViewModel;

class HaldenQueryStatusView : public QWidget {
    Q_OBJECT
  public:
    explicit HaldenQueryStatusView(HaldenQueryViewModel& model, QWidget* parent = nullptr);
    ~HaldenQueryStatusView() override;

    QLabel* percentLabel() const { return percent_; }
    ViewKit::ScrollTextView* reportView() const { return reportView_; }
    // "50%" for 0.5: whole percents, halves away from zero.
    static QString percentText(double progress);

  private:
    void drain();

    HaldenQueryViewModel& model_;
    std::shared_ptr<ViewKit::State<QString>> report_ = ViewKit::State<QString>::make(QString());
    std::shared_ptr<ViewKit::State<bool>> reset_ = ViewKit::State<bool>::make(false);
    std::shared_ptr<ViewKit::State<double>> progress_ = ViewKit::State<double>::make(0.0);
    QLabel* percent_ = nullptr;
    ViewKit::ProgressBarView* bar_ = nullptr;
    ViewKit::ScrollTextView* reportView_ = nullptr;
    // Report messages as they were published, waiting for the GUI thread.
    std::mutex mutex_;
    std::vector<std::string> pending_;
    std::string lastSeen_;
    std::atomic<bool> scheduled_{false};
    Support::Cancellable subscription_;
};

} // namespace Corvale
