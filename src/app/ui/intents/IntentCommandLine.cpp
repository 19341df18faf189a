/*
 * Turns a request to show a viewer, dialog or window into an intent posted to the intent service.
 * On the sending side, check validates the options and requestArguments puts the chosen one ahead
 * of the document files. On the receiving side, handle splits that pair off, validates it again,
 * opens the files and picks a document window; a window request skips that choice and is posted at
 * once. Every path through handle ends in reportReady.
 */
#include "app/ui/intents/IntentCommandLine.hpp"

#include <QFileInfo>
#include <QPointer>

#include <unistd.h>

#include <cstdlib>

#include "Support/core/errors/Logging.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/intents/AppIntent.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentController.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/intents/AppIntentService.hpp"
#include "app/ui/loading/MainView.hpp"

namespace Corvale::IntentCommandLine {

namespace {

constexpr auto log = Support::namedLogger<"IntentCommandLine">;

// The order matters when several options are set: requestArguments takes the first one found here,
// so check has to refuse such a combination beforehand.
constexpr const char* kinds[] = {"viewer", "dialog", "window"};

template <typename E> std::optional<QString> unknown(const char* kind, const QString& name) {
    if (IntentEnumeration::fromRaw<E>(name.toStdString())) return std::nullopt;
    return QString("Unknown %1 “%2”; valid: %3")
        .arg(kind, name, QString::fromStdString(IntentEnumeration::rawValues<E>()));
}

// Any kind other than viewer or dialog is judged as a window name, so a caller holding an
// unchecked kind must test the kind itself too, as handle does.
std::optional<QString> unknownName(const QString& kind, const QString& name) {
    if (kind == "viewer") return unknown<DataViewer>("viewer", name);
    if (kind == "dialog") return unknown<DialogType>("dialog", name);
    return unknown<WindowType>("window", name);
}

void reportReady() {
    const char* fd = std::getenv("CORVALE_READY_FD");
    if (!fd) return;
    const int descriptor = std::atoi(fd);
    // Later calls, and child processes started from here, then find no descriptor to write to.
    unsetenv("CORVALE_READY_FD");
    // atoi gives 0 for text that is no number, so this test drops such values together with the
    // standard streams 0, 1 and 2.
    if (descriptor <= 2) return;
    [[maybe_unused]] const auto written = ::write(descriptor, "ok\n", 3);
    ::close(descriptor);
}

// The intent a viewer or dialog request makes for a project.
AppIntent intentFor(const QString& kind, const QString& name, const std::shared_ptr<Project>& project) {
    // Both branches dereference the lookup without a test, so the name must have passed
    // unknownName before.
    if (kind == "viewer")
        return OpenDataViewerIntent::make(*IntentEnumeration::fromRaw<DataViewer>(name.toStdString()), project);
    return OpenDialogIntent::make(*IntentEnumeration::fromRaw<DialogType>(name.toStdString()), project);
}

DocumentWindow* windowOf(DocumentController& documents, const std::shared_ptr<CorvaleDocument>& document) {
    for (auto* window : documents.windows())
        if (window->document() == document) return window;
    return nullptr;
}

} // namespace

void addOptions(QCommandLineParser& parser) {
    parser.addOption({"viewer", "Open the document's viewer window NAME.", "NAME"});
    parser.addOption({"dialog", "Present the document's dialog NAME.", "NAME"});
    parser.addOption({"window", "Open the application's window NAME.", "NAME"});
}

std::optional<QString> check(const QCommandLineParser& parser) {
    int given = 0;
    for (const auto* kind : kinds)
        if (parser.isSet(kind)) {
            ++given;
            if (auto error = unknownName(kind, parser.value(kind))) return error;
        }
    if (given > 1) return QString("Give only one of --viewer, --dialog and --window");
    return std::nullopt;
}

QStringList requestArguments(const QCommandLineParser& parser) {
    for (const auto* kind : kinds)
        if (parser.isSet(kind)) return {QString("--") + kind, parser.value(kind)};
    return {};
}

void handle(const QStringList& arguments, DocumentController& documents, CorvaleAppModel& appModel,
            AppIntentService& service) {
    QString kind, name;
    QStringList files = arguments;
    // For "--viewer" "waveforms" "/tmp/a", kind becomes "viewer", name "waveforms", and "/tmp/a"
    // stays in files.
    if (files.size() >= 2 && files[0].startsWith("--")) {
        kind = files[0].mid(2);
        name = files[1];
        files.remove(0, 2);
        if (unknownName(kind, name) || !std::count(std::begin(kinds), std::end(kinds), kind)) {
            log()->error("Ignored the request {} {}", kind.toStdString(), name.toStdString());
            // A refused request is dropped alone: its files are still opened below.
            kind.clear();
        }
    }
    // Has to come before the window lookup, which relies on the named document having its window
    // by then.
    documents.handleArguments(files);
    if (kind.isEmpty()) {
        reportReady();
        return;
    }
    if (kind == "window") {
        service.post(OpenWindowIntent::make(*IntentEnumeration::fromRaw<WindowType>(name.toStdString())));
        reportReady();
        return;
    }
    // The named document's window (opened or raised above), else the current
    // document's. A named document that could not be opened (its error is
    // shown) takes the request with it: no other document's window has it.
    DocumentWindow* window = nullptr;
    const bool named = !files.isEmpty() && !files.last().contains("://");
    if (named) {
        window = documents.windowOfFile(files.last());
    } else {
        window = windowOf(documents, appModel.currentDocument());
        // The current document may have no window; the last window listed then takes the request.
        if (!window && !documents.windows().isEmpty()) window = documents.windows().last();
    }
    if (!window) {
        log()->error("No document window takes the request {} {}", kind.toStdString(), name.toStdString());
        reportReady();
        return;
    }
    const QPointer<DocumentWindow> target(window);
    // The project is looked up when this runs, not when it is created, because loading can replace
    // it. The service is held by reference and must outlive a waiting request.
    const auto post = [target, kind, name, &service] {
        if (!target) return;
        log()->info("requesting {} {} for project {}", kind.toStdString(), name.toStdString(),
                    target->document()->project()->id.read().uuidString());
        service.post(intentFor(kind, name, target->document()->project()));
    };
    auto* view = window->mainView();
    if (view && !view->isLoaded()) {
        // Posted once the project is the one the file holds.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(view, &MainView::loadingStateChanged, window, [view, post, connection] {
            if (!view->isLoaded()) return;
            QObject::disconnect(*connection);
            post();
        });
    } else {
        post();
    }
    // Also reached while the intent still waits for loading: "ok" means accepted, not performed.
    reportReady();
}

} // namespace Corvale::IntentCommandLine
