#pragma once
// The editor of one project's SPICE kernel set, embeddable in a dialog tab:
// the spacecraft picker, the "Use Meta Kernel" switch with the meta-kernel
// row, or the SCLK and leap-seconds rows and the PCK, SPK and CK lists, and the
// articulation row while the set uses one. Its controls edit a
// SpiceSetupViewModel; each edit the model publishes is written into the
// view's kernel set and announced by spiceSetupEdited(), and a kernel set that
// then differs is loaded back into the model.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include <QWidget>

#include "SpiceUI/DocumentType.hpp"
#include "SpiceUI/SpiceSetupViewModel.hpp"
#include "spice/setup/SpiceSetup.hpp"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace SpiceUI {

class SpiceSetupView : public QWidget {
    Q_OBJECT
  public:
    using Path = std::filesystem::path;
    // Asks the user for one file of a type; none when cancelled.
    using FileChooser = std::function<std::optional<Path>(const DocumentType&, QWidget* parent)>;

    // The picker's spacecraft, in its order.
    static constexpr std::array<Spice::SpiceObject::Case, 3> spacecraftList{
        Spice::SpiceObject::qorHost, Spice::SpiceSetup::defaultSpacecraft, Spice::SpiceObject::rumaHost};

    explicit SpiceSetupView(Spice::SpiceSetup spiceSetup, QWidget* parent = nullptr);

    const Spice::SpiceSetup& spiceSetup() const { return spiceSetup_; }
    // The owner's kernel set changed; a different one is loaded into the model.
    void setSpiceSetup(const Spice::SpiceSetup& setup);
    // The modal file dialog by default.
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    SpiceSetupViewModel* model() const { return model_; }

    // A modal file dialog for one existing file of the type.
    static std::optional<Path> chooseFile(const DocumentType& type, QWidget* parent);

  signals:
    void spiceSetupEdited(const Spice::SpiceSetup& setup);

  private:
    struct KernelList {
        QWidget* section = nullptr;
        QTableWidget* table = nullptr;
        QWidget* remove = nullptr;
    };
    QWidget* singleFileRow(const QString& label, const QString& key, QLineEdit*& name, std::function<void()> choose);
    KernelList kernelList(const QString& title, const QString& key, const QString& kind, const QString& footer,
                          std::function<void()> add, std::function<void()> remove,
                          std::function<void(SpiceSetupViewModel::Selection)> select);
    void apply(const SpiceSetupViewModel::Changed& change);
    void refresh();
    static void refresh(KernelList& list, const SpiceSetupViewModel::Rows& rows,
                        const SpiceSetupViewModel::Selection& selection);

    Spice::SpiceSetup spiceSetup_;
    SpiceSetupViewModel* model_;
    FileChooser chooser_ = chooseFile;
    bool refreshing_ = false;

    QComboBox* spacecraft_ = nullptr;
    QCheckBox* useMetaKernel_ = nullptr;
    QWidget *metaKernelRow_ = nullptr, *sclkKernelRow_ = nullptr, *leapSecondsRow_ = nullptr,
            *articulationSection_ = nullptr;
    QLineEdit *metaKernelName_ = nullptr, *sclkKernelName_ = nullptr, *leapSecondKernelName_ = nullptr,
              *articulationKernelName_ = nullptr;
    KernelList pck_, spk_, ck_;
};

} // namespace SpiceUI
