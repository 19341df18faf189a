/*
 * Edits a query definition that lives in the model. The controls hand their edits to the model's
 * setters, the two pickers through undo bindings and the rest directly. Observers on the six
 * preference keys lead back the other way: a changed setting queues refresh(), which rewrites the
 * controls from the model. The constructor calls refresh() last, because it touches the widgets of
 * all three sections.
 */
#include "app/ui/halden/HaldenQueryDefinitionView.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/halden/HaldenQueryViewModel.hpp"
#include "app/projectsetup/HexFormatter.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/project/AidValidator.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace Corvale {

using Shardmill::InstrumentType;

namespace {

// The instruments a query may ask for, in the picker's order.
constexpr InstrumentType offered[] = {InstrumentType::tavo, InstrumentType::ruma, InstrumentType::qor};

// Hands the new layout back through `form`. The constructor passes the same pointer for each
// section, so a row goes to the section made last and rows must be added before the next call.
QGroupBox* section(const QString& header, QFormLayout*& form, QWidget* parent) {
    auto* box = new QGroupBox(header, parent);
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    form = new QFormLayout(box);
    return box;
}

QString text(const std::string& value) { return QString::fromStdString(value); }

} // namespace

HaldenQueryDefinitionView::HaldenQueryDefinitionView(HaldenQueryViewModel& model, PreferenceManager& preferences,
                                                     QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("HaldenQueryDefinitionView");
    auto* column = new QVBoxLayout(this);
    QFormLayout* form = nullptr;

    column->addWidget(section(tr("The instrument that generated the packets"), form, this));
    auto* instrument = new ViewKit::UndoProvider<InstrumentType>(
        ViewKit::Binding<InstrumentType>([this] { return model_.instrument(); },
                                         [this](const InstrumentType& value) { model_.setInstrument(value); }),
        QString("Instrument"), [this](ViewKit::Binding<InstrumentType> binding) {
            instrument_ = new QComboBox;
            for (const auto kind : offered)
                instrument_->addItem(text(std::string(Shardmill::description(kind))), int(kind));
            // The activated signal comes from a user's choice and not from setCurrentIndex(), so
            // refresh() can set the picker without writing back. It also fires when the current
            // entry is picked again; the comparison keeps such a choice away from the undo
            // binding.
            connect(instrument_, &QComboBox::activated, instrument_, [this, binding](int index) {
                const auto chosen = InstrumentType(instrument_->itemData(index).toInt());
                if (chosen != model_.instrument()) binding.set(chosen);
            });
            return instrument_;
        });
    form->addRow(tr("Instrument"), instrument);
    auto* fsw = new ViewKit::UndoProvider<std::string>(
        ViewKit::Binding<std::string>([this] { return model_.fsw(); },
                                      [this](const std::string& value) { model_.setFsw(value); }),
        QString("FSW"), [this](ViewKit::Binding<std::string> binding) {
            fsw_ = new QComboBox;
            fsw_->setToolTip(tr("The FSW version executed on the instrument when generating the data."));
            connect(fsw_, &QComboBox::activated, fsw_, [this, binding](int index) {
                // The version is stored by its text, since an index would mean something else once
                // refresh() has filled the list for another instrument.
                const auto chosen = fsw_->itemText(index).toStdString();
                if (chosen != model_.fsw()) binding.set(chosen);
            });
            return fsw_;
        });
    form->addRow(tr("FSW"), fsw);

    column->addWidget(
        section(tr("Query for packet data associated with an Activity Identifier ID (AID)"), form, this));
    selectAid_ = new QCheckBox(tr("Select AID"));
    // Unlike activated, toggled also fires when code calls setChecked(). The flag tells a user's
    // click from refresh() setting the box, which must not write to the settings again.
    connect(selectAid_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_) model_.setSelectAid(on);
    });
    form->addRow(selectAid_);
    aid_ = new QLineEdit;
    // The validator gets a function instead of a value, so it can ask for the model's AID as it is
    // at the time of the check.
    aid_->setValidator(new AidValidator([this] { return model_.aid(); }, aid_));
    connect(aid_, &QLineEdit::editingFinished, this, [this] {
        // Text that gives no identifier leaves the model alone. The field is then rewritten from
        // the model in either case: a refused entry turns back into the stored AID, an accepted
        // one takes the formatter's spelling.
        if (const auto value = AidValidator::identifier(aid_->text())) model_.setAid(*value);
        aid_->setText(text(HexFormatter::string(model_.aid())));
    });
    aidLabel_ = new QLabel(tr("AID"));
    form->addRow(aidLabel_, aid_);

    column->addWidget(section(tr("Query for packets recorded during a time interval."), form, this));
    selectTime_ = new QCheckBox(tr("Select Time Range"));
    connect(selectTime_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_) model_.setSelectTimeInterval(on);
    });
    form->addRow(selectTime_);
    from_ = new QLineEdit;
    to_ = new QLineEdit;
    connect(from_, &QLineEdit::editingFinished, this, [this] { commitDate(from_, true); });
    connect(to_, &QLineEdit::editingFinished, this, [this] { commitDate(to_, false); });
    fromLabel_ = new QLabel(tr("From"));
    toLabel_ = new QLabel(tr("To"));
    form->addRow(fromLabel_, from_);
    form->addRow(toLabel_, to_);
    column->addStretch(1);

    // The settings may change under the form (an undo step, another window).
    for (const auto key : {Preferences::haldenQueryinstrument.key, Preferences::haldenQueryFSW.key,
                           Preferences::haldenQuerySelectAid.key, Preferences::haldenQueryAid.key,
                           Preferences::haldenQuerySelectTimeInterval.key, Preferences::haldenQueryTimeInterval.key})
        observations_.push_back(preferences.observe(key, [this] {
            // Queued, so that refresh() runs on the GUI thread and only after the code that
            // changed the setting has returned. A direct call could clear the FSW list while that
            // picker is still handling its own signal. Qt drops the calls still queued when the
            // view is destroyed.
            QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
        }));
    refresh();
}

// Stores one end of the time range, the start or the end as `start` says. Text that the formatter
// can't parse changes nothing in the model, and the last line then puts the stored date back into
// the field.
void HaldenQueryDefinitionView::commitDate(QLineEdit* field, bool start) {
    const auto date = model_.dateFormatter().date(field->text().toStdString());
    if (date) {
        if (start)
            model_.setStartDate(*date);
        else
            model_.setEndDate(*date);
    }
    field->setText(text(model_.dateFormatter().string(start ? model_.startDate() : model_.endDate())));
}

void HaldenQueryDefinitionView::refresh() {
    refreshing_ = true;
    const auto instrument = model_.instrument();
    // The lookup compares ints, as the items were added with the instrument cast to int. An
    // instrument that isn't offered gives -1, which leaves the picker without a selection.
    instrument_->setCurrentIndex(instrument_->findData(int(instrument)));
    fsw_->clear();
    for (const auto& name : Shardmill::allFSWVersions(instrument)) fsw_->addItem(text(name));
    const int chosen = fsw_->findText(text(model_.fsw()));
    // A stored version missing from this instrument's list is neither dropped nor replaced by the
    // first item: the picker selects nothing and shows the stored name as its placeholder.
    if (chosen >= 0) fsw_->setCurrentIndex(chosen);
    else {
        fsw_->setCurrentIndex(-1);
        fsw_->setPlaceholderText(text(model_.fsw()));
    }
    const bool selectAid = model_.selectAid();
    selectAid_->setChecked(selectAid);
    aidLabel_->setVisible(selectAid);
    aid_->setVisible(selectAid);
    // A field with the focus is left alone, so that a change to some other setting doesn't
    // overwrite half-typed text. The two date fields below follow the same rule.
    if (!aid_->hasFocus()) aid_->setText(text(HexFormatter::string(model_.aid())));
    const bool selectTime = model_.selectTimeInterval();
    selectTime_->setChecked(selectTime);
    for (QWidget* widget : {static_cast<QWidget*>(fromLabel_), static_cast<QWidget*>(toLabel_),
                            static_cast<QWidget*>(from_), static_cast<QWidget*>(to_)})
        widget->setVisible(selectTime);
    if (!from_->hasFocus()) from_->setText(text(model_.dateFormatter().string(model_.startDate())));
    if (!to_->hasFocus()) to_->setText(text(model_.dateFormatter().string(model_.endDate())));
    refreshing_ = false;
}

} // namespace Corvale
