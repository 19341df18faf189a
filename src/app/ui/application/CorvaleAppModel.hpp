#pragma once
// The one application-wide model of the desktop application, on the GUI
// thread: the registry of open documents and the current one, the
// application's alert, the flag that asks for the application resources,
// the creation of empty documents and of documents from a given project,
// and the per-document resources and time set-ups the document windows
// publish for the viewer windows. Published fields are properties with
// notify signals.
//
// `lastAddedDocument` replays: a new subscriber first receives the document
// registered last (none before the first), then every later one.
//
// The model listens to the spectrometer notifications of the instrument
// definitions, which may come from any thread; each is queued to the GUI
// thread and only there are the registered documents read and their
// projects updated.
//
// Documents are made by the document controller, which enters itself
// through setNewDocumentHandler().

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Support/core/concurrency/NotificationCenter.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/appmodel/DocumentRegistry.hpp"
#include "app/appmodel/LoadingAction.hpp"
#include "app/models/CorvaleAlert.hpp"

namespace Corvale {

class CorvaleDocument;
class Project;
class Resources;
class TimeSetup;

class CorvaleAppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool needsToFetchResources READ needsToFetchResources WRITE setNeedsToFetchResources NOTIFY
                   needsToFetchResourcesChanged)
    Q_PROPERTY(bool presentAlert READ presentAlert WRITE setPresentAlert NOTIFY presentAlertChanged)
    Q_PROPERTY(QString currentDocumentID READ currentDocumentID NOTIFY currentDocumentChanged)
  public:
    using DocumentPointer = std::shared_ptr<CorvaleDocument>;
    // Makes a new, empty document and its window; the document made for
    // this request is returned (none when none could be made).
    using NewDocumentHandler = std::function<DocumentPointer()>;

    // The model of the process, made on first use and never released.
    static CorvaleAppModel& shared();

    explicit CorvaleAppModel(Support::NotificationCenter& center = Support::NotificationCenter::defaultCenter(),
                             QObject* parent = nullptr);
    ~CorvaleAppModel() override;

    bool needsToFetchResources() const { return needsToFetchResources_; }
    void setNeedsToFetchResources(bool needs);

    const std::optional<CorvaleAlert>& alert() const { return alert_; }
    void setAlert(std::optional<CorvaleAlert> alert);
    bool presentAlert() const { return presentAlert_; }
    void setPresentAlert(bool present);

    // ---- Registry ----

    const DocumentRegistry& registry() const { return registry_; }
    const DocumentPointer& currentDocument() const { return registry_.current(); }
    // The current document's identifier; empty without one.
    QString currentDocumentID() const;
    // Logs "set current document <id> <name>" for a document.
    void setCurrentDocument(DocumentPointer document);
    // Nothing when the document is registered; else registers it, sends it
    // on `lastAddedDocument`, logs and makes it current.
    void addDocument(const DocumentPointer& document);
    void removeDocument(const CorvaleDocument& document);
    // A new document only, once: registered and current, without the log line
    // and without `lastAddedDocument`.
    void registerNewDocument(const DocumentPointer& document);

    // Calls `receive` with the last added document at once, then with every
    // later one while `context` lives.
    QMetaObject::Connection subscribeLastAddedDocument(QObject* context,
                                                       std::function<void(const DocumentPointer&)> receive);
    const DocumentPointer& lastAddedDocument() const { return lastAddedDocument_; }

    // ---- Empty documents ----

    void setNewDocumentHandler(NewDocumentHandler handler) { newDocumentHandler_ = std::move(handler); }
    const LoadingAction& pendingEmptyDocumentLoading() const { return pendingEmptyDocumentLoading_; }
    void setPendingEmptyDocumentLoading(LoadingAction action);
    // The project of an empty document window: the current document's when it
    // is empty and was read from a file (at once), else that of a new
    // document once its window has appeared (none when no document came).
    // Completes through `completion`, once; a later call first completes a
    // pending one with none.
    void openEmptyDocument(std::function<void(std::optional<Support::UUID>)> completion);
    // Logs "create new document", sets `created` and asks for a new document.
    DocumentPointer createNewDocument();
    // `loaded` for this project becomes `appeared`; otherwise nothing.
    void documentDidAppear(const Support::UUID& projectID);
    // A new document filled with the project's content, identifier included;
    // its document identifier is sent on newDocument() once it is registered.
    void createDocument(const std::shared_ptr<Project>& project);

    // ---- What the document windows publish, by project identifier ----

    std::map<Support::UUID, std::shared_ptr<Resources>> resources;
    std::map<Support::UUID, std::shared_ptr<TimeSetup>> timeSetup;

  signals:
    void needsToFetchResourcesChanged(bool needs);
    void alertChanged();
    void presentAlertChanged(bool present);
    void currentDocumentChanged();
    void documentsChanged();
    void lastAddedDocumentChanged();
    void pendingEmptyDocumentLoadingChanged();
    // The document identifier of a document made by createDocument().
    void newDocument(const QString& documentID);
    // A document's main view went away: its project's identifier.
    void requestDismiss(const QString& projectID);
    // A document window entered or removed its `resources` and `timeSetup`.
    void timeSetupChanged();

  private:
    void referenceStatusChanged(const ReferenceStatus& status);
    void finishPendingWait(std::optional<Support::UUID> result);
    void documentRegistered(const DocumentPointer& document);

    struct Relay;

    bool needsToFetchResources_ = false;
    std::optional<CorvaleAlert> alert_;
    bool presentAlert_ = false;
    DocumentRegistry registry_;
    DocumentPointer lastAddedDocument_;
    LoadingAction pendingEmptyDocumentLoading_;
    NewDocumentHandler newDocumentHandler_;
    std::function<void(std::optional<Support::UUID>)> pendingWait_;
    // Documents made by createDocument() not yet registered, by document id.
    std::vector<Support::UUID> pendingCreations_;
    std::shared_ptr<Relay> relay_;
    std::vector<Support::NotificationCenter::Token> observers_;
};

} // namespace Corvale
