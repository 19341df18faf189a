/*
 * Builds its labels and plot once, then refills them for each event row. A new row goes into the
 * model, and update() reads every text, clip flag and the plot data back from it, so labels and
 * plot describe the same row. The label pointers kept by the constructor are what update() writes
 * to.
 */
#include "app/ui/catalog/EventCatatalogEventDetailsView.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "DataPlot/PlotbedView.hpp"
#include "app/ui/catalog/CatalogParameterRow.hpp"
#include "app/ui/catalog/EventCatatalogEventPlot.hpp"

namespace Corvale {
namespace {

using Events::ProcessedEventParameter;
using Waveforms::WaveformType;

// Hands the new grid back through the reference. The constructor reuses one pointer for all three
// columns, so each parameter row lands in the column made last.
QWidget* column(QWidget* parent, int width, QGridLayout*& grid) {
    auto* widget = new QWidget(parent);
    widget->setFixedWidth(width);
    grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    return widget;
}

} // namespace

EventCatatalogEventDetailsView::EventCatatalogEventDetailsView(QWidget* parent)
    : QWidget(parent), plot_(std::make_shared<EventCatatalogEventPlot>()) {
    setObjectName("EventCatatalogEventDetailsView");
    auto* values = new QWidget(this);
    // The fixed columns take 80 + 60 + 70 = 210 of these 215 pixels. The width stays when the
    // full-event columns are hidden, so the plot beside them does not shift between events.
    values->setFixedWidth(215);
    auto* valuesLayout = new QHBoxLayout(values);
    valuesLayout->setContentsMargins(0, 0, 0, 0);
    QGridLayout* grid = nullptr;
    valuesLayout->addWidget(column(values, 80, grid), 0, Qt::AlignTop);
    peaks_ = addCatalogParameterRow(grid, 0, 0, "TOF:", 30, "tofPeaks");
    qi_ = addCatalogParameterRow(grid, 1, 0, "QI:", 30, "qiCharge");
    qt_ = addCatalogParameterRow(grid, 2, 0, "QT:", 30, "qtCharge");
    qv_ = addCatalogParameterRow(grid, 3, 0, "QV:", 30, "qvCharge");
    // The signal-to-noise and rise time columns share this parent so that update() can show or
    // hide both with one call.
    fullColumns_ = new QWidget(values);
    auto* fullLayout = new QHBoxLayout(fullColumns_);
    fullLayout->setContentsMargins(0, 0, 0, 0);
    fullLayout->addWidget(column(fullColumns_, 60, grid), 0, Qt::AlignTop);
    tofS2N_ = addCatalogParameterRow(grid, 0, 0, "S/N:", 30, "tofS2N");
    qiS2N_ = addCatalogParameterRow(grid, 1, 0, "S/N:", 30, "qiS2N");
    qtS2N_ = addCatalogParameterRow(grid, 2, 0, "S/N:", 30, "qtS2N");
    qvS2N_ = addCatalogParameterRow(grid, 3, 0, "S/N:", 30, "qvS2N");
    fullLayout->addWidget(column(fullColumns_, 70, grid), 0, Qt::AlignTop);
    // Placeholder rows hold grid rows 0 and 3, so that the rise times stay level with the QI and
    // QT charges in rows 1 and 2. Their labels are not kept, as no value is ever written to them.
    addCatalogParameterRow(grid, 0, 0, "Empty", 30, "emptyRow1");
    qiRise_ = addCatalogParameterRow(grid, 1, 0, "tr:", 30, "qiRiseTime");
    qtRise_ = addCatalogParameterRow(grid, 2, 0, "tr:", 30, "qtRiseTime");
    addCatalogParameterRow(grid, 3, 0, "Empty", 30, "emptyRow2");
    valuesLayout->addWidget(fullColumns_, 0, Qt::AlignTop);
    // Takes up the spare width, which keeps the value columns at the left, also while the
    // full-event columns are hidden.
    valuesLayout->addStretch(1);

    plotView_ = new DataPlot::PlotbedView(plot_, {}, this);
    plotView_->setObjectName("EventCatatalogEventTofPlotView");
    plotView_->setContentsMargins(10, 0, 10, 0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->addWidget(values, 0, Qt::AlignTop);
    layout->addWidget(plotView_, 1);
    update();
}

EventCatatalogEventDetailsView::~EventCatatalogEventDetailsView() = default;

// Only the model learns of the factors here. The labels keep their texts until setCatalogEvent()
// runs update(), so call this first when both change.
void EventCatatalogEventDetailsView::updateChargeConversions(const Instruments::Spectrometer* spectrometer) {
    model_.updateChargeConversions(spectrometer);
}

void EventCatatalogEventDetailsView::setCatalogEvent(EventCatatalogEventDetailsViewModel::Row row) {
    model_.setCatalogEvent(std::move(row));
    update();
}

// Hides QWidget::update(): a call inside this class refills the contents and does not just
// schedule a repaint.
void EventCatatalogEventDetailsView::update() {
    const auto& row = model_.catalogEvent();
    // No row, or a row without the flag in question, counts as not clipped.
    const auto clipped = [&](WaveformType type) {
        if (!row) return false;
        // The time-of-flight flag holds for whichever gain the event describes.
        if (type == WaveformType::midGainWaveform) {
            const auto flag = row->processedEvent().value(ProcessedEventParameter::isTofClipped);
            return flag && flag->boolValue.value_or(false);
        }
        return row->processedEvent().isClipped(type).value_or(false);
    };
    // A given clip type colours the label by that channel's flag, red or the muted placeholder
    // colour; nullopt gives the ordinary text colour.
    const auto show = [&](QLabel* label, const std::string& text, std::optional<WaveformType> clip) {
        label->setText(catalogParameterText(QString::fromStdString(text)));
        // Starts from the label's own palette so that its other roles survive. Every path sets
        // WindowText anew, otherwise the red of a clipped event would stay for the next one.
        QPalette palette = label->palette();
        if (clip) {
            palette.setColor(QPalette::WindowText, clipped(*clip) ? QColor(Qt::red)
                                                                  : this->palette().color(QPalette::PlaceholderText));
        } else {
            palette.setColor(QPalette::WindowText, this->palette().color(QPalette::WindowText));
        }
        label->setPalette(palette);
    };
    show(peaks_, model_.peaksText(), std::nullopt);
    show(qi_, model_.chargeText(WaveformType::ionGridWaveform), WaveformType::ionGridWaveform);
    show(qt_, model_.chargeText(WaveformType::targetWaveform), WaveformType::targetWaveform);
    show(qv_, model_.chargeText(WaveformType::velocityGridWaveform), WaveformType::velocityGridWaveform);
    // The mid gain type stands for the whole time-of-flight channel here: clipped() answers it
    // from isTofClipped, not from isClipped().
    show(tofS2N_, model_.signalToNoiseText(ProcessedEventParameter::tofS2N), WaveformType::midGainWaveform);
    show(qiS2N_, model_.signalToNoiseText(ProcessedEventParameter::qiS2N), WaveformType::ionGridWaveform);
    show(qtS2N_, model_.signalToNoiseText(ProcessedEventParameter::qtS2N), WaveformType::targetWaveform);
    show(qvS2N_, model_.signalToNoiseText(ProcessedEventParameter::qvS2N), std::nullopt);
    show(qiRise_, model_.riseTimeText(WaveformType::ionGridWaveform), WaveformType::ionGridWaveform);
    show(qtRise_, model_.riseTimeText(WaveformType::targetWaveform), WaveformType::targetWaveform);
    // Without a row, or when the full-event flag is missing, the columns are hidden; their labels
    // have been refilled above all the same.
    fullColumns_->setVisible(row && row->processedEvent().isFullEvent().value_or(false));
    plot_->apply(model_.plotData());
}

} // namespace Corvale
