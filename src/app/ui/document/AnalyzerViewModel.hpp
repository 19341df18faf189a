#pragma once
// The model of a document window's packet window: the project, its packet
// rows in the current sort order, the filter of the list and the rows it
// keeps, the selected row, the window's alert, title and presented dialog,
// and the requests to open viewer windows.
//
// Rows are asked for through requestPacket() (the selection bar, the list,
// a filter change, a sort): requests are debounced by 0.05 s with a
// single-shot timer, and only the last of a burst selects a row. A request
// whose row the list no longer holds when it is delivered (the list shrank
// meanwhile) is ignored.
//
// The filtered rows are worked out when the rows, the filter or the order
// change, never on a read, so that the selection bar's calls stay cheap on
// large projects. The rows stay where they were built; the order and the
// filter are lists of their positions.
//
// The set-up and re-initialisation of the project run on a worker; each
// failure becomes the window's alert ("Failed to setup project properly!",
// "Failed to change project setup!") and an error log line, once. The
// import completions are those of DocumentImport.
//
// GUI thread only; the model waits for its worker when it goes.
//
//   model.updatePackets(timeSetup);
//   model.setPacketFilter(PacketFilter::status());   // asks for row 0
//   double position = model.selectNextPacket();       // the row after the selected one, 0.05 s later

#include <QObject>
#include <QString>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "Support/core/values/UUID.hpp"
#include "app/appmodel/WindowLocator.hpp"
#include "app/import/DocumentImport.hpp"
#include "app/intents/PresentedDialog.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/packets/DataPacket.hpp"
#include "app/packets/PacketFilter.hpp"
#include "app/packets/PacketSortOrder.hpp"
#include "app/project/PacketKinds.hpp"

namespace Corvale {

class PreferenceManager;
class Project;
class TimeSetup;

class AnalyzerViewModel : public QObject {
    Q_OBJECT
  public:
    static constexpr int debounceMilliseconds = 50;

    AnalyzerViewModel(std::shared_ptr<Project> project, PreferenceManager& preferences,
                      std::shared_ptr<TimeSetup> timeSetup, QObject* parent = nullptr);
    ~AnalyzerViewModel() override;

    const std::shared_ptr<Project>& project() const { return project_; }
    PreferenceManager& preferences() const { return preferences_; }

    // ---- Rows ----
    size_t packetCount() const { return order_.size(); }
    // In the current sort order.
    const DataPacket& packet(size_t position) const { return rows_[order_[position]]; }
    std::vector<DataPacket> packets() const { return rowsAt(order_); }
    size_t filteredPacketCount() const { return filtered_.size(); }
    const DataPacket& filteredPacket(size_t position) const { return rows_[filtered_[position]]; }
    std::vector<DataPacket> filteredPackets() const { return rowsAt(filtered_); }
    const std::optional<DataPacket>& selectedPacket() const { return selectedPacket_; }
    const std::optional<Support::UUID>& selectedPacketID() const { return selectedPacketID_; }
    // The selected row's position among the filtered rows.
    std::optional<size_t> selectedPosition() const;
    bool isLoading() const { return isLoading_; }

    // Rebuilds the rows from the project's packet store in its order, the
    // filter back to `all`, selects the first row at once and rebuilds the
    // instrument's filters.
    void updatePackets(const TimeSetup& timeSetup);
    // Sorts the rows (ascending, equal keys keep their order) and asks for row 0.
    void sortPackets(PacketSortOrder order);
    PacketSortOrder packetSortOrder() const { return sortOrder_; }
    const PacketFilter& packetFilter() const { return filter_; }
    // Announces the change (filterChanged), keeps the rows the filter passes and asks for row 0.
    void setPacketFilter(const PacketFilter& filter);
    const std::vector<PacketFilter>& instrumentPacketFilters() const { return instrumentFilters_; }
    const std::vector<Support::UUID>& userSelection() const { return userSelection_; }
    // The rows the `user` filter keeps; applied at once when that filter is chosen.
    void setUserSelection(std::vector<Support::UUID> selection);

    // Asks for a filtered row to be selected, debounced.
    void requestPacket(int64_t position);
    // Selects the filtered row (ignored when the list does not hold it), or
    // clears the selection when there is none.
    void selectPacket(int64_t position);
    // Each asks for the neighbouring row and gives its relative position.
    double selectPreviousPacket();
    double selectNextPacket();
    // Asks for the row at a relative position in [0, 1]; nothing for a position that is not finite.
    void selectPacket(double position);
    bool isFirstPacketSelected() const;
    bool isLastPacketSelected() const;

    // Whether any row holds a log (reporting), status or catalog packet.
    bool hasLogPackets() const { return rowKinds_.log; }
    bool hasStatusPackets() const { return rowKinds_.status; }
    bool hasCatalogPackets() const { return rowKinds_.catalog; }

    // ---- Window ----
    const QString& windowTitle() const { return windowTitle_; }
    void setWindowTitle(const QString& title);
    const std::optional<CorvaleAlert>& alert() const { return alert_; }
    bool presentAlert() const { return presentAlert_; }
    bool presentAlertAndDismiss() const { return presentAlertAndDismiss_; }
    // The "OK" of the alert.
    void dismissAlert();
    const std::optional<PresentedDialog>& presentDialog() const { return presentDialog_; }
    void setPresentDialog(std::optional<PresentedDialog> dialog);
    // Asks the window to open a viewer window.
    void openWindow(const AnyWindowLocator& locator) { emit requestOpenWindow(locator); }
    // Tells the observers of the model to read it again.
    void announceChange() { emit changed(); }

    // ---- Project ----
    // Sets the project up on the worker with the settings' meta kernels, then setUpFinished().
    void setUpProject();
    // The end of a set-up: a failure becomes the alert. Emits projectSetUp.
    void setUpFinished(std::exception_ptr error);
    // Re-initialises the project from the edited copy on the worker; the
    // title follows the copy's name.
    void reinitProject(std::shared_ptr<Project> edited);

    // ---- Imports ----
    void importCompleted(const DocumentImport::Result& result);
    void catalogImportCompleted(const DocumentImport::Result& result);
    void queryCompleted(const DocumentImport::Result& result);

  signals:
    void packetsChanged();
    void filterChanged();
    void selectionChanged();
    void loadingChanged(bool loading);
    void alertChanged();
    void windowTitleChanged(const QString& title);
    void presentDialogChanged();
    void requestOpenWindow(const Corvale::AnyWindowLocator& locator);
    void changed();
    void projectSetUp(bool succeeded);
    void projectReinitialised(bool succeeded);
    // An import's alert asks for the window to close.
    void closeRequested();

  private:
    std::vector<DataPacket> rowsAt(const std::vector<uint32_t>& positions) const;
    void setSelection(std::optional<size_t> row);
    void refilter();
    void showAlert(const std::string& title, const std::string& message, bool dismiss);
    void showImportAlert(const std::optional<DocumentImport::Alert>& alert);
    void runOnWorker(std::function<std::exception_ptr()> work, std::function<void(std::exception_ptr)> then);

    std::shared_ptr<Project> project_;
    PreferenceManager& preferences_;
    std::shared_ptr<TimeSetup> timeSetup_;
    std::unique_ptr<DocumentImport> import_;

    // The rows in the store's order, and their sort keys beside them.
    std::vector<DataPacket> rows_;
    std::vector<double> generationTimes_;
    // The packet kinds each row's packet passes (a bit per kind filter), and its APID.
    std::vector<uint8_t> kinds_;
    std::vector<int64_t> apids_;
    std::vector<int64_t> packetCounts_;
    std::vector<int64_t> sequenceCounts_;
    // Row positions in the sort order; those of the filtered rows; whether each row passes the filter.
    std::vector<uint32_t> order_;
    std::vector<uint32_t> filtered_;
    std::vector<uint8_t> passes_;
    std::optional<DataPacket> selectedPacket_;
    std::optional<Support::UUID> selectedPacketID_;
    // Where the selected row was last found among the filtered rows.
    mutable size_t selectedHint_ = 0;
    bool isLoading_ = false;
    PacketSortOrder sortOrder_ = PacketSortOrder::receiving;
    PacketFilter filter_ = PacketFilter::all();
    std::vector<PacketFilter> instrumentFilters_;
    // The packet kinds among the rows, found when they are built.
    PacketKinds rowKinds_;
    std::vector<Support::UUID> userSelection_;

    QTimer presentPacket_;
    int64_t requested_ = 0;

    std::optional<CorvaleAlert> alert_;
    bool presentAlert_ = false;
    bool presentAlertAndDismiss_ = false;
    QString windowTitle_;
    std::optional<PresentedDialog> presentDialog_;
    std::jthread worker_;
};

} // namespace Corvale
