/*
 * Builds the row of controls that edits the plot theme, the date format and the presented time
 * window, and writes each change straight to the view model's preferences, its filter times or the
 * shared time set-up. The bar keeps no copy of these values: refresh() reads them again and sets
 * symbols, texts and enabled states. It runs once at the end of construction, after a theme or
 * filter click, and when the view model's filter times or the time set-up report a change. The two
 * time fields store through undo providers, so a typed time becomes an undoable step.
 */
#include "app/ui/trends/HKTrendsControlBarView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/settings/HKTrendsPreferences.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/trends/HKTrendsViewModel.hpp"
#include "viewkit/style/Symbols.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace Corvale {

namespace {

// The button comes without an icon; setSymbol() supplies it, because most symbols depend on the
// current settings.
QToolButton* symbolButton(const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(20, 20));
    button->setToolTip(help);
    return button;
}

// The name is also kept as a property, since a QIcon does not give back the symbol name it was
// made from.
void setSymbol(QToolButton* button, const QString& name) {
    button->setIcon(ViewKit::symbol(name));
    button->setProperty("symbol", name);
}

} // namespace

HKTrendsControlBarView::HKTrendsControlBarView(HKTrendsViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                                               QWidget* parent)
    : QWidget(parent), model_(model), timeSetup_(std::move(timeSetup)) {
    setFixedHeight(26);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    theme_ = symbolButton("Toggles between bright and dark mode", this);
    dateFormat_ = symbolButton("Toggles between Day of Year and Day/Month date format.", this);
    filter_ = symbolButton("Restricts presented time range to user selection.", this);
    reset_ = symbolButton("Resets the presented time range.", this);
    // This symbol never changes, so it is set once here, while refresh() chooses the other three.
    setSymbol(reset_, "xmark.circle.fill");

    // A time field edits the project's time through an undoable binding.
    const auto timeField = [this](const QString& title, const QString& help, const QString& action, bool isStart,
                                  QLineEdit*& field) {
        // Both closures ask the view model at the time of the call, so the binding holds no date
        // of its own. They capture isStart by value because they outlive this call of timeField.
        ViewKit::Binding<std::optional<Support::Date>> binding(
            [this, isStart] { return isStart ? model_.filterStartTime() : model_.filterEndTime(); },
            [this, isStart](const std::optional<Support::Date>& date) {
                if (isStart)
                    model_.setFilterStartTime(date);
                else
                    model_.setFilterEndTime(date);
            });
        return new ViewKit::UndoProvider<std::optional<Support::Date>>(
            binding, action,
            [&, this, title, help, isStart](ViewKit::Binding<std::optional<Support::Date>> stored) {
                auto* edit = new QLineEdit;
                edit->setAccessibleName(title);
                edit->setPlaceholderText(title);
                edit->setToolTip(help);
                edit->setFixedWidth(140);
                // Assigns the member start_ or end_ through the reference. This must have happened
                // before refresh() runs at the end of the constructor, as that call uses both
                // fields.
                field = edit;
                connect(edit, &QLineEdit::returnPressed, this, [this, edit, stored, isStart] {
                    // Text the date format cannot read stores nothing.
                    if (const auto date = timeSetup_->dateFormatter().date(edit->text().toStdString()))
                        stored.set(date);
                    // The order matters: the date is stored first so that filterRange() can
                    // include it. The other field is looked up only when Return is pressed, so the
                    // start field can name end_ although that one is built later.
                    model_.setPlotRange(model_.filterRange());
                    (isStart ? end_ : start_)->setFocus(Qt::TabFocusReason);
                });
                return edit;
            },
            this);
    };
    auto* start = timeField("Start Time", "Start of the presented time range.", "Time Window Start", true, start_);
    auto* end = timeField("End Time", "End of the presented time range.", "Time Window End", false, end_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    layout->addWidget(theme_);
    layout->addWidget(dateFormat_);
    layout->addWidget(divider);
    layout->addWidget(filter_);
    layout->addWidget(start);
    layout->addWidget(new QLabel("...", this));
    layout->addWidget(end);
    layout->addWidget(reset_);
    layout->addStretch(1);

    // Any theme other than black switches to black. The preferences have no change connection
    // here, so the plot and the button symbol are updated by hand.
    connect(theme_, &QToolButton::clicked, this, [this] {
        auto& preferences = model_.preferences();
        preferences.setProjectPlotTheme(preferences.projectPlotTheme() == DataPlot::PlotTheme::black
                                            ? DataPlot::PlotTheme::white
                                            : DataPlot::PlotTheme::black);
        model_.presentPlot();
        refresh();
    });
    connect(dateFormat_, &QToolButton::clicked, this, [this] {
        if (QWidget* focused = focusWidget()) focused->clearFocus();
        // There is no refresh() here; the subscription to the time set-up's changes, made below,
        // does it.
        timeSetup_->toggleDateFormat();
    });
    connect(filter_, &QToolButton::clicked, this, [this] {
        auto& preferences = model_.preferences();
        preferences.setTrendsViewerIsFiltering(!preferences.trendsViewerIsFiltering());
        model_.presentPlot();
        // The range is set after the new filter setting is stored and the plot presented. The
        // refresh() that follows enables or disables the time fields and the reset button.
        model_.setPlotRange(model_.filterRange());
        refresh();
    });
    connect(reset_, &QToolButton::clicked, this, [this] {
        if (QWidget* focused = focusWidget()) focused->clearFocus();
        model_.resetTimeWindow();
    });
    connect(&model_, &HKTrendsViewModel::filterTimesChanged, this, &HKTrendsControlBarView::refresh);
    timeChanges_ = timeSetup_->changes().sink([this](const std::monostate&) { refresh(); });
    // Comes last because refresh() touches all buttons and both fields.
    refresh();
}

// Overwrites whatever is in the time fields, including text typed but not yet confirmed with
// Return. Setting the text from code does not emit returnPressed, so nothing flows back into the
// view model.
void HKTrendsControlBarView::refresh() {
    const auto& preferences = model_.preferences();
    // The symbol shows the theme a click leads to: a sun while the plot is black, a moon
    // otherwise.
    setSymbol(theme_, preferences.projectPlotTheme() == DataPlot::PlotTheme::black ? "sun.max" : "moon.stars");
    setSymbol(dateFormat_, QString::fromStdString(timeSetup_->dateFormatSymbol()));
    const bool filtering = preferences.trendsViewerIsFiltering();
    setSymbol(filter_, filtering ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease.circle");
    start_->setEnabled(filtering);
    end_->setEnabled(filtering);
    reset_->setEnabled(filtering);
    const auto formatter = timeSetup_->dateFormatter();
    const auto text = [&](const std::optional<Support::Date>& date) {
        // A missing time gives an empty text, which lets the placeholder title show through.
        return date ? QString::fromStdString(formatter.string(*date)) : QString();
    };
    start_->setText(text(model_.filterStartTime()));
    end_->setText(text(model_.filterEndTime()));
}

} // namespace Corvale
