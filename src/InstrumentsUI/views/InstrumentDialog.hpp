#pragma once
// The instrument editor in a dialog of its own (490 by 537, not resizable),
// for a host that wants the editor as a separate window or as an instrument
// picker. Under the editor a bar holds "Close", or, when a selection callback
// is given, "Cancel" and "Select". While the editor holds unsaved edits a bar
// button asks "The are unsaved changes!" first ("Review" stays, "Close"
// closes without saving). Once the editor has gone, after "Select" of this
// dialog, the callback receives the UUID of the instrument the editor then
// holds, once; "Cancel" sends nothing. The dialog's place is kept under
// "InstrumentDialog" in the geometry file.
//
//   InstrumentsUI::InstrumentDialog dialog(std::nullopt, false, settingsFile,
//                                          [](const Support::UUID& id) { use(id); });
//   dialog.open();

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "Support/core/values/UUID.hpp"

class QMessageBox;
class QPushButton;

namespace InstrumentsUI {

class InstrumentView;

class InstrumentDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int dialogWidth = 490;
    static constexpr int dialogHeight = 537;
    static constexpr const char* geometryKey = "InstrumentDialog";

    using Selection = std::function<void(const Support::UUID&)>;

    // `geometryFile` is the INI file that keeps the dialog's place (the
    // application's settings file).
    InstrumentDialog(std::optional<Support::UUID> spectrometer, bool archive, QString geometryFile,
                     Selection selectedInstrument = {}, QWidget* parent = nullptr);
    ~InstrumentDialog() override;

    InstrumentView* view() const { return view_; }
    bool canClose() const { return *canClose_; }
    bool selectionConfirmed() const { return selectionConfirmed_; }
    // The bar's buttons: "Close", or "Cancel" and "Select".
    QPushButton* button(const QString& label) const;
    QMessageBox* saveReminder() const;

    // Esc goes the way of the bar's "Close" or "Cancel".
    void reject() override;

  protected:
    // The window's close button: the editor has already asked about unsaved
    // edits, so the dialog closes as "Close" or "Cancel" would, without asking again.
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void press(std::optional<bool> confirmSelection);
    void closeRequest();
    void saveGeometryNow() const;

    std::shared_ptr<bool> canClose_ = std::make_shared<bool>(true);
    bool selectionConfirmed_ = false;
    Selection selectedInstrument_;
    QString geometryFile_;
    InstrumentView* view_;
    QPointer<QMessageBox> saveReminder_;
};

} // namespace InstrumentsUI
