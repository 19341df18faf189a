#pragma once
// The editing model behind the SPICE set-up view. It mirrors the editable
// fields of one kernel set, turns each edit into one `Changed` value naming
// the field and carrying its new value, and sends it on spiceSetupChanged();
// it never writes the kernel set itself. The view applies each value to its
// record and, when the record then differs, loads it back with update(), which
// publishes nothing.
//
// The spacecraft, the two flags and the four single kernels publish through
// change streams: the value loaded by update() is skipped, a cleared kernel is
// never sent, a value equal to the last one that passed is dropped, and only
// the last value of a burst is sent, 0.05 s after it (a single-shot timer).
// Adding and removing list rows publishes the whole new list at once. All of
// it runs on the main thread.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include <QObject>
#include <QString>

#include "SpiceUI/SpiceSetupTableRow.hpp"
#include "spice/setup/SpiceSetup.hpp"

class QTimer;

namespace SpiceUI {

class SpiceSetupViewModel : public QObject {
    Q_OBJECT
  public:
    using Path = std::filesystem::path;
    using Rows = std::vector<SpiceSetupTableRow>;
    using Selection = std::optional<Support::UUID>;

    // One edit of one kernel-set field, with the field's new value; a list
    // value is the whole new list.
    struct Changed {
        enum class Case {
            spacecraft,
            sclkKernel,
            leapSecondKernel,
            spKernels,
            cKernels,
            iKernels,
            fKernels,
            pcKernels,
            metaKernel,
            useMetaKernel,
            articulationKernel,
            useArticulationKernel,
        };
        using Value = std::variant<Spice::SpiceObject, std::optional<Path>, std::vector<Path>, bool>;

        Case kind;
        Value value;

        // Replaces the field this edit names.
        void apply(Spice::SpiceSetup& setup) const;
        friend bool operator==(const Changed& a, const Changed& b);
    };

    explicit SpiceSetupViewModel(QObject* parent = nullptr);
    ~SpiceSetupViewModel() override;

    // Loads every field of the kernel set, makes new rows and selects the
    // first of each list; publishes nothing.
    void update(const Spice::SpiceSetup& setup);

    Spice::SpiceObject spacecraft() const { return spacecraft_; }
    void setSpacecraft(Spice::SpiceObject spacecraft);
    bool useMetaKernel() const { return useMetaKernel_; }
    void setUseMetaKernel(bool use);
    bool useArticulationKernel() const { return useArticulationKernel_; }
    void setUseArticulationKernel(bool use);

    const std::optional<Path>& metaKernel() const { return metaKernel_; }
    const std::optional<Path>& sclkKernel() const { return sclkKernel_; }
    const std::optional<Path>& leapSecondKernel() const { return leapSecondKernel_; }
    const std::optional<Path>& articulationKernel() const { return articulationKernel_; }
    // A chosen file (none when the choice was cancelled, which changes nothing).
    void setMetaKernel(const std::optional<Path>& url);
    void setSclkKernel(const std::optional<Path>& url);
    void setLeapSecondKernel(const std::optional<Path>& url);
    void setArticulationKernel(const std::optional<Path>& url);

    // The shown names; writing one changes only the text shown.
    QString metaKernelName, sclkKernelName, leapSecondKernelName, articulationKernelName;

    const Rows& spkKernels() const { return spkKernels_; }
    const Rows& ckKernels() const { return ckKernels_; }
    const Rows& pckKernels() const { return pckKernels_; }
    const Selection& selectedSpkKernel() const { return selectedSpkKernel_; }
    const Selection& selectedCkKernel() const { return selectedCkKernel_; }
    const Selection& selectedPckKernel() const { return selectedPckKernel_; }
    void setSelectedSpkKernel(Selection id);
    void setSelectedCkKernel(Selection id);
    void setSelectedPckKernel(Selection id);

    void addSpkKernel(const std::optional<Path>& url);
    void addCkKernel(const std::optional<Path>& url);
    void addPckKernel(const std::optional<Path>& url);
    void removeSelectedSpkKernel();
    void removeSelectedCkKernel();
    void removeSelectedPckKernel();

  signals:
    // The model's one output: an edit to apply to the kernel set.
    void spiceSetupChanged(const SpiceUI::SpiceSetupViewModel::Changed& change);
    // Any shown value changed (for the view to refresh).
    void modelChanged();

  private:
    class Stream;
    void subscribeToChanges();
    void offer(size_t stream, Changed change);
    void setKernel(std::optional<Path>& property, QString& name, size_t stream, Changed::Case kind,
                   const std::optional<Path>& url);
    void add(Rows& rows, Selection& selection, Changed::Case kind, const std::optional<Path>& url);
    void remove(Rows& rows, Selection& selection, Changed::Case kind);

    Spice::SpiceObject spacecraft_{Spice::SpiceSetup::defaultSpacecraft};
    std::optional<Path> sclkKernel_, leapSecondKernel_, metaKernel_, articulationKernel_;
    bool useMetaKernel_ = false;
    bool useArticulationKernel_ = false;
    Rows spkKernels_, ckKernels_, pckKernels_;
    Selection selectedSpkKernel_, selectedCkKernel_, selectedPckKernel_;
    // The seven change streams, in subscription order.
    std::array<Stream*, 7> streams_{};
};

} // namespace SpiceUI
