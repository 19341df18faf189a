/*
 * Carries a running query's report texts and progress to the screen. The change subscription
 * collects new reports under mutex_ on whichever thread publishes them, and drain() later moves
 * them on the GUI thread into the states bound to the log and the bar.
 */
#include "app/ui/halden/HaldenQueryStatusView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>

#include <cmath>

#include "app/halden/HaldenQueryViewModel.hpp"
#include "viewkit/controls/ProgressBarView.hpp"
#include "viewkit/text/ScrollTextView.hpp"

namespace Corvale {

HaldenQueryStatusView::HaldenQueryStatusView(HaldenQueryViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("HaldenQueryStatusView");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 0);
    auto* row = new QHBoxLayout;
    bar_ = new ViewKit::ProgressBarView(progress_->binding(), palette().color(QPalette::Highlight), this);
    bar_->setFixedHeight(7);
    row->addWidget(bar_, 1);
    percent_ = new QLabel(percentText(0), this);
    percent_->setFixedWidth(45);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(percent_);
    column->addLayout(row);
    reportView_ = new ViewKit::ScrollTextView(report_->binding(), reset_->binding(), false, true, false, this);
    reportView_->setFixedHeight(120);
    column->addWidget(reportView_);
    setMinimumWidth(400);

    // The first message is the report as it stands; every later one follows.
    pending_.push_back(lastSeen_ = model_.report());
    subscription_ = model_.changes().sink([this](const std::monostate&) {
        {
            std::lock_guard lock(mutex_);
            auto report = model_.report();
            if (report == lastSeen_) return;
            lastSeen_ = report;
            pending_.push_back(std::move(report));
        }
        // The first change of a burst queues drain(); the others find the flag set and rely on
        // that call.
        if (!scheduled_.exchange(true))
            QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
    });
    drain();
}

// Ends the subscription before the mutex and the message list its callback uses are destroyed.
HaldenQueryStatusView::~HaldenQueryStatusView() { subscription_.cancel(); }

QString HaldenQueryStatusView::percentText(double progress) {
    // Rounding comes first because the format alone may round halves to even: 0.125 becomes 12.5,
    // then 13, where "%.0f" would usually print 12.
    return QString::asprintf("%.0f%%", std::round(progress * 100));
}

void HaldenQueryStatusView::drain() {
    // Cleared before the swap: a message added after it then queues another drain() instead of
    // being stranded.
    scheduled_ = false;
    std::vector<std::string> messages;
    {
        std::lock_guard lock(mutex_);
        messages.swap(pending_);
    }
    for (const auto& message : messages) report_->set(QString::fromStdString(message));
    const double progress = model_.queryProgress();
    // A progress that is infinite or not a number counts as 0.
    progress_->set(std::isfinite(progress) ? progress : 0.0);
    percent_->setText(percentText(std::isfinite(progress) ? progress : 0.0));
}

} // namespace Corvale
