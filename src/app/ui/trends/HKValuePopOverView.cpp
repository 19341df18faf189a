/*
 * Fills the pop-over frame once, in the constructor, from a finished model; the texts are copied
 * into labels, so neither the model nor the time set-up is kept afterwards.
 */
#include "app/ui/trends/HKValuePopOverView.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "app/time/TimeSetup.hpp"

namespace Corvale {

HKValuePopOverView::HKValuePopOverView(const HKValuePopOverModel& model, const TimeSetup& timeSetup, QWidget* parent)
    : TrendPopOver(parent) {
    auto* layout = layout_;
    auto* name = new QLabel(QString::fromStdString(model.name), this);
    QFont title = name->font();
    // The heading is scaled from the label's own font: 10 points become 14.
    title.setPointSizeF(title.pointSizeF() * 1.4);
    name->setFont(title);
    name->setObjectName("name");
    layout->addWidget(name);
    auto* date = new QLabel(QString::fromStdString(timeSetup.dateString(std::optional(model.date), "")), this);
    date->setObjectName("date");
    layout->addWidget(date);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    auto* value = new QLabel(QString::fromStdString(model.value), this);
    value->setObjectName("value");
    layout->addWidget(value);
    // An empty description adds no label, so the value is then the last row and no child named
    // "description" exists.
    if (!model.description.empty()) {
        auto* description = new QLabel(QString::fromStdString(model.description), this);
        description->setObjectName("description");
        layout->addWidget(description);
    }
}

} // namespace Corvale
