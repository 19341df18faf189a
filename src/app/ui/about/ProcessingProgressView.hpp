#pragma once
// A fixed 250 by 40 panel holding a thin (7-point) progress bar of the
// presenter's fraction, in the accent colour on a faint track, animated
// linearly. When the presenter's `showProgress` turns true the panel closes
// its window; turning false leaves it. No text, no cancel button. The
// resource-fetch window can show it while it downloads.

#include <QWidget>

#include "viewkit/bindings/Binding.hpp"

namespace ViewKit {
class ProgressBarView;
}

namespace Corvale {

class ProcessingProgressView : public QWidget {
    Q_OBJECT
  public:
    ProcessingProgressView(ViewKit::Binding<bool> showProgress, ViewKit::Binding<double> value,
                           QWidget* parent = nullptr);

    ViewKit::ProgressBarView* bar() const { return bar_; }

  private:
    ViewKit::Binding<bool> showProgress_;
    ViewKit::ProgressBarView* bar_;
    ViewKit::Observation observation_;
    bool shown_ = false;
};

} // namespace Corvale
