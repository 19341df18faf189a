#pragma once
// The two sheets of a definition-list page: the add sheet, shown while
// `addDefinition` is set, on the template the page provides, and the edit
// sheet, shown while `editDefinition` holds the definition being changed.
// Each sheet's dialog gets a presentation binding: writing false to it
// clears the state and removes the sheet (writing true does nothing for the
// edit sheet). One sheet is open at a time.
//
//   DefinitionSheets<GainStageDefinition, GainStageDefinitionEditorDialog> sheets(page, newTemplate, makeDialog);
//   sheets.setAddDefinition(true);      // the dialog on a new template, window-modal

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "InstrumentsUI/views/DefinitionListView.hpp"
#include "viewkit/bindings/Binding.hpp"

namespace InstrumentsUI {

// Removes a dialog shown as a sheet: hidden now, deleted once control is back
// in the event loop (the dialog may be inside its own button's signal).
inline void closeSheet(QDialog* sheet) {
    if (!sheet) return;
    sheet->hide();
    sheet->deleteLater();
}

// The list rows of a view model's table: each row's uuid with its text.
template <typename Rows> std::vector<DefinitionListView::Row> listRows(const Rows& rows) {
    std::vector<DefinitionListView::Row> shown;
    for (const auto& row : rows)
        shown.emplace_back(row->id(), QString::fromStdString(row->displayText()));
    return shown;
}

// The definition of the table's row with this uuid; none for no uuid or no row.
template <typename Rows>
auto definitionOf(const Rows& rows, const std::optional<Support::UUID>& id)
    -> std::optional<std::decay_t<decltype(rows.front()->definition())>> {
    for (const auto& row : rows)
        if (id && row->id() == *id) return row->definition();
    return std::nullopt;
}

template <typename Definition, typename Dialog> class DefinitionSheets {
  public:
    // Makes the dialog of a sheet for the definition with its presentation binding.
    using Make = std::function<Dialog*(const Definition&, ViewKit::Binding<bool> isPresented, bool adding)>;

    DefinitionSheets(QWidget* owner, std::function<Definition()> newDefinition, Make make)
        : owner_(owner), alive_(std::make_shared<bool>(true)), newDefinition_(std::move(newDefinition)),
          make_(std::move(make)) {}

    bool addDefinition() const { return addDefinition_; }
    const std::optional<Definition>& editDefinition() const { return editDefinition_; }
    Dialog* sheet() const { return sheet_; }

    void setAddDefinition(bool on) {
        if (on == addDefinition_) return;
        addDefinition_ = on;
        if (on)
            present(newDefinition_(), true);
        else
            close();
    }

    void setEditDefinition(std::optional<Definition> definition) {
        const bool wasShown = editDefinition_.has_value();
        editDefinition_ = std::move(definition);
        if (editDefinition_ && !sheet_)
            present(*editDefinition_, false);
        else if (!editDefinition_ && wasShown)
            close();
    }

  private:
    void present(const Definition& definition, bool adding) {
        if (sheet_) return;
        std::weak_ptr<bool> alive = alive_;
        auto* self = this;
        ViewKit::Binding<bool> presented(
            [alive, self, adding] {
                return !alive.expired() && (adding ? self->addDefinition_ : self->editDefinition_.has_value());
            },
            [alive, self, adding](bool on) {
                if (alive.expired()) return;
                if (adding)
                    self->setAddDefinition(on);
                else if (!on)
                    self->setEditDefinition(std::nullopt);
            });
        sheet_ = make_(definition, presented, adding);
        sheet_->setParent(owner_, Qt::Dialog);
        sheet_->setWindowModality(Qt::WindowModal);
        sheet_->open();
    }

    void close() {
        closeSheet(sheet_);
        sheet_ = nullptr;
    }

    QWidget* owner_;
    std::shared_ptr<bool> alive_;
    std::function<Definition()> newDefinition_;
    Make make_;
    bool addDefinition_ = false;
    std::optional<Definition> editDefinition_;
    QPointer<Dialog> sheet_;
};

} // namespace InstrumentsUI
