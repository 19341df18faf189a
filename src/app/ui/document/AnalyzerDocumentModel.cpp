/*
 * Carries a project from loading to viewing: loadView() settles which project the document holds,
 * runs the set-up on worker_ and queues finishLoading() back to this object's thread. The worker
 * has its own copies of the set-up, the project pointer and the meta-kernels, and uses this object
 * only to post that call. Joining in the destructor is what keeps the pointer valid until then.
 * The side-bar and title setters store a value and signal its change.
 */
#include "app/ui/document/AnalyzerDocumentModel.hpp"

#include <QMetaObject>

#include "Support/core/errors/Logging.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/settings/AnalyzerViewPreferences.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"AnalyzerDocumentModel">;

} // namespace

AnalyzerDocumentModel::SetUp AnalyzerDocumentModel::standardSetUp() {
    return [](const std::shared_ptr<Project>& project, const SpiceMetaKernels& metaKernels) {
        project->setUp(metaKernels);
    };
}

AnalyzerDocumentModel::AnalyzerDocumentModel(std::shared_ptr<CorvaleDocument> document,
                                             const AnalyzerViewPreferences& preferences, QObject* parent)
    : QObject(parent), document_(std::move(document)) {
    darkMode = preferences.projectPlotTheme() == DataPlot::PlotTheme::black;
}

AnalyzerDocumentModel::~AnalyzerDocumentModel() {
    // Its result is then a queued call, dropped with this model.
    if (worker_.joinable()) worker_.join();
}

void AnalyzerDocumentModel::setSideBarVisible(bool visible) {
    // An unchanged flag emits nothing. A changed one is stored before the signal, so a slot that
    // reads isSideBarVisible() already gets the new value.
    if (sideBarVisible_ == visible) return;
    sideBarVisible_ = visible;
    emit sideBarVisibleChanged(visible);
}

void AnalyzerDocumentModel::setWindowTitle(const QString& title) {
    if (windowTitle_ == title) return;
    windowTitle_ = title;
    emit windowTitleChanged(title);
}

void AnalyzerDocumentModel::loadView(std::shared_ptr<Project> project, SpiceMetaKernels metaKernels,
                                     std::function<void(std::exception_ptr)> done) {
    if (document_->data())
        document_->assignExtractedProject(project);
    else
        log()->debug("The project associated with document {} has already been extracted.",
                     document_->id().uuidString());
    // The join has to come first: assigning a new jthread would join the old one too, but only
    // after the new one had started, so two set-ups could overlap.
    if (worker_.joinable()) worker_.join();
    worker_ = std::jthread([this, project, setUp = setUp_, metaKernels = std::move(metaKernels),
                            done = std::move(done)] {
        std::exception_ptr error;
        // An exception that left the thread function would end the program, so a failure travels
        // as an exception_ptr. An empty set-up function is skipped and counts as success.
        try {
            if (setUp) setUp(project, metaKernels);
        } catch (...) {
            error = std::current_exception();
        }
        // The destructor joins this thread, so `this` is alive for the call;
        // the queued call itself is dropped when the model has gone.
        QMetaObject::invokeMethod(
            this, [this, project, error, done] { finishLoading(project, error, done); }, Qt::QueuedConnection);
    });
}

void AnalyzerDocumentModel::finishLoading(const std::shared_ptr<Project>& project, std::exception_ptr error,
                                          const std::function<void(std::exception_ptr)>& done) {
    // The window works with the two short date formats only.
    const auto format = project->projectDateFormat.read();
    // The format is read from the loaded project but written to the document's own, which may be a
    // different object. doyShort is kept and any other format becomes dayMonthShort, after a
    // failed set-up as well.
    if (const auto own = document_->project())
        own->projectDateFormat.write(format == DateFormat::doyShort ? DateFormat::doyShort : DateFormat::dayMonthShort);
    log()->debug("Loaded view for project {}", project->id.read().uuidString());
    if (done) done(error);
}

bool AnalyzerDocumentModel::isShowing(const std::optional<ProjectEntity>& entity) const {
    const auto project = document_->project();
    return project && designates(entity, project->id.read());
}

} // namespace Corvale
