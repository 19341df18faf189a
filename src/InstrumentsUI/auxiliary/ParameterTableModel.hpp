#pragma once
// The table of the waveform model's fit parameters in the auxiliary waveform
// editor: one row per parameter row of the editor model, seven columns
// ("Parameter", "Value", "Fix", "≥", left limit, "≦", right limit). Text
// cells edit through a line edit, numbers through the parameter's own
// formatter (else a default number formatter); the three flags are check
// boxes. Every cell edit is one step on the window's undo stack under the
// column's name, and marks the editor changed through the row. A limit is
// not editable while its flag is off or the parameter is fixed.
//
//   auto* table = new QTableView;
//   table->setModel(new ParameterTableModel(editorModel, table));

#include <QAbstractTableModel>
#include <QPointer>

#include <array>
#include <memory>
#include <vector>

#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionEditorModel.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace InstrumentsUI {

class ParameterTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { parameter, value, fix, leftLimited, leftLimit, rightLimited, rightLimit, columnCount_ };
    // The undo action name of each column's edits.
    static const std::array<QString, columnCount_>& undoNames();

    // `undoOwner` is the widget whose window keeps the undo steps (the table).
    ParameterTableModel(AuxiliaryDefinitionEditorModel& model, QWidget* undoOwner);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Reads the model's rows again.
    void reload();

  private:
    template <typename T> void edit(size_t row, Column column, const T& oldValue, const T& newValue, std::function<void(const T&)> write);
    Support::NumberFormatter formatter(size_t row) const;

    AuxiliaryDefinitionEditorModel& model_;
    QPointer<QWidget> undoOwner_;
    AuxiliaryDefinitionEditorModel::Rows<ParameterInfoTableRow> rows_;
    // The handlers of registered steps; a step does nothing once its handler is gone.
    std::vector<std::shared_ptr<void>> handlers_;
};

} // namespace InstrumentsUI
