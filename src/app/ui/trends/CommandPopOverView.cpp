/*
 * Stacks the command's title, date and optional description in the layout inherited from the base
 * pop-over. Everything is read from the model once, during construction, so later changes to the
 * model do not reach the labels.
 */
#include "app/ui/trends/CommandPopOverView.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "app/time/TimeSetup.hpp"

namespace Corvale {

CommandPopOverView::CommandPopOverView(const CommandPopOverModel& model, const TimeSetup& timeSetup, QWidget* parent)
    : TrendPopOver(parent) {
    auto* layout = layout_;
    layout->setAlignment(Qt::AlignHCenter);
    auto* title = new QLabel(QString::fromStdString(model.title()), this);
    QFont font = title->font();
    // Scaling the label's own font keeps its family and weight: a 13-point font becomes 18.2
    // points here, and 11.05 points for the description below.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    title->setFont(font);
    title->setObjectName("title");
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    // The label is added even without a date, with empty text, so it can still be found by its
    // object name.
    auto* date =
        new QLabel(model.date ? QString::fromStdString(timeSetup.dateString(model.date, "")) : QString(), this);
    date->setObjectName("date");
    date->setAlignment(Qt::AlignHCenter);
    layout->addWidget(date);
    if (model.description) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setContentsMargins(10, 0, 10, 0);
        layout->addWidget(line);
        auto* description = new QLabel(QString::fromStdString(*model.description), this);
        QFont small = description->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        description->setFont(small);
        description->setObjectName("description");
        description->setWordWrap(true);
        layout->addWidget(description);
    }
}

} // namespace Corvale
