#pragma once
// The packet data window of a document: from top to bottom the selection
// bar, the parameter panel and the content area (field table and hex dump)
// of the selected packet. Around them it runs the document's start-up work
// after the project is set up (packet descriptions, then caches) and a
// reload (packet rows, then caches) whenever the project sends `reload`, as
// one serial chain: a step starts when the one before it has ended, and a
// reload asked for while a reload or a cache set-up waits replaces it. It presents the sheets
// the window model asks for: the telemetry file import, the catalog import
// and the socket import, whose projects are merged into the document's
// (descriptions and caches following through the chain), and the
// remote-database query (merged the same way) and upload.
// GUI thread only; the chain's workers are waited for when it goes.

#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <thread>

#include "Support/core/concurrency/Subject.hpp"
#include "app/import/PacketFileImport.hpp"

namespace Corvale {

class AnalyzerParametersView;
class AnalyzerSelectionBarView;
class AnalyzerViewModel;
class HaldenQueryView;
class HaldenUploadView;
class PacketContentView;
class PacketFileImportView;
class Project;
class Resources;
class SocketImportView;
class TimeSetup;

class AnalyzerPacketDataView : public QWidget {
    Q_OBJECT
  public:
    AnalyzerPacketDataView(AnalyzerViewModel& viewModel, std::shared_ptr<Resources> resources,
                           std::shared_ptr<TimeSetup> timeSetup, bool isNewDocument, QWidget* parent = nullptr);
    ~AnalyzerPacketDataView() override;

    AnalyzerSelectionBarView* selectionBar() const { return selectionBar_; }
    AnalyzerParametersView* parametersView() const { return parameters_; }
    PacketContentView* contentView() const { return content_; }
    // The sheets while they are presented.
    PacketFileImportView* fileImportSheet() const;
    SocketImportView* socketImportSheet() const;
    HaldenQueryView* haldenQuerySheet() const;
    HaldenUploadView* haldenUploadSheet() const;
    // Whether the chain is idle.
    bool isIdle() const { return !running_ && chain_.empty(); }

    // Starts the start-up work (the project is set up by then).
    void initialize();
    // Packet rows, then caches, after what the chain holds.
    void reload();
    // The time set-up changed: the panel's UTC time is written again.
    void refreshDates();
    // The completion of the import sheets: the sheet is closed and the
    // outcome handed to the window model, which merges a project into the
    // document's; then the chain loads the packet descriptions of a
    // telemetry import and sets the caches up again.
    // `query`: the remote-database query's project, merged as a query's.
    void importFinished(const PacketFileImportOutcome& outcome, bool catalog, bool query = false);

  signals:
    // The chain has run every step it held.
    void chainIdle();

  private:
    struct Step {
        enum class Kind { descriptions, caches, reload, log };
        Kind kind = Kind::log;
        std::function<void()> onGUI;
        std::function<void(std::stop_token)> onWorker;
    };
    void enqueue(Step step);
    void runNext();
    void presentDialog();

    AnalyzerViewModel& viewModel_;
    std::shared_ptr<Project> project_;
    std::shared_ptr<Resources> resources_;
    std::shared_ptr<TimeSetup> timeSetup_;
    bool isNewDocument_;
    AnalyzerSelectionBarView* selectionBar_;
    AnalyzerParametersView* parameters_;
    PacketContentView* content_;
    QPointer<PacketFileImportView> fileImport_;
    QPointer<SocketImportView> socketImport_;
    QPointer<HaldenQueryView> haldenQuery_;
    QPointer<HaldenUploadView> haldenUpload_;
    std::deque<Step> chain_;
    bool running_ = false;
    bool initialized_ = false;
    std::jthread worker_;
    Support::Cancellable reloads_;
    Support::Cancellable timeChanges_;
};

} // namespace Corvale
