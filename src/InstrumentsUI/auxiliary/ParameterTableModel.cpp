/*
 * Presents the editor's fit parameters as an editable Qt table. rows_ is a snapshot of the editor
 * model's row objects, so reload() is needed when that set changes, while the values are read from
 * the shared rows on every call. setData() converts an entry to the column's type and passes it to
 * edit(), which registers an undo step, writes through the row and tells the views.
 */
#include "InstrumentsUI/auxiliary/ParameterTableModel.hpp"

namespace InstrumentsUI {

// Indexed by Column, so the order has to follow the enum. The flags and limits have names here
// although their headers show a sign or nothing.
const std::array<QString, ParameterTableModel::columnCount_>& ParameterTableModel::undoNames() {
    static const std::array<QString, columnCount_> names{"Parameter",       "Value",      "Fix",        "Is left limited",
                                                         "Left Limit",      "Is right limited", "Right Limit"};
    return names;
}

ParameterTableModel::ParameterTableModel(AuxiliaryDefinitionEditorModel& model, QWidget* undoOwner)
    : QAbstractTableModel(undoOwner), model_(model), undoOwner_(undoOwner) {
    reload();
}

// The number of rows may differ afterwards, hence a full reset; views drop their selection and
// open indexes with it.
void ParameterTableModel::reload() {
    beginResetModel();
    rows_ = model_.waveformModelParameters();
    endResetModel();
}

// Cells have no children, so a valid parent has neither rows nor columns.
int ParameterTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int ParameterTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

Support::NumberFormatter ParameterTableModel::formatter(size_t row) const {
    const auto own = rows_[row]->info()->formatter();
    return own ? *own : Support::NumberFormatter();
}

QVariant ParameterTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case parameter: return QString("Parameter");
    case value: return QString("Value");
    case fix: return QString("Fix");
    case leftLimited: return QString::fromUtf8("\u2265");
    case rightLimited: return QString::fromUtf8("\u2266");
    // The two limit columns end here and stay blank; the sign over the flag to their left serves
    // both.
    default: return QString();
    }
}

QVariant ParameterTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size()) return {};
    const auto& row = *rows_[size_t(index.row())];
    const auto number = [&](double v) { return QString::fromStdString(formatter(size_t(index.row())).string(v).value_or("")); };
    const auto check = [](bool on) { return on ? Qt::Checked : Qt::Unchecked; };
    // Other columns return an empty variant, for which the view draws no check box.
    if (role == Qt::CheckStateRole) {
        switch (index.column()) {
        case fix: return check(row.fixed());
        case leftLimited: return check(row.leftLimited());
        case rightLimited: return check(row.rightLimited());
        default: return {};
        }
    }
    // Display and edit share one text, so a cell editor opens with the formatted number, and
    // setData() reads it back with the same formatter.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
    case parameter: return QString::fromStdString(row.name());
    case value: return number(row.value());
    case leftLimit: return number(row.leftLimit());
    case rightLimit: return number(row.rightLimit());
    default: return {};
    }
}

Qt::ItemFlags ParameterTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size()) return Qt::NoItemFlags;
    const auto& row = *rows_[size_t(index.row())];
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    switch (index.column()) {
    case fix:
    case leftLimited:
    case rightLimited: return flags | Qt::ItemIsUserCheckable;
    case leftLimit:
        // Leaving out ItemIsEnabled greys the cell and also makes setData() refuse it. With the
        // left flag on and the parameter fixed, the left limit is locked, yet the flag itself can
        // still be switched.
        if (!row.leftLimited() || row.fixed()) return Qt::ItemIsSelectable;
        return flags | Qt::ItemIsEditable;
    case rightLimit:
        if (!row.rightLimited() || row.fixed()) return Qt::ItemIsSelectable;
        return flags | Qt::ItemIsEditable;
    default: return flags | Qt::ItemIsEditable;
    }
}

template <typename T>
void ParameterTableModel::edit(size_t row, Column column, const T& oldValue, const T& newValue,
                               std::function<void(const T&)> write) {
    // A cell committed as it was is no edit: no undo step, nothing marked.
    if (oldValue == newValue) return;
    auto handler = std::make_shared<ViewKit::UndoHandler<T>>();
    // The undo stack belongs to the window and may outlive this table; the guarded pointer turns a
    // late undo into nothing.
    QPointer<ParameterTableModel> self(this);
    auto target = rows_[row];
    // Undo and redo write through the row again, so that they mark the editor too.
    handler->binding = ViewKit::Binding<T>([] { return T{}; }, [self, write](const T& v) {
        // The write goes to the captured row object, not to a row number, so it still reaches the
        // right parameter after a reload() has moved it. As its present position is unknown here,
        // the whole table is announced as changed.
        if (!self) return;
        write(v);
        emit self->dataChanged(self->index(0, 0), self->index(self->rowCount() - 1, columnCount_ - 1));
    });
    handler->undoManager = undoOwner_ ? ViewKit::undoStack(undoOwner_) : nullptr;
    handler->registerUndo(oldValue, newValue, undoNames()[size_t(column)]);
    // Held as shared_ptr<void>, so handlers for flags, names and numbers fit in one vector.
    handlers_.push_back(handler);
    write(newValue);
    // The whole row is announced because a changed flag or "Fix" also alters whether the limit
    // cells beside it can be edited.
    emit dataChanged(index(int(row), 0), index(int(row), columnCount_ - 1));
}

bool ParameterTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || size_t(index.row()) >= rows_.size() || !(flags(index) & Qt::ItemIsEnabled)) return false;
    const size_t r = size_t(index.row());
    const auto row = rows_[r];
    const auto column = Column(index.column());
    if (role == Qt::CheckStateRole) {
        const bool on = value.toInt() == Qt::Checked;
        switch (column) {
        // The result is true even if edit() finds the value unchanged: the entry was accepted,
        // only no step was made.
        case fix: edit<bool>(r, column, row->fixed(), on, [row](const bool& v) { row->setFixed(v); }); return true;
        case leftLimited:
            edit<bool>(r, column, row->leftLimited(), on, [row](const bool& v) { row->setLeftLimited(v); });
            return true;
        case rightLimited:
            edit<bool>(r, column, row->rightLimited(), on, [row](const bool& v) { row->setRightLimited(v); });
            return true;
        default: return false;
        }
    }
    if (role != Qt::EditRole) return false;
    // Names are taken before the number parsing below, which would reject most of them.
    if (column == parameter) {
        edit<std::string>(r, column, row->name(), value.toString().toStdString(),
                          [row](const std::string& v) { row->setName(v); });
        return true;
    }
    // A text that is no number keeps the value it had.
    const auto number = formatter(r).number(value.toString().toStdString());
    if (!number) return false;
    switch (column) {
    // Qualified because the argument `value` hides the enumerator of that name.
    case Column::value: edit<double>(r, column, row->value(), *number, [row](const double& v) { row->setValue(v); }); return true;
    case leftLimit:
        edit<double>(r, column, row->leftLimit(), *number, [row](const double& v) { row->setLeftLimit(v); });
        return true;
    case rightLimit:
        edit<double>(r, column, row->rightLimit(), *number, [row](const double& v) { row->setRightLimit(v); });
        return true;
    default: return false;
    }
}

} // namespace InstrumentsUI
