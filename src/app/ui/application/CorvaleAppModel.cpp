/*
 * Holds the state the windows share (documents, alert, progress of an empty document) and signals
 * its changes. Documents enter through addDocument() or registerNewDocument(), and both end in
 * documentRegistered(), which announces those that createDocument() filled earlier.
 * openEmptyDocument() leaves a callback that setPendingEmptyDocumentLoading() answers once the
 * loading has appeared or failed. Spectrometer notifications go from an observer through the Relay
 * to a queued referenceStatusChanged(), which turns them into alerts; only the Relay has a lock.
 */
#include "app/ui/application/CorvaleAppModel.hpp"

#include <QMetaObject>

#include <mutex>

#include "Instruments/spectrometer/Spectrometer+Notifications.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"CorvaleAppModel">;

std::string nameOf(const CorvaleDocument& document) { return document.project()->projectName.read(); }

} // namespace

// Carries notifications from the posting thread to the model; the model
// detaches it before it goes, so that a late post queues nothing.
struct CorvaleAppModel::Relay {
    std::mutex mutex;
    CorvaleAppModel* model = nullptr;

    void post(const ReferenceStatus& status) {
        // Held until the call is queued, so the model cannot be detached between the null test and
        // its use. The status is copied into the call, since the reference may be gone when it
        // runs.
        std::scoped_lock lock(mutex);
        if (!model) return;
        QMetaObject::invokeMethod(
            model, [model = model, status] { model->referenceStatusChanged(status); }, Qt::QueuedConnection);
    }
};

CorvaleAppModel& CorvaleAppModel::shared() {
    // Made on first use and deleted nowhere here, so its destructor does not run among those of
    // the statics at exit.
    static CorvaleAppModel* model = new CorvaleAppModel();
    return *model;
}

CorvaleAppModel::CorvaleAppModel(Support::NotificationCenter& center, QObject* parent)
    : QObject(parent), relay_(std::make_shared<Relay>()) {
    relay_->model = this;
    namespace N = Instruments::SpectrometerNotification;
    for (const auto name :
         {N::willChange, N::didChange, N::labDefinitionsWillChange, N::labDefinitionsDidChange,
          N::auxDefinitionsWillChange, N::auxDefinitionsDidChange, N::sensorDefinitionsWillChange,
          N::sensorDefinitionsDidChange, N::spiceDefinitionsWillChange, N::spiceDefinitionsDidChange}) {
        // The callback holds the relay and not the model, so one that runs while the model goes
        // still has a valid object to lock.
        observers_.push_back(
            center.addObserver(std::string(name), nullptr, [relay = relay_](const Support::Notification& notification) {
                const auto status =
                    ReferenceStatus::fromNotification(notification.name, N::notificationUUID(notification));
                if (status) relay->post(*status);
            }));
    }
}

// A post already under way either queues its call before the lock is taken here, and Qt drops that
// call with the model, or finds a null model afterwards. The lock ends with this body, before
// relay_ is released.
CorvaleAppModel::~CorvaleAppModel() {
    observers_.clear();
    std::scoped_lock lock(relay_->mutex);
    relay_->model = nullptr;
}

void CorvaleAppModel::setNeedsToFetchResources(bool needs) {
    if (needs == needsToFetchResources_) return;
    needsToFetchResources_ = needs;
    emit needsToFetchResourcesChanged(needs);
}

// A second alert while one is presented emits alertChanged alone, because setPresentAlert()
// ignores an equal value. Clearing the alert leaves presentAlert_ as it was.
void CorvaleAppModel::setAlert(std::optional<CorvaleAlert> alert) {
    const bool present = alert.has_value();
    alert_ = std::move(alert);
    emit alertChanged();
    // Every new alert is to be shown.
    if (present) setPresentAlert(true);
}

void CorvaleAppModel::setPresentAlert(bool present) {
    if (present == presentAlert_) return;
    presentAlert_ = present;
    emit presentAlertChanged(present);
}

QString CorvaleAppModel::currentDocumentID() const {
    const auto& current = registry_.current();
    return current ? QString::fromStdString(current->id().uuidString()) : QString();
}

void CorvaleAppModel::setCurrentDocument(DocumentPointer document) {
    if (document) log()->debug("set current document {} {}", document->id().uuidString(), nameOf(*document));
    registry_.setCurrent(std::move(document));
    emit currentDocumentChanged();
}

// A null document or a known id changes nothing and emits nothing. The document is registered
// before the first signal, so listeners find it in the registry.
void CorvaleAppModel::addDocument(const DocumentPointer& document) {
    if (!document || registry_.contains(document->id())) return;
    registry_.add(document);
    lastAddedDocument_ = document;
    emit documentsChanged();
    emit lastAddedDocumentChanged();
    log()->info("added document {} {}", document->id().uuidString(), nameOf(*document));
    setCurrentDocument(document);
    documentRegistered(document);
}

void CorvaleAppModel::removeDocument(const CorvaleDocument& document) {
    if (registry_.remove(document)) emit documentsChanged();
    log()->info("removed document {} {}", document.id().uuidString(), nameOf(document));
}

// Unlike addDocument(), this takes only a document that is still new, leaves lastAddedDocument_
// alone and does not itself make the document current.
void CorvaleAppModel::registerNewDocument(const DocumentPointer& document) {
    if (!document || !document->isNew() || registry_.contains(document->id())) return;
    registry_.add(document);
    emit documentsChanged();
    emit currentDocumentChanged();
    documentRegistered(document);
}

// The receiver is called once before this returns, even if no document was added yet, and then
// after each change until the context is destroyed.
QMetaObject::Connection
CorvaleAppModel::subscribeLastAddedDocument(QObject* context, std::function<void(const DocumentPointer&)> receive) {
    receive(lastAddedDocument_);
    return connect(this, &CorvaleAppModel::lastAddedDocumentChanged, context,
                   [this, receive = std::move(receive)] { receive(lastAddedDocument_); });
}

// Each report is stored and signalled, but goes further only while a caller waits. An ordinary run
// is created, loaded(id), appeared(id), and the last hands the id to the caller; none hands over
// nullopt. The states loaded and appeared must carry a project id, as it is dereferenced here.
void CorvaleAppModel::setPendingEmptyDocumentLoading(LoadingAction action) {
    pendingEmptyDocumentLoading_ = std::move(action);
    emit pendingEmptyDocumentLoadingChanged();
    if (!pendingWait_) return;
    const auto& state = pendingEmptyDocumentLoading_;
    switch (state.action) {
    case LoadingAction::Case::loaded:
        log()->debug("Empty document new project {} has been created and is in the process of appearing.",
                     state.projectID->uuidString());
        break;
    case LoadingAction::Case::appeared:
        log()->debug("Empty document for new project {} has appeared.", state.projectID->uuidString());
        finishPendingWait(state.projectID);
        break;
    case LoadingAction::Case::none:
        log()->debug("No empty document has been created or some other error occurred.");
        finishPendingWait(std::nullopt);
        break;
    case LoadingAction::Case::created:
        log()->debug("Creation of empty document has started.");
        break;
    }
}

// The callback is taken out before it is called, so it may start a new wait through
// openEmptyDocument() without that being cleared afterwards. The result is passed by value, so a
// change of the loading state inside the callback does not alter it.
void CorvaleAppModel::finishPendingWait(std::optional<Support::UUID> result) {
    auto wait = std::move(pendingWait_);
    pendingWait_ = nullptr;
    if (wait) wait(result);
}

void CorvaleAppModel::openEmptyDocument(std::function<void(std::optional<Support::UUID>)> completion) {
    if (const auto& current = currentDocument(); current && !current->isNew() && current->project()->isEmpty()) {
        const auto id = current->project()->id.read();
        log()->debug("The current document containing project {} is empty, so we can reuse it.", id.uuidString());
        completion(id);
        return;
    }
    // There is room for one wait only, so an earlier caller is answered with nullopt. The new
    // callback is stored before the document is made, because the handler may report its progress
    // during that call.
    finishPendingWait(std::nullopt);
    pendingWait_ = std::move(completion);
    if (!createNewDocument()) setPendingEmptyDocumentLoading(LoadingAction::none());
}

CorvaleAppModel::DocumentPointer CorvaleAppModel::createNewDocument() {
    log()->info("create new document");
    // Set before the window is made: its loading may report `loaded` at once.
    setPendingEmptyDocumentLoading(LoadingAction::created());
    return newDocumentHandler_ ? newDocumentHandler_() : nullptr;
}

// Only the project whose loading was reported last counts; another id, an appearance before loaded
// or a repeated one is ignored.
void CorvaleAppModel::documentDidAppear(const Support::UUID& projectID) {
    if (pendingEmptyDocumentLoading_ == LoadingAction::loaded(projectID))
        setPendingEmptyDocumentLoading(LoadingAction::appeared(projectID));
}

void CorvaleAppModel::createDocument(const std::shared_ptr<Project>& project) {
    if (!newDocumentHandler_ || !project) return;
    // The document made for this very request is filled, never one that was
    // registered before.
    const auto document = newDocumentHandler_();
    if (!document) return;
    // The content goes in before any signal, so listeners to newDocument find the document filled.
    // If the handler has registered it already the signal goes out now; otherwise its id waits in
    // pendingCreations_ for documentRegistered().
    document->project()->update(*project, false);
    log()->info("created document ({}) for project ({})", document->id().uuidString(), project->id.read().uuidString());
    if (registry_.contains(document->id()))
        emit newDocument(QString::fromStdString(document->id().uuidString()));
    else
        pendingCreations_.push_back(document->id());
}

void CorvaleAppModel::documentRegistered(const DocumentPointer& document) {
    // Erasing the id makes the announcement happen once; a document that createDocument() did not
    // make passes silently.
    if (std::erase(pendingCreations_, document->id()) > 0)
        emit newDocument(QString::fromStdString(document->id().uuidString()));
}

// One status can yield several alerts. Each replaces the one before, so the last remains in
// alert_, though alertChanged is emitted for every one.
void CorvaleAppModel::referenceStatusChanged(const ReferenceStatus& status) {
    for (auto& alert : DocumentRegistry::forward(status, registry_.projects()))
        setAlert(std::move(alert));
}

} // namespace Corvale
