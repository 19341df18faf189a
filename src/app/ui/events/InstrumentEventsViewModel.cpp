/*
 * Extracts the event rows on a pool thread and hands them back to the GUI thread through a queued
 * call. The generation counter lets only the newest load publish rows or raise an alert, and the
 * stop source tells running extractions to end when the model goes. New rows and a new sort order
 * both end in refilter, which works out the visible positions again.
 */
#include "app/ui/events/InstrumentEventsViewModel.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrent>

#include "Support/core/concurrency/CancellationError.hpp"
#include "app/events/InstrumentEventsExtraction.hpp"
#include "app/project/Project.hpp"
#include "app/project/Resources.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"

namespace Corvale {

InstrumentEventsViewModel::InstrumentEventsViewModel(std::shared_ptr<Project> project, PreferenceManager* preferences,
                                                     QObject* parent)
    : ViewerModel(preferences, parent), project_(std::move(project)) {}

// Workers hold a copy of the stop token, so the request still reaches them after stop_ itself is
// gone.
InstrumentEventsViewModel::~InstrumentEventsViewModel() { stop_.request_stop(); }

std::string InstrumentEventsViewModel::title() const { return project_->projectName.read() + ": Instrument Events"; }

void InstrumentEventsViewModel::setSortOrder(std::vector<SortComparator> order) {
    sortOrder_ = std::move(order);
    InstrumentEventsTable::sort(rows_, sortOrder_);
    emit rowsChanged();
    refilter();
}

void InstrumentEventsViewModel::refilter() {
    filteredRows_ = InstrumentEventsTable::filteredRows(rows_, search(), isFiltering());
    emit filteredRowsChanged();
}

void InstrumentEventsViewModel::load(CorvaleAppModel& appModel) {
    const auto found = appModel.resources.find(project_->id.read());
    if (found == appModel.resources.end() || !found->second) {
        // This way out starts no load: the counters stay as they are and loadFinished is not
        // emitted.
        setNoResourcesAlert();
        return;
    }
    auto definitions = std::make_shared<InstrumentEventsExtraction::Definitions>(
        InstrumentEventsExtraction::definitions(*project_, *found->second));
    // With loads 1 and 2 running, latestLoad_ is 2, so the result of 1 is dropped whether it comes
    // first or last.
    const uint64_t generation = ++latestLoad_;
    ++runningLoads_;
    QPointer<InstrumentEventsViewModel> guard(this);
    (void)QtConcurrent::run([guard, definitions, generation, stop = stop_.get_token()] {
        std::optional<InstrumentEventsExtraction::Result> result;
        std::exception_ptr error;
        try {
            result = InstrumentEventsExtraction::extractRows(*definitions, stop);
        } catch (...) {
            error = std::current_exception();
        }
        // The application object is the target because the model may be destroyed while the worker
        // runs; guard is looked at only on the GUI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, generation, result = std::move(result), error]() mutable {
                if (!guard) return;
                auto& model = *guard;
                --model.runningLoads_;
                if (generation == model.latestLoad_) {
                    if (result) {
                        model.rows_ = std::move(result->rows);
                        emit model.rowsChanged();
                        model.refilter();
                    } else {
                        try {
                            // Without a result the catch in the worker has filled error, so there
                            // is an exception to rethrow.
                            std::rethrow_exception(error);
                        } catch (const Support::CancellationError&) {
                        } catch (...) {
                            model.setAlert(CorvaleAlert::make("Failed to extract instrument events from log packets!",
                                                              std::current_exception()));
                        }
                    }
                }
                emit model.loadFinished();
            },
            Qt::QueuedConnection);
    });
}

} // namespace Corvale
