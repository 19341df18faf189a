#pragma once
// The Spice page of the settings window: "Spice Data" chooses the SPICE data
// folder, and one row per instrument chooses its default meta kernel (any
// file); the Hek row is shown disabled. Each row shows the chosen item's
// name up to its first "." in a read-only field; typing stores nothing.

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "viewkit/forms/SettingsForm.hpp"

class QLineEdit;
class QToolButton;

namespace Corvale {

class SettingsViewModel;

class SettingsSpiceView : public ViewKit::SettingsForm {
    Q_OBJECT
  public:
    // Asks for a file (or, for `files` false, a folder); empty when cancelled.
    using Chooser = std::function<QString(QWidget* parent, bool files)>;

    // One row: its label, field and folder button.
    struct Row {
        QString label;
        QLineEdit* name = nullptr;
        QToolButton* choose = nullptr;
    };

    explicit SettingsSpiceView(SettingsViewModel& model, QWidget* parent = nullptr);

    // "Spice Data", then the QOR, HEK, RUMA and TAVO meta kernel rows.
    const std::vector<Row>& rows() const { return rows_; }

    // The chooser every page uses; QFileDialog by default (folders with
    // ShowDirsOnly), and again after an empty chooser.
    static void setChooser(Chooser chooser);

  private:
    void addRow(QFormLayout* form, const QString& label, bool files, std::function<std::string()> name,
                std::function<void(const std::filesystem::path&)> set, bool enabled);
    void showNames();

    SettingsViewModel& model_;
    std::vector<Row> rows_;
    std::vector<std::function<std::string()>> names_;
    Support::Cancellable watch_;
};

} // namespace Corvale
