/*
 * Lays out a window-modal dialog for one SpiceItem and runs it in a circle: input goes from a
 * widget into a mirror of model_, for the pickers and the factor by way of an undo provider, the
 * model signals changed(), and refresh() writes the state back into the widgets. The text fields
 * are found by their position in textFields_, which has to match the Field enumeration. Confirming
 * passes the edited copy to action_. Confirming and cancelling both end the presentation through
 * the bindings handed in; the dialog does not close itself.
 */
#include "InstrumentsUI/observations/ObservationDefinitionEditorView.hpp"

#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QUndoStack>
#include <QVBoxLayout>

#include "InstrumentsUI/views/EditorDialogButtons.hpp"
#include "InstrumentsUI/viewmodel/PublishedBinding.hpp"
#include "spice/SpiceValueFormat.hpp"
#include "viewkit/style/Styles.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace InstrumentsUI {

namespace {

using Spice::SpiceFrame;
using Spice::SpiceObject;
using O = Spice::SpiceItem::Observable;
using Model = ObservationDefinitionEditorModel;

const QString formatHelp = "A C format string to be used to format the observable's value.";

QString qText(const std::string& text) { return QString::fromStdString(text); }

QString bodyText(SpiceObject body) { return body == SpiceObject::unknown ? "None" : qText(body.name()); }

// One picker item: its text and the raw value that identifies it.
using Item = std::pair<QString, qlonglong>;

// Brings a picker in line with the model without sending a signal. The items are rebuilt only when
// a count, text or raw value differs, as refresh() calls this on every model change.
void showItems(QComboBox* picker, const std::vector<Item>& items, qlonglong current) {
    const QSignalBlocker blocker(picker);
    bool same = picker->count() == int(items.size());
    for (int i = 0; same && i < picker->count(); ++i)
        same = picker->itemText(i) == items[size_t(i)].first &&
               picker->itemData(i).toLongLong() == items[size_t(i)].second;
    if (!same) {
        picker->clear();
        for (const auto& [text, raw] : items)
            picker->addItem(text, raw);
    }
    // A raw value missing from the items gives index -1, which leaves the picker with nothing
    // selected.
    picker->setCurrentIndex(picker->findData(current));
}

std::vector<Item> bodyItems(const std::vector<SpiceObject>& bodies, SpiceObject chosen) {
    std::vector<Item> items;
    for (const auto& body : Model::choices(bodies, chosen))
        items.emplace_back(bodyText(body), body.rawValue());
    return items;
}

void showText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) return; // keeps the cursor where the user types
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

// Gives the shortest digits that read back as the same double. The factor field parses with the
// same default locale, so an untouched text compares equal to the stored value.
QString factorText(double value) { return QLocale().toString(value, 'f', QLocale::FloatingPointShortest); }

QFormLayout* section(QVBoxLayout* column, const QString& title) {
    auto* header = new QLabel(title);
    QFont headline = header->font();
    headline.setBold(true);
    header->setFont(headline);
    column->addWidget(header);
    auto* rows = new QFormLayout;
    ViewKit::groupedForm(rows);
    column->addLayout(rows);
    return rows;
}

// A picker wrapped for undo: each choice is written through the provider.
template <typename T>
QWidget* undoablePicker(ViewKit::Binding<T> binding, const QString& action, QComboBox*& picker,
                        std::function<T(qlonglong)> value, const QString& help) {
    // The builder hands the new combo box out through the reference, so `picker` has to outlive
    // the provider's use of it; the callers pass members of the view.
    return new ViewKit::UndoProvider<T>(binding, action, [&picker, value, help](ViewKit::Binding<T> undoable) {
        picker = new QComboBox;
        picker->setToolTip(help);
        QComboBox* shown = picker;
        // The activated signal comes from a user's choice only, so the index set by refresh()
        // writes nothing back. The row is translated into its raw value because rows move when a
        // list is rebuilt.
        QObject::connect(shown, &QComboBox::activated, shown,
                         [shown, undoable, value](int row) { undoable.set(value(shown->itemData(row).toLongLong())); });
        return shown;
    });
}

SpiceObject bodyOf(qlonglong raw) { return SpiceObject::fromRawValue(raw).value_or(SpiceObject::unknown); }

} // namespace

ObservationDefinitionEditorView::ObservationDefinitionEditorView(
    Spice::SpiceItem definition, SpiceObject spacecraft, SpiceObject frameOrigin,
    std::optional<ViewKit::Binding<bool>> isPresented,
    std::optional<ViewKit::Binding<std::optional<Spice::SpiceItem>>> isItemPresented, Action action, QWidget* parent)
    : QDialog(parent), definition_(std::move(definition)), spacecraft_(spacecraft), frameOrigin_(frameOrigin),
      isPresented_(std::move(isPresented)), isItemPresented_(std::move(isItemPresented)), action_(std::move(action)) {
    setObjectName("ObservationDefinitionEditorView");
    setWindowTitle("Observation Parameter");
    setWindowModality(Qt::WindowModal);
    ViewKit::addUndoKeys(this);
    // The model is loaded before changed() is connected, because refresh() needs widgets that do
    // not exist yet; the constructor calls it once at its end.
    model_.update(definition_, spacecraft_, frameOrigin_);

    auto* column = new QVBoxLayout(this);
    form_ = new QWidget;
    form_->setObjectName("observationForm");
    form_->setMinimumWidth(minimumFormWidth);
    form_->setMaximumWidth(maximumFormWidth);
    auto* sections = new QVBoxLayout(form_);
    sections->setContentsMargins(0, 0, 0, 0);
    column->addWidget(form_);

    const auto changed = &Model::changed;
    const auto line = [this](Published<std::string>& field, const QString& help) {
        auto* edit = new QLineEdit;
        edit->setToolTip(help);
        // textEdited reports typing but not setText(), so a refresh is not taken for an edit. The
        // captured reference points into model_, which lives as long as the dialog.
        connect(edit, &QLineEdit::textEdited, this, [&field](const QString& text) { field.set(text.toStdString()); });
        // The position in this list is the Field value, so the order of creation matters: name,
        // symbol, unit name, format, then the factor.
        textFields_.push_back(edit);
        return edit;
    };

    auto* definitionRows = section(sections, "Definition");
    definitionRows->addRow("Name", line(model_.name, "The name of the observable."));
    definitionRows->addRow("Observable",
                           undoablePicker<O>(
                               publishedBinding(&model_, model_.observable, changed), "Observable", observable_,
                               [](qlonglong raw) { return O(int(raw)); }, "The type of the observable."));
    definitionRows->addRow("Symbol", line(model_.symbol, "The physical symbol associated with the observable."));

    auto* outputRows = section(sections, "Output Formatting");
    outputRows->addRow("Unit", line(model_.unitName, "The observable's unit name."));
    outputRows->addRow("Format", line(model_.valueFormat, formatHelp));
    outputRows->addRow("Factor", new ViewKit::UndoProvider<double>(
                                     publishedBinding(&model_, model_.unit, changed), QString("Factor"),
                                     [this](ViewKit::Binding<double> undoable) {
                                         auto* edit = new QLineEdit;
                                         edit->setToolTip("The unit's conversion factor.");
                                         textFields_.push_back(edit);
                                         // Written once committed; text that is no number is put back.
                                         connect(edit, &QLineEdit::editingFinished, this, [edit, undoable] {
                                             bool ok = false;
                                             const double value = QLocale().toDouble(edit->text(), &ok);
                                             // Leaving the field without an edit must not write:
                                             // the first write after loading marks the item as
                                             // changed even when it repeats the loaded factor. The
                                             // other branch also tidies an equal number, so 1.50
                                             // becomes 1.5 in a locale with a decimal point.
                                             if (ok && value != undoable.get())
                                                 undoable.set(value);
                                             else
                                                 showText(edit, factorText(undoable.get()));
                                         });
                                         return edit;
                                     }));

    spiceRows_ = section(sections, "Spice Definition");
    spiceRows_->addRow("Target",
                       undoablePicker<SpiceObject>(publishedBinding(&model_, model_.target, changed), "Target", target_,
                                                   bodyOf, "The target of the observable's target."));
    spiceRows_->addRow("Observer",
                       undoablePicker<SpiceObject>(publishedBinding(&model_, model_.observer, changed), "Observer",
                                                   observer_, bodyOf, "The observer of the observable's target."));
    spiceRows_->addRow("Primary Body",
                       undoablePicker<SpiceObject>(publishedBinding(&model_, model_.primary, changed), "Primary Body",
                                                   primary_, bodyOf, "The primary body of the observable."));
    spiceRows_->addRow("Frame", undoablePicker<SpiceFrame>(
                                    publishedBinding(&model_, model_.frame, changed), "Frame", frame_,
                                    [](qlonglong raw) { return SpiceFrame::fromRawValue(raw).value_or(SpiceFrame()); },
                                    "The spice reference frame"));

    const auto buttons = EditorDialogButtons::add(column);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    resize(idealFormWidth + column->contentsMargins().left() + column->contentsMargins().right(), sizeHint().height());

    // Return moves the focus round the text fields; the pickers take no part.
    for (size_t i = 0; i < textFields_.size(); ++i) {
        // The remainder closes the ring: with five fields the last, at index 4, leads to (4 + 1) %
        // 5 = 0, from the factor back to the name.
        QLineEdit* next = textFields_[(i + 1) % textFields_.size()];
        connect(textFields_[i], &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::OtherFocusReason); });
    }
    connect(ok_, &QPushButton::clicked, this, &ObservationDefinitionEditorView::confirm);
    connect(cancel_, &QPushButton::clicked, this, &ObservationDefinitionEditorView::clearPresentation);
    // refresh() sets no mirror itself, so this connection does not feed back into itself.
    connect(&model_, &Model::changed, this, &ObservationDefinitionEditorView::refresh);
    refresh();
}

// A focused field commits its text when it is destroyed; by then the dialog is gone.
ObservationDefinitionEditorView::~ObservationDefinitionEditorView() {
    // The child widgets are deleted by the QWidget destructor, after model_ and textFields_ are
    // gone, so their signals are cut off while the list still exists.
    for (auto* field : textFields_)
        field->blockSignals(true);
}

void ObservationDefinitionEditorView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog opens with no field focused: the dialog itself holds the focus.
    setFocusPolicy(Qt::ClickFocus);
    setFocus(Qt::OtherFocusReason);
}

// An item equal to the one loaded last changes nothing, so edits under way survive; a different
// item replaces them. The undo steps go too, since they would write values of the old item into
// the new one.
void ObservationDefinitionEditorView::setDefinition(const Spice::SpiceItem& item) {
    if (item == definition_) return;
    definition_ = item;
    model_.update(definition_, spacecraft_, frameOrigin_);
    ViewKit::undoStack(this)->clear();
}

QLineEdit* ObservationDefinitionEditorView::textField(Field field) const { return textFields_[size_t(field)]; }

std::optional<ObservationDefinitionEditorView::Field> ObservationDefinitionEditorView::focusedField() const {
    for (size_t i = 0; i < textFields_.size(); ++i)
        if (textFields_[i]->hasFocus()) return Field(i);
    return std::nullopt;
}

bool ObservationDefinitionEditorView::isRowShown(QComboBox* picker) const {
    // The form's row holds the undo provider and not the picker, so the row is looked up by the
    // picker's parent.
    return spiceRows_->isRowVisible(picker->parentWidget());
}

// One choice can run this several times, since each further mirror a rule sets reports its own
// change. It may then see a state halfway through, so it only copies what the model holds at that
// moment.
void ObservationDefinitionEditorView::refresh() {
    showText(textField(Field::name), qText(model_.name()));
    showText(textField(Field::symbol), qText(model_.symbol()));
    showText(textField(Field::unitName), qText(model_.unitName()));
    const auto format = model_.valueFormat();
    showText(textField(Field::valueFormat), qText(format));
    textField(Field::valueFormat)
        ->setToolTip(Spice::isValueFormat(format)
                         ? formatHelp
                         : formatHelp + "\n\"" + qText(format) + "\" is no number format: the value prints as %.1f.");
    showText(textField(Field::factor), factorText(model_.unit()));

    std::vector<Item> observables;
    for (const auto o : Spice::SpiceItem::allObservables())
        observables.emplace_back(qText(Spice::SpiceItem::displayName(o)), qlonglong(o));
    showItems(observable_, observables, qlonglong(model_.observable()));
    showItems(target_, bodyItems(model_.targets, model_.target()), model_.target().rawValue());
    showItems(observer_, bodyItems(model_.observers, model_.observer()), model_.observer().rawValue());
    showItems(primary_, bodyItems(model_.primaries, model_.primary()), model_.primary().rawValue());
    std::vector<Item> frames;
    for (const auto& frame : Model::choices(model_.frames, model_.frame()))
        frames.emplace_back(qText(frame.description()), frame.rawValue());
    showItems(frame_, frames, model_.frame().rawValue());

    // The rows follow the working copy's observable.
    const O shown = model_.definition().observable;
    // These conditions repeat hasTargetList() and hasObserverList() of the model and must change
    // with them. A distance hides Target and keeps Observer and Frame; sensitiveArea keeps only
    // Target and Primary Body.
    spiceRows_->setRowVisible(target_->parentWidget(),
                              !(shown == O::distance || shown == O::semiMajorAxis || shown == O::excentricity ||
                                shown == O::inclination || shown == O::heightAboveSymmetryPlane));
    spiceRows_->setRowVisible(observer_->parentWidget(), !(shown == O::sensitiveArea || shown == O::incidenceAngle));
    spiceRows_->setRowVisible(frame_->parentWidget(),
                              !(shown == O::impactSpeed || shown == O::sensitiveArea || shown == O::incidenceAngle ||
                                shown == O::heightAboveSymmetryPlane));
    EditorDialogButtons{ok_, cancel_}.enableOK(model_.definitionDidChange());
    // This also runs while the box is open, and alert_ then keeps a second one from opening.
    if (model_.presentAlert() && !alert_) showAlert();
}

void ObservationDefinitionEditorView::showAlert() {
    const auto& shown = model_.alert();
    // The title is the box's text, the message the smaller text below it.
    const QString title = shown ? qText(shown->title) : QString();
    alert_ = new QMessageBox(QMessageBox::NoIcon, title, title, QMessageBox::Ok, this);
    if (shown && shown->message) alert_->setInformativeText(qText(*shown->message));
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert_, &QMessageBox::finished, this, [this] {
        alert_ = nullptr;
        // presentAlert goes down before the alert is cleared: either set can run refresh(), which
        // would open a new, empty box if it found presentAlert still true with alert_ already
        // null.
        model_.presentAlert.set(false);
        model_.alert.set(std::nullopt);
    });
    alert_->open();
}

void ObservationDefinitionEditorView::confirm() {
    if (!model_.definitionDidChange()) return;
    // The result is copied before the bindings are cleared, as their owner may react at once.
    // action_ is read afterwards, so the dialog has to outlive clearPresentation().
    const auto edited = model_.definition();
    clearPresentation();
    if (action_) action_(edited);
}

void ObservationDefinitionEditorView::clearPresentation() {
    if (isPresented_) isPresented_->set(false);
    if (isItemPresented_) isItemPresented_->set(std::nullopt);
}

// Escape and the window's close button reach a QDialog here. The base reject() is not called, so
// the dialog stays visible until the owner of a binding takes it down.
void ObservationDefinitionEditorView::reject() { clearPresentation(); }

} // namespace InstrumentsUI
