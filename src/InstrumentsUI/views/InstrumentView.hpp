#pragma once
// The root of the instrument editor: it owns the window's view model, shows
// the page navigation (400 high) and, each time it is shown, prepares the
// model (the instrument and its families loaded, the conversion tables, the
// spacecraft and the origins to offer). It guards its window's close: with
// unsaved edits the close waits for "There are unsaved changes!" — "Yes"
// saves and closes (a failed save keeps the window open and shows the
// model's alert), "No" closes and drops the edits, "Cancel" keeps the window.
// When the view goes with its window its completion, when given, receives
// the UUID of the instrument the model then holds, once per close. The can-
// close binding follows the model: false exactly while edits are unsaved.
// The model's alerts are shown over the window.
//
//   auto* view = new InstrumentsUI::InstrumentView(id, false, ViewKit::Binding<bool>::constant(true));

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "Support/core/values/UUID.hpp"
#include "viewkit/bindings/Binding.hpp"

class QMessageBox;

namespace InstrumentsUI {

class InstrumentNavigationView;
class InstrumentViewModel;

class InstrumentView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int navigationHeight = 400;

    using Completion = std::function<void(const Support::UUID&)>;

    InstrumentView(std::optional<Support::UUID> spectrometer, bool archive, ViewKit::Binding<bool> canClose,
                   Completion completion = {}, QWidget* parent = nullptr);
    ~InstrumentView() override;

    InstrumentViewModel& model() const { return *model_; }
    InstrumentNavigationView* navigation() const { return navigation_; }

    // The open question and alert, none while closed.
    QMessageBox* saveReminder() const;
    QMessageBox* alertBox() const;

    // Lets the next close of the window go ahead without asking (the edits
    // are dropped by the caller's choice).
    void allowClose() { closeAllowed_ = true; }
    // True when the window may close now; otherwise asks and the answer decides.
    bool closeGuard();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void askToSave();
    void presentAlert();

    std::unique_ptr<InstrumentViewModel> model_;
    InstrumentNavigationView* navigation_;
    Completion completion_;
    QPointer<QWidget> window_;
    QPointer<QMessageBox> saveReminder_;
    QPointer<QMessageBox> alertBox_;
    bool closeAllowed_ = false;
};

} // namespace InstrumentsUI
