/*
 * Builds the side bar's form from the row list that waveformsSidebarRows makes of an event and the
 * time set-up. Each change, be it a new event or a signal from the time set-up, throws the whole
 * form away and builds it again. The event is kept as a copy, so a time change can lay it out
 * without asking the caller.
 */
#include "app/ui/waveforms/WaveformsSidebarView.hpp"

#include <QFontInfo>
#include <QFormLayout>

#include <algorithm>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "app/time/TimeSetup.hpp"
#include "app/waveforms/WaveformsSidebarRows.hpp"

namespace Corvale {

WaveformsSidebarView::WaveformsSidebarView(std::shared_ptr<TimeSetup> timeSetup, QWidget* parent)
    : QWidget(parent), timeSetup_(std::move(timeSetup)) {
    setObjectName("WaveformsSidebarView");
    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form_->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addLayout(form_);
    layout->addStretch(1);
    setEvent(std::nullopt);
    if (timeSetup_) timeChanges_ = timeSetup_->changes().sink([this](const std::monostate&) { layOut(); });
}

void WaveformsSidebarView::setEvent(const std::optional<Event>& event) {
    event_ = event;
    layOut();
}

void WaveformsSidebarView::layOut() {
    // removeRow deletes the row's widgets too, and the rows behind it move up, so index 0 is right
    // until none is left.
    while (form_->rowCount() > 0)
        form_->removeRow(0);
    QFont footnote = font();
    // A font set in pixels reports a point size of -1; QFontInfo then gives the size in use. A 10
    // point font becomes 8.5 points.
    const qreal size = footnote.pointSizeF() > 0 ? footnote.pointSizeF() : QFontInfo(footnote).pointSizeF();
    footnote.setPointSizeF(std::max<qreal>(1, size * 0.85));
    for (const auto& row : waveformsSidebarRows(event_ ? &*event_ : nullptr, timeSetup_.get())) {
        if (row.divider) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            line->setContentsMargins(0, 4, 0, 6);
            form_->addRow(line);
            continue;
        }
        auto* label = new QLabel(QString::fromStdString(row.label), this);
        label->setFixedWidth(90);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFont(footnote);
        label->setForegroundRole(QPalette::PlaceholderText);
        auto* value = new QLabel(QString::fromStdString(row.value), this);
        value->setFixedWidth(100);
        value->setFont(footnote);
        value->setTextFormat(Qt::PlainText);
        label->setTextFormat(Qt::PlainText);
        form_->addRow(label, value);
    }
}

std::vector<std::pair<QString, QString>> WaveformsSidebarView::rows() const {
    std::vector<std::pair<QString, QString>> rows;
    for (int i = 0; i < form_->rowCount(); ++i) {
        const auto text = [&](QFormLayout::ItemRole role) {
            const auto* item = form_->itemAt(i, role);
            // The cast fails for the QFrame of a divider, which is how a divider comes out as two
            // empty texts.
            const auto* label = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr;
            return label ? label->text() : QString();
        };
        rows.emplace_back(text(QFormLayout::LabelRole), text(QFormLayout::FieldRole));
    }
    return rows;
}

} // namespace Corvale
