#pragma once
// The import window: the data, instrument, reference (when there are
// references) and status tabs over one import view model, with Import and
// Cancel. Import hands the set-up and the results to `completion` once and
// closes the window; Cancel stops a running import, drops its result, hands
// back the set-up alone and closes the window.

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>

#include "PacketHandler/import/PacketImportViewModel.hpp"

namespace PacketHandler {

class PacketImportDataView;
class PacketImportInstrumentView;
class PacketImportReferenceView;
class PacketImportStatusView;

class PacketImportWindow : public QDialog {
    Q_OBJECT
  public:
    // The set-up, and the results after an import (none after a cancel).
    using Completion =
        std::function<void(const PacketImportSetup&, const std::optional<PacketImportViewModel::Result>&)>;

    PacketImportWindow(PacketImportSetup setup, PacketImportViewModel::References lineCatalogs,
                       PacketImportViewModel::References spectrumTemplates,
                       PacketImportViewModel::References compositionTypesCatalogs,
                       PacketImportViewModel::References targets, Completion completion, QWidget* parent = nullptr);
    ~PacketImportWindow() override;

    const std::shared_ptr<PacketImportViewModel>& model() const { return model_; }
    QTabWidget* tabs() const { return tabs_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* cancelButton() const { return cancel_; }
    QUndoStack& undoStack() { return undo_; }
    PacketImportStatusView* statusView() const { return status_; }
    PacketImportDataView* dataView() const { return data_; }
    PacketImportInstrumentView* instrumentView() const { return instrumentTab_; }
    // The alert shown while the model presents one.
    QMessageBox* alertBox() const { return alert_; }

    // Runs a function on the GUI thread, from any thread.
    static PacketImportViewModel::Dispatch guiThread();

    // Cancel, Escape and closing the window all end the import as a cancel:
    // the run stops and the completion gets the set-up alone, once.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void scheduleRefresh();
    void refresh();
    void showAlert();

    QUndoStack undo_;
    std::shared_ptr<PacketImportViewModel> model_;
    Completion completion_;
    bool finished_ = false;
    bool refreshScheduled_ = false;
    bool shown_ = false;
    QTabWidget* tabs_;
    PacketImportDataView* data_;
    PacketImportInstrumentView* instrumentTab_;
    PacketImportReferenceView* reference_ = nullptr;
    PacketImportStatusView* status_;
    QPushButton* import_;
    QPushButton* cancel_;
    QMessageBox* alert_ = nullptr;
    Support::Cancellable changes_;
};

} // namespace PacketHandler
