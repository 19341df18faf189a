#include "app/ui/trends/HKValuePopOverView.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "app/time/TimeSetup.hpp"

namespace Corvale {

HKValuePopOverView::HKValuePopOverView(const HKValuePopOverModel& model, const TimeSetup& timeSetup, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QString::fromStdString(model.name), this);
    QFont title = name->font();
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
    if (!model.description.empty()) {
        auto* description = new QLabel(QString::fromStdString(model.description), this);
        description->setObjectName("description");
        layout->addWidget(description);
    }
}

void HKValuePopOverView::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit closed();
}

void showPopOver(QFrame* popOver, QWidget* host, double fractionX, double fractionY, bool leading) {
    popOver->adjustSize();
    const QPoint anchor = host->mapToGlobal(QPoint(int(fractionX * host->width()), int(fractionY * host->height())));
    const QSize size = popOver->sizeHint();
    const int x = leading ? anchor.x() + 8 : anchor.x() - 8 - size.width();
    popOver->move(x, anchor.y() - size.height() / 2);
    popOver->show();
}

} // namespace Corvale
