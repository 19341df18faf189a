/*
 * Runs a window-modal form over a working copy of one grid and hands the edited copy to a
 * callback. Edits travel from the widgets into the model's published mirrors; the model's changed
 * signal then calls reload(), which brings the widgets in line with the model and enables OK. The
 * model is loaded before the rows are built because the name field takes its first text from it.
 */
#include "InstrumentsUI/auxiliary/GridDefinitionEditorView.hpp"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "InstrumentsUI/views/DialogButtons.hpp"
#include "InstrumentsUI/views/FormattedNumberField.hpp"
#include "InstrumentsUI/views/UndoableFields.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace InstrumentsUI {

GridDefinitionEditorView::GridDefinitionEditorView(Instruments::GridDefinition definition,
                                                   std::function<void(const Instruments::GridDefinition&)> action,
                                                   QWidget* parent)
    : QDialog(parent), action_(std::move(action)) {
    setObjectName("GridDefinitionEditorView");
    setWindowModality(Qt::WindowModal);
    model_.update(definition);

    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(QString::fromStdString(model_.name()));
    name_->setObjectName("Name");
    name_->setToolTip("Name of the grid.");
    // textEdited fires for typing only, not for setText(), so the setText() in reload() doesn't
    // write back into the model.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.name.set(text.toStdString()); });
    form->addRow("Name", name_);

    // Besides returning the widget for the form row, the call sets position_, which has no value
    // before it; the tooltip and the focus chain must come after. The rows below work the same
    // way.
    auto* position =
        undoableNumber<double>(model_.binding(model_.position), "Position", formatter_.mmFormatter, position_);
    position_->setToolTip("Grid distance to impact target.");
    form->addRow("Position", position);
    auto* orientation = undoableNumber<double>(model_.binding(model_.orientation), "Orientation",
                                               formatter_.degreeFormatter, orientation_);
    orientation_->setToolTip("Angle between the grid and the target.");
    form->addRow("Orientation", orientation);
    auto* transmission = undoableNumber<double>(model_.binding(model_.transmission), "Transmission",
                                                formatter_.percentFormatter, transmission_);
    transmission_->setToolTip("Transmission of the grid.");
    form->addRow("Transmission", transmission);
    auto* grounded = undoableToggle(model_.binding(model_.isOnGround), "Grounded", grounded_);
    grounded_->setToolTip("Idicates whether the grid is connected to ground.");
    form->addRow("Grounded", grounded);
    auto* timeConstant = undoableNumber<double>(model_.binding(model_.timeConstant), "Time Constant",
                                                formatter_.musFormatter, timeConstant_);
    timeConstant_->setToolTip("Time constant of the charge sensitive amplifier.");
    form->addRow("Time Constant", timeConstant);
    column->addLayout(form);

    // The slots are the view's own Field values, 0 for name to 5 for timeConstant. The model's
    // Field has another order, starting with definition, and would not fit here.
    chain_.set(size_t(Field::name), name_);
    chain_.set(size_t(Field::position), position_);
    chain_.set(size_t(Field::orientation), orientation_);
    chain_.set(size_t(Field::transmission), transmission_);
    chain_.set(size_t(Field::isOnGround), grounded_);
    chain_.set(size_t(Field::timeConstant), timeConstant_);

    const auto buttons = addDialogButtons(column, DialogButtons::Placement::ends);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    setMinimumWidth(450);
    setMaximumWidth(550);
    resize(550, sizeHint().height());

    connect(ok_, &QPushButton::clicked, this, [this] {
        if (!model_.definitionDidChange()) return;
        // Copied before the dialog closes, so the callback gets the grid as it stood at the click.
        const auto edited = model_.definition();
        accept();
        if (action_) action_(edited);
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(&model_, &GridDefinitionEditorModel::changed, this, [this] { reload(); });
    ViewKit::addUndoKeys(this);
    // The model was loaded before the connection above existed, so the first state of the rows and
    // of OK is set by this call.
    reload();
}

void GridDefinitionEditorView::setDefinition(const Instruments::GridDefinition& definition) {
    model_.update(definition);
    // The remaining steps hold values of the previous grid; undoing one would write them into the
    // new grid.
    ViewKit::undoStack(this)->clear();
    reload();
}

void GridDefinitionEditorView::reload() {
    // setText() moves the cursor to the end, which would disturb typing in the middle of the name.
    if (!name_->hasFocus()) name_->setText(QString::fromStdString(model_.name()));
    position_->reload();
    orientation_->reload();
    transmission_->reload();
    grounded_->setChecked(model_.isOnGround());
    timeConstant_->reload();
    ok_->setEnabled(model_.definitionDidChange());
}

} // namespace InstrumentsUI
