/*
 * Shows the product of the model's project as two text rows and two time blocks. The rows are made
 * once and rewritten, while refresh() deletes the blocks and builds new ones, because a block
 * takes its values only at construction.
 */
#include "app/ui/project/ProjectAdpView.hpp"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/project/Project.hpp"
#include "app/projectsetup/AdpTexts.hpp"
#include "app/ui/project/AdpTimeView.hpp"
#include "app/ui/project/ProjectViewModel.hpp"
#include "viewkit/style/Styles.hpp"

namespace Corvale {

ProjectAdpView::ProjectAdpView(ProjectViewModel& model, std::shared_ptr<TimeSetup> timeSetup, QWidget* parent)
    : QWidget(parent), model_(model), timeSetup_(std::move(timeSetup)) {
    setFixedWidth(450);
    auto* layout = new QVBoxLayout(this);
    auto* product = new QGroupBox("Accountability Data Product");
    auto* form = new QFormLayout(product);
    ViewKit::groupedForm(form);
    aid_ = new QLabel;
    status_ = new QLabel;
    form->addRow("AID", aid_);
    form->addRow("Status", status_);
    layout->addWidget(product);
    refresh();
}

QString ProjectAdpView::aidText() const { return aid_->text(); }
QString ProjectAdpView::statusText() const { return status_->text(); }

void ProjectAdpView::refresh() {
    const auto adp = model_.project()->adp.read();
    aid_->setText(adp ? QString::fromStdString(adp->aidHex) : QString());
    status_->setText(adp ? QString::fromUtf8(AdpTexts::statusText(adp->status).data()) : QString());
    // Deleting a widget also takes it out of the layout; on the first call both pointers are null
    // and nothing happens. They are cleared before the early return, so startBlock() and
    // endBlock() give null without a product.
    delete start_;
    delete end_;
    start_ = end_ = nullptr;
    if (!adp) return;
    const double start = AdpTexts::startSclk(*adp), end = AdpTexts::endSclk(*adp);
    // One clock value serves as both acquired and actual, so the block's last two rows repeat its
    // first two.
    start_ = new AdpTimeView(timeSetup_, "Start", start, AdpTexts::instant(start), start, AdpTexts::instant(start));
    end_ = new AdpTimeView(timeSetup_, "End", end, AdpTexts::instant(end), end, AdpTexts::instant(end));
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->addWidget(start_);
    box->addWidget(end_);
}

void ProjectAdpView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

} // namespace Corvale
