#pragma once
// corvale-app's options that perform an intent on start, as `corvale open`
// passes them: `--viewer NAME`, `--dialog NAME` or `--window NAME`, NAME
// being a raw value ("waveforms", "project", "settings"), with or without a
// document. They travel with the document files to the running instance:
// the request leads the forwarded arguments as "--viewer" "waveforms".
//
// The document named (opened, or raised when it is open) or else the
// current document's window receives the intent once its project has
// loaded; a named document that cannot be opened receives nothing, and
// neither does any other. When CORVALE_READY_FD names a descriptor, "ok" is written to it
// and it is closed once the request is taken.

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

namespace Corvale {

class AppIntentService;
class CorvaleAppModel;
class DocumentController;

namespace IntentCommandLine {

void addOptions(QCommandLineParser& parser);
// Why the options cannot be taken ("Unknown viewer “Waveforms”; valid:
// packetsList, …"); none when they can.
std::optional<QString> check(const QCommandLineParser& parser);
// The request as leading arguments; empty without one.
QStringList requestArguments(const QCommandLineParser& parser);

// Opens the documents among the arguments and performs the request they
// lead with, if any.
void handle(const QStringList& arguments, DocumentController& documents, CorvaleAppModel& appModel,
            AppIntentService& service);

} // namespace IntentCommandLine

} // namespace Corvale
