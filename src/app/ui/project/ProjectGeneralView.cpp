/*
 * Builds a fixed-width form whose fields write to the ProjectViewModel and are filled again from
 * it by refresh(), which runs at the end of construction and on each modelChanged. The identifier,
 * operator, producer and date rows write through a binding that an undo row hands to its field,
 * while the name, the switch and the description call the model's setters directly. A write can
 * therefore come back as a refresh while the user is still typing, so refresh() leaves equal
 * values alone and keeps its own changes from being taken for edits. It also dereferences the
 * field pointers that the undo rows fill in, so those rows have to exist before it runs.
 */
#include "app/ui/project/ProjectGeneralView.hpp"

#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/projectsetup/HexFormatter.hpp"
#include "app/ui/project/AidValidator.hpp"
#include "app/ui/project/ModelBinding.hpp"
#include "app/ui/project/ProjectFormRows.hpp"
#include "app/ui/project/ProjectViewModel.hpp"
#include "viewkit/style/Styles.hpp"
#include "viewkit/style/Symbols.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace Corvale {

namespace {

// Rounds to whole milliseconds instead of cutting off: 12.3456 s becomes 12345.6 and then 12346
// ms. The result is in local time, which is what the date fields show.
QDateTime toDateTime(Support::Date date) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(date.timeIntervalSince1970() * 1000.0)));
}
Support::Date toDate(const QDateTime& value) {
    return Support::Date::fromTimeIntervalSince1970(double(value.toMSecsSinceEpoch()) / 1000.0);
}

} // namespace

ProjectGeneralView::ProjectGeneralView(ProjectViewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedWidth(450);
    auto* layout = new QVBoxLayout(this);

    auto* project = new QGroupBox("Project");
    auto* projectForm = new QFormLayout(project);
    ViewKit::groupedForm(projectForm);
    name_ = new QLineEdit;
    // textEdited fires for typing but not for setText(), so refresh() can fill the field without
    // writing to the model.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setProjectName(text.toStdString()); });
    projectForm->addRow("Project", name_);
    multipleDataSets_ = new QCheckBox("Multiple Data Sets");
    // toggled also fires for setChecked(), which is why refresh() blocks the box's signals.
    connect(multipleDataSets_, &QCheckBox::toggled, this, [this](bool on) { model_.setMultipleDataSets(on); });
    projectForm->addRow(multipleDataSets_);

    identifierRow_ = new QWidget;
    auto* identifierLayout = new QHBoxLayout(identifierRow_);
    identifierLayout->setContentsMargins(0, 0, 0, 0);
    identifierLayout->addStretch();
    identifierLabel_ = new QLabel;
    identifierLayout->addWidget(identifierLabel_);
    const QString action = model_.hasAdp() ? "AID" : "Identifier";
    identifierLabel_->setText(action);
    // The steps hold what the copy stores, so that undoing the first edit of
    // an absent identifier leaves none rather than the 0 shown for it.
    using Stored = std::optional<int64_t>;
    auto* identifierField = new ViewKit::UndoProvider<Stored>(
        modelBinding<Stored>(model_, &ProjectViewModel::storedDataSetIdentifier,
                             &ProjectViewModel::setStoredDataSetIdentifier),
        action, [this](ViewKit::Binding<Stored> binding) {
            identifier_ = new QLineEdit;
            // The validator gets a callback rather than a number, so it sees the model's
            // identifier at the time it asks.
            identifier_->setValidator(new AidValidator([this] { return model_.dataSetIdentifier(); }, identifier_));
            identifier_->setAccessibleName(identifierLabel_->text());
            connect(identifier_, &QLineEdit::editingFinished, identifier_, [this, binding] {
                const auto value = AidValidator::identifier(identifier_->text());
                // Text that gives no identifier, or the number already shown, writes nothing. With
                // none stored the shown number is 0, so entering 0 here leaves it absent.
                if (value && *value != model_.dataSetIdentifier()) binding.set(*value);
                // Runs in each case: rejected text goes back to the model's identifier, and
                // accepted text takes the formatter's spelling.
                identifier_->setText(QString::fromStdString(HexFormatter::string(model_.dataSetIdentifier())));
            });
            return identifier_;
        });
    identifierLayout->addWidget(identifierField);
    wand_ = new QToolButton;
    wand_->setIcon(ViewKit::symbol("wand.and.rays"));
    wand_->setAutoRaise(true);
    wand_->setToolTip("wand.and.rays");
    connect(wand_, &QToolButton::clicked, this, [this] { model_.assignDatasetIdentifier(); });
    identifierLayout->addWidget(wand_);
    projectForm->addRow(identifierRow_);
    layout->addWidget(project);

    auto* people = new QGroupBox;
    auto* peopleForm = new QFormLayout(people);
    ViewKit::groupedForm(peopleForm);
    peopleForm->addRow("Operator", undoableTextField(model_, "Operator", &ProjectViewModel::experimenter,
                                                     &ProjectViewModel::setExperimenter, experimenter_));
    peopleForm->addRow("Producer", undoableTextField(model_, "Producer", &ProjectViewModel::producer,
                                                     &ProjectViewModel::setProducer, producer_));
    // `edit` refers to the member pointer, which the builder sets when it makes the widget; the
    // slot inside copies the plain pointer.
    const auto dateRow = [this](const QString& label, auto get, auto set, QDateTimeEdit*& edit) {
        return new ViewKit::UndoProvider<Support::Date>(
            modelBinding<Support::Date>(model_, get, set), label, [&edit](ViewKit::Binding<Support::Date> binding) {
                edit = new QDateTimeEdit;
                edit->setDisplayFormat("yyyy-MM-dd HH:mm");
                QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [edit, binding](const QDateTime& value) {
                    // Minutes are what the field shows; the seconds of the stored date stay.
                    const auto current = binding.get();
                    // A stored 12:30:45 and a field value of 12:30:10 both read 12:30, so nothing
                    // is written.
                    if (toDateTime(current).toString("yyyy-MM-dd HH:mm") == value.toString("yyyy-MM-dd HH:mm")) return;
                    // refresh() raises this flag around setDateTime(), whose signal would
                    // otherwise count as an edit and go through the binding.
                    if (edit->property("refreshing").toBool()) return;
                    binding.set(toDate(value));
                });
                return edit;
            });
    };
    peopleForm->addRow("Created", dateRow("Created", &ProjectViewModel::generated, &ProjectViewModel::setGenerated, generated_));
    peopleForm->addRow("Changed", dateRow("Changed", &ProjectViewModel::changed, &ProjectViewModel::setChanged, changed_));
    layout->addWidget(people);

    auto* description = new QGroupBox("Description");
    auto* descriptionLayout = new QVBoxLayout(description);
    description_ = new QPlainTextEdit;
    description_->setFixedHeight(50);
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        model_.setProjectDescription(description_->toPlainText().toStdString());
    });
    descriptionLayout->addWidget(description_);
    layout->addWidget(description);

    connect(&model_, &ProjectViewModel::modelChanged, this, [this] { refresh(); });
    // Comes last, as it touches the widgets made above.
    refresh();
}

void ProjectGeneralView::refresh() {
    // setText() moves the cursor to the end. Each typed letter of the name returns here through
    // modelChanged, so without the comparison typing in the middle of a name would lose its place.
    const auto setText = [](QLineEdit* field, const QString& text) {
        if (field->text() != text) field->setText(text);
    };
    setText(name_, QString::fromStdString(model_.projectName()));
    const bool dataBase = model_.isDataBaseProject();
    multipleDataSets_->setVisible(dataBase);
    {
        const QSignalBlocker block(multipleDataSets_);
        multipleDataSets_->setChecked(model_.multipleDataSets());
    }
    // A database project never shows this row; another project shows it only while it has a single
    // data set.
    identifierRow_->setVisible(!dataBase && !model_.multipleDataSets());
    const bool adp = model_.hasAdp();
    identifierLabel_->setText(adp ? "AID" : "Identifier");
    identifier_->setEnabled(!adp);
    wand_->setVisible(!adp);
    // Compares numbers, not spellings, so another way of writing the same identifier is left as
    // typed. Text that gives no identifier counts as different and is replaced.
    if (AidValidator::identifier(identifier_->text()) != model_.dataSetIdentifier())
        setText(identifier_, QString::fromStdString(HexFormatter::string(model_.dataSetIdentifier())));
    setText(experimenter_, QString::fromStdString(model_.experimenter()));
    setText(producer_, QString::fromStdString(model_.producer()));
    for (auto [edit, date] : {std::pair{generated_, model_.generated()}, std::pair{changed_, model_.changed()}}) {
        // dateTimeChanged is emitted inside setDateTime(), so the flag is needed only around that
        // call.
        edit->setProperty("refreshing", true);
        if (edit->dateTime() != toDateTime(date)) edit->setDateTime(toDateTime(date));
        edit->setProperty("refreshing", false);
    }
    const QString description = QString::fromStdString(model_.projectDescription());
    if (description_->toPlainText() != description) {
        // setPlainText() emits textChanged, which would call the model's setter in the middle of a
        // refresh.
        const QSignalBlocker block(description_);
        description_->setPlainText(description);
    }
}

} // namespace Corvale
