#pragma once
// The Spectrometer page of the instrument editor: name and notes, the type,
// how the stretch parameter is obtained (a fixed value in ns, a range of two
// values, or the name of a script, which is only stored), the polarity, the
// impact target's sensitive area (cm²), material and articulation, and the
// event data source. Pickers, number fields and the toggle are undoable
// under their own names; the four text fields write straight through.
//
//   auto* page = new InstrumentsUI::SpectrometerDefinitionsView(model, navigation);

#include <QWidget>

#include <string>
#include <vector>

#include "InstrumentsUI/formatters/InstrumentFormatter.hpp"

class QPlainTextEdit;

namespace ViewKit {
class NavigationViewModel;
class SettingsForm;
} // namespace ViewKit

namespace InstrumentsUI {

class InstrumentViewModel;

class SpectrometerDefinitionsView : public QWidget {
    Q_OBJECT
  public:
    // The eleven setting names the editor's search offers for the page.
    static std::vector<std::string> searchKeywords();

    SpectrometerDefinitionsView(InstrumentViewModel& model, ViewKit::NavigationViewModel& navigation,
                                QWidget* parent = nullptr);

    ViewKit::SettingsForm* form() const { return form_; }
    QPlainTextEdit* notes() const { return notes_; }

  private:
    void updateStretchRow();

    InstrumentViewModel& model_;
    InstrumentFormatter formatter_;
    ViewKit::SettingsForm* form_;
    QPlainTextEdit* notes_;
};

} // namespace InstrumentsUI
