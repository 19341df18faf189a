#pragma once
// The dialog that edits one housekeeping channel configuration's label and
// line colour: the channel key as the section header, a "Label" field, a
// "Line Color" button that opens the colour chooser with its alpha channel
// (each pick one undo step "Line Color"), and OK (enabled after the first
// edit) and Cancel. OK hands the edited configuration to `action` with the
// loaded key and range; Cancel hands on nothing. The instrument tab opens it
// over the settings window.

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

#include "app/settings/SettingsHKConfigDialogModel.hpp"

class QLineEdit;
class QPushButton;

namespace Corvale {

class SettingsHKConfigDialogView : public QDialog {
    Q_OBJECT
  public:
    using Action = std::function<void(const HKChannelConfig&)>;
    // Asks the user for a colour starting at `initial`; none when cancelled.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;

    SettingsHKConfigDialogView(HKChannelConfig config, Action action, QWidget* parent = nullptr);

    SettingsHKConfigDialogModel& model() { return model_; }
    QLineEdit* labelField() const { return label_; }
    QPushButton* colorButton() const { return colorButton_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The chooser every dialog uses; QColorDialog with its alpha channel by
    // default, and again after an empty chooser.
    static void setColorChooser(ColorChooser chooser);
    static QColor qColor(const CodableRGBAColor& color);
    static CodableRGBAColor codableColor(const QColor& color);

  private:
    void refresh();

    SettingsHKConfigDialogModel model_;
    Action action_;
    QLineEdit* label_ = nullptr;
    QPushButton* colorButton_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace Corvale
