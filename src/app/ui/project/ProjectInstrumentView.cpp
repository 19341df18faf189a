/*
 * Builds the rows for the instrument and its clock, together with the text conversions that the
 * clock fields use. When an edit ends, a clock field parses its text into an optional value and
 * sets it through its binding; refresh() goes the other way and formats the model's values again
 * after each modelChanged. Both directions take the zone from the model at that moment, so
 * choosing another time zone rewrites the date texts while the stored dates stay. The row builders
 * fill the widget pointers that refresh() reads, so it can run only after all rows are made.
 */
#include "app/ui/project/ProjectInstrumentView.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <charconv>

#include "Shardmill/base/InstrumentType.hpp"
#include "app/project/Project.hpp"
#include "app/time/DateFormat.hpp"
#include "app/ui/project/ProjectFormRows.hpp"
#include "app/ui/project/ProjectViewModel.hpp"
#include "viewkit/style/Styles.hpp"
#include "viewkit/style/Symbols.hpp"

namespace Corvale {

namespace {

// The order has to match the titles given to the picker in the constructor: the third entry,
// flight, goes with "Flight".
const std::vector<MissionPhase> phases{MissionPhase::development, MissionPhase::simulation, MissionPhase::flight};
// Matched by position with the titles "UTC", "MT" and "MET" in the constructor.
const std::vector<InstrumentTimezone> zones{InstrumentTimezone::utc, InstrumentTimezone::mt, InstrumentTimezone::met};

// Made anew for each call, as the zone can change between calls. The fixed locale keeps the format
// independent of the user's regional settings.
InstrumentDateFormatter formatter(InstrumentTimezone zone) {
    return makeDateFormatter(DateFormat::doyLong, PacketHandler::timeZone(zone), "en_US_POSIX");
}

// A row of the clock section: a text field over an optional value, read and
// written through `text` and `value`; an empty field clears the value.
template <typename T, typename Get, typename Set, typename Text, typename Value>
QWidget* clockField(ProjectViewModel& model, const QString& action, Get get, Set set, Text text, Value value,
                    QLineEdit*& field) {
    using Optional = std::optional<T>;
    // The builder stores the new widget in the caller's member through `field`, while the slot
    // keeps a plain copy of the pointer.
    return new ViewKit::UndoProvider<Optional>(
        modelBinding<Optional>(model, get, set), action, [&field, &model, text, value](ViewKit::Binding<Optional> binding) {
            field = new QLineEdit;
            QLineEdit* edit = field;
            ProjectViewModel* owner = &model;
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, owner, binding, text, value] {
                const QString typed = edit->text().trimmed();
                const Optional current = binding.get();
                if (typed.isEmpty()) {
                    // Leaving a field empty that has no value writes nothing.
                    if (current) binding.set(std::nullopt);
                    return;
                }
                const Optional read = value(typed, owner->timeZone());
                // An accepted value comes back into the field through modelChanged and refresh().
                // Unreadable or equal input changes nothing in the model, so the text is restored
                // here: with 12.5 stored, typing "12.50" reads as 12.5 and turns back into
                // "12.500s".
                if (read && read != current) binding.set(read);
                else edit->setText(current ? text(*current, owner->timeZone()) : QString());
            });
            return edit;
        });
}

} // namespace

QString ProjectInstrumentView::launchTimeText(double seconds) {
    // Rounds to three decimals, so 12.3456 gives "12.346s". Below one second the zero is removed:
    // 0.5 goes from "0.500" to ".500s", and -0.5 from "-0.500" to "-.500s".
    std::string text = fmt::format("{:.3f}", seconds);
    // "#.#" asks for no integer digit.
    if (text.starts_with("0.")) text.erase(0, 1);
    else if (text.starts_with("-0.")) text.erase(1, 1);
    return QString::fromStdString(text + "s");
}

std::optional<double> ProjectInstrumentView::launchTime(const QString& text) {
    std::string value = text.toStdString();
    // Takes off a single "s", so "5ss" fails below on the one that is left, and "s" alone leaves
    // nothing to read.
    if (value.ends_with('s')) value.pop_back();
    if (value.empty() || value.front() == '+') return std::nullopt;
    double result = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
    // from_chars stops at the first character that does not fit, so the end has to be checked:
    // "12.5 s" leaves a blank behind and gives none. It also reads "inf" and "nan", which the last
    // test refuses. A leading minus and an exponent are accepted, so "1e3" gives 1000.
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(result)) return std::nullopt;
    return result;
}

QString ProjectInstrumentView::dateText(Support::Date date, InstrumentTimezone zone) {
    return QString::fromStdString(formatter(zone).string(date));
}

std::optional<Support::Date> ProjectInstrumentView::date(const QString& text, InstrumentTimezone zone) {
    return formatter(zone).date(text.toStdString());
}

ProjectInstrumentView::ProjectInstrumentView(ProjectViewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedWidth(450);
    auto* layout = new QVBoxLayout(this);
    // Read once, so the section title and the choice of FSW versions stay fixed for the life of
    // the view.
    const auto instrument = model_.project()->instrumentType();

    // fromUtf8() gets only a pointer here, so the description has to end in a null character.
    instrumentSection_ = new QGroupBox(QString::fromUtf8(Shardmill::description(instrument).data()));
    auto* instrumentForm = new QFormLayout(instrumentSection_);
    ViewKit::groupedForm(instrumentForm);
    auto* phase = undoablePicker<MissionPhase>(model_, "Mission Phase", &ProjectViewModel::missionPhase,
                                               &ProjectViewModel::setMissionPhase, phases,
                                               {"Development", "Simulation", "Flight"}, missionPhase_);
    phase->setToolTip("The mission phase during which the data set has been recorded.");
    instrumentForm->addRow("Mission Phase", phase);
    std::vector<std::string> versions = Shardmill::allFSWVersions(instrument);
    QStringList versionTitles;
    for (const auto& version : versions) versionTitles << QString::fromStdString(version);
    // The version names serve as both values and titles, which lets refresh() recover the values
    // from the picker's texts.
    auto* fsw = undoablePicker<std::string>(model_, "FSW", &ProjectViewModel::fswVersion,
                                            &ProjectViewModel::setFswVersion, versions, versionTitles, fsw_);
    fsw->setToolTip("The Instrument FSW version used to generate the data.");
    instrumentForm->addRow("FSW", fsw);
    layout->addWidget(instrumentSection_);

    auto* clock = new QGroupBox("Instrument Clock");
    auto* clockForm = new QFormLayout(clock);
    ViewKit::groupedForm(clockForm);
    startTimeRow_ = new QWidget;
    auto* startLayout = new QHBoxLayout(startTimeRow_);
    startLayout->setContentsMargins(0, 0, 0, 0);
    auto* start = clockField<Support::Date>(model_, "Instrument Start Time", &ProjectViewModel::instrumentStartTime,
                                            &ProjectViewModel::setInstrumentStartTime, dateText, date, startTime_);
    // startTime_ is set by the clockField() call above, so it cannot be used any earlier.
    startTime_->setToolTip("The start time of the instrument.");
    startLayout->addWidget(start);
    estimate_ = new QToolButton;
    estimate_->setIcon(ViewKit::symbol("bolt.badge.clock"));
    estimate_->setFixedSize(16, 18);
    estimate_->setAutoRaise(true);
    estimate_->setToolTip("Estimates the instrument start time from the jump in the packet generation times, which is "
                          "assumed to be caused by executing the instrument epoch command.");
    connect(estimate_, &QToolButton::clicked, this, [this] { model_.estimateInstrumentStartTime(); });
    startLayout->addWidget(estimate_);
    clockForm->addRow("Start Time", startTimeRow_);
    // The launch time is a number of seconds, not a date, so these two adapters drop the zone that
    // clockField() passes to its converters.
    launchTimeRow_ = clockField<double>(model_, "Launch Time", &ProjectViewModel::instrumentLaunchTime,
                                        &ProjectViewModel::setInstrumentLaunchTime,
                                        [](double seconds, InstrumentTimezone) { return launchTimeText(seconds); },
                                        [](const QString& text, InstrumentTimezone) { return launchTime(text); },
                                        launchTime_);
    clockForm->addRow("Launch Time", launchTimeRow_);
    clockEpochRow_ = clockField<Support::Date>(model_, "Clock Epoch", &ProjectViewModel::clockEpoch,
                                               &ProjectViewModel::setClockEpoch, dateText, date, clockEpoch_);
    clockForm->addRow("Clock Epoch", clockEpochRow_);
    clockForm->addRow("Time Zone", undoablePicker<InstrumentTimezone>(model_, "Time Zone", &ProjectViewModel::timeZone,
                                                                      &ProjectViewModel::setTimeZone, zones,
                                                                      {"UTC", "MT", "MET"}, timeZone_));
    layout->addWidget(clock);
    layout->addStretch();

    connect(&model_, &ProjectViewModel::modelChanged, this, [this] { refresh(); });
    refresh();
}

void ProjectInstrumentView::refresh() {
    showPickerValue(missionPhase_, phases, model_.missionPhase());
    std::vector<std::string> versions;
    // Collects the values in the order of the picker's items, as the list made in the constructor
    // is not kept.
    for (int i = 0; i < fsw_->count(); ++i) versions.push_back(fsw_->itemText(i).toStdString());
    showPickerValue(fsw_, versions, model_.fswVersion());
    showPickerValue(timeZone_, zones, model_.timeZone());
    const bool flight = model_.missionPhase() == MissionPhase::flight;
    // Adding the start row to the form made it a child of the clock's group box, whose layout is
    // that form. The cast depends on this, so putting the row inside another container would break
    // it.
    auto* form = static_cast<QFormLayout*>(startTimeRow_->parentWidget()->layout());
    // Hiding the form row takes the label away with the field, which hiding the field alone need
    // not do.
    for (QWidget* row : {startTimeRow_, launchTimeRow_, clockEpochRow_}) form->setRowVisible(row, !flight);
    const auto zone = model_.timeZone();
    // Equal text is left alone to keep the cursor in place. Text still being typed differs from
    // the model's, so a change made elsewhere replaces it.
    const auto show = [](QLineEdit* field, const QString& text) {
        if (field->text() != text) field->setText(text);
    };
    show(startTime_, model_.instrumentStartTime() ? dateText(*model_.instrumentStartTime(), zone) : QString());
    show(launchTime_, model_.instrumentLaunchTime() ? launchTimeText(*model_.instrumentLaunchTime()) : QString());
    show(clockEpoch_, model_.clockEpoch() ? dateText(*model_.clockEpoch(), zone) : QString());
}

} // namespace Corvale
