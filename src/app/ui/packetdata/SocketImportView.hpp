#pragma once
// The sheet through which a live packet stream from a network socket
// becomes a new project: it opens the import window with the import choices
// stored last time, the socket as source and the stored socket; when the
// window ends it stores the choices (the socket among them) again, makes the
// project from the imported packets, events and catalogs, hands the outcome
// to `completion` once (on the GUI thread) and closes. A window that ends
// without results gives no project; a project that cannot be made gives the
// error.

#include <QObject>
#include <QPointer>

#include <functional>

#include "PacketHandler/import/PacketImportSetup.hpp"
#include "PacketHandler/ui/PacketImportWindow.hpp"
#include "app/import/PacketFileImport.hpp"

class QWidget;

namespace Corvale {

class PreferenceManager;

class SocketImportView : public QObject {
    Q_OBJECT
  public:
    using Completion = std::function<void(const PacketFileImportOutcome&)>;

    SocketImportView(PreferenceManager& preferences, Completion completion, QWidget* parent = nullptr);
    ~SocketImportView() override;

    // The socket set-up from the stored choices: no data source, bookmark or meta kernel.
    static PacketHandler::PacketImportSetup importSetup(const PreferenceManager& preferences);

    // Makes the import window and shows it as a sheet of the parent.
    PacketHandler::PacketImportWindow* present();
    PacketHandler::PacketImportWindow* window() const { return window_; }

  signals:
    // The sheet has closed, after `completion`.
    void dismissed();

  private:
    void importFinished(const PacketHandler::PacketImportSetup& setup,
                        const std::optional<PacketHandler::PacketImportViewModel::Result>& result);

    PreferenceManager& preferences_;
    Completion completion_;
    QWidget* parent_;
    QPointer<PacketHandler::PacketImportWindow> window_;
    bool finished_ = false;
};

} // namespace Corvale
