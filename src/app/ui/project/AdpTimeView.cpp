/*
 * Builds a titled block of four selectable labels and fills them from two clock values and two
 * instants fixed at construction. Each refresh asks the time set-up for its formatter again, so a
 * changed set-up alters the texts and never the stored values.
 */
#include "app/ui/project/AdpTimeView.hpp"

#include <QFormLayout>
#include <QLabel>

#include "app/projectsetup/AdpTexts.hpp"
#include "app/time/TimeSetup.hpp"
#include "viewkit/style/Styles.hpp"

namespace Corvale {

AdpTimeView::AdpTimeView(std::shared_ptr<TimeSetup> timeSetup, const QString& title, double acquired,
                         Support::Date acquiredUTC, double actual, Support::Date actualUTC, QWidget* parent)
    : QGroupBox(title, parent), timeSetup_(std::move(timeSetup)), acquired_(acquired), actual_(actual),
      acquiredUTC_(acquiredUTC), actualUTC_(actualUTC) {
    auto* form = new QFormLayout(this);
    ViewKit::groupedForm(form);
    const char* labels[] = {"Aquired SCLK", "Aquired UTC", "Actual SCLK", "Actual UTC"};
    // The position in `labels` is the index that rowText() takes and refresh() writes, so the
    // order must agree in all three places.
    for (int i = 0; i < 4; ++i) {
        rows_[i] = new QLabel;
        rows_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(labels[i], rows_[i]);
    }
    // The labels must exist before this first fill; the subscription below covers later changes.
    refresh();
    timeChanges_ = timeSetup_->changes().sink([this](const std::monostate&) { refresh(); });
}

QString AdpTimeView::rowText(int row) const { return rows_[row]->text(); }

void AdpTimeView::refresh() {
    const auto formatter = timeSetup_->dateFormatter();
    rows_[0]->setText(QString::fromStdString(AdpTexts::sclkText(acquired_)));
    rows_[1]->setText(QString::fromStdString(formatter.string(acquiredUTC_)));
    rows_[2]->setText(QString::fromStdString(AdpTexts::sclkText(actual_)));
    rows_[3]->setText(QString::fromStdString(formatter.string(actualUTC_)));
}

} // namespace Corvale
