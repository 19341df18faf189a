#pragma once
// The sheet through which a telemetry file becomes a new project: it opens
// the import window with the import choices stored last time, and when the
// window ends it stores the choices again, makes the project from the
// imported packets, events and catalogs, hands the outcome to `completion`
// once (on the GUI thread, after the window's own completion has returned)
// and closes. A window that ends without results gives no project; a project
// that cannot be made gives the error. The socket import sheet is the same
// sheet over the socket import's set-up and finish.

#include <functional>

#include <QObject>
#include <QPointer>

#include "PacketHandler/ui/PacketImportWindow.hpp"
#include "app/import/PacketFileImport.hpp"

namespace Corvale {

class PacketFileImportView : public QObject {
    Q_OBJECT
  public:
    using Completion = std::function<void(const PacketFileImportOutcome&)>;

    using MakeSetup = std::function<PacketHandler::PacketImportSetup(const PreferenceManager&)>;
    using Finish = std::function<PacketFileImportOutcome(PreferenceManager&, const PacketHandler::PacketImportSetup&,
                                                          const std::optional<PacketHandler::PacketImportViewModel::Result>&)>;

    PacketFileImportView(PreferenceManager& preferences, Completion completion, QWidget* parent = nullptr);
    // A sheet over another import's set-up and finish.
    PacketFileImportView(PreferenceManager& preferences, Completion completion, MakeSetup makeSetup, Finish finish,
                         QWidget* parent = nullptr);
    ~PacketFileImportView() override;

    // The import window over the stored choices, with no references to
    // choose; not yet shown.
    PacketHandler::PacketImportWindow* makeImportWindow();
    // Makes the window and shows it as a sheet of the parent.
    PacketHandler::PacketImportWindow* present();
    bool isPresented() const { return presented_; }
    PacketHandler::PacketImportWindow* window() const { return window_; }

  signals:
    // The sheet has closed, after `completion`.
    void dismissed();

  private:
    void importFinished(const PacketHandler::PacketImportSetup& setup,
                        const std::optional<PacketHandler::PacketImportViewModel::Result>& result);

    PreferenceManager& preferences_;
    Completion completion_;
    MakeSetup makeSetup_;
    Finish finish_;
    QWidget* parent_;
    QPointer<PacketHandler::PacketImportWindow> window_;
    bool presented_ = false;
};

} // namespace Corvale
