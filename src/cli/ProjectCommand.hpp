#pragma once
// `corvale project …`: the document jobs the application offers as intents,
// without a window. `create FILE -o DOC` reads a telemetry file into a new
// project document as the import sheet does; `import DOC FILE` merges a
// file's project into a document (keeping its identifier), or with
// `--catalogs` only the file's catalogs; `export DOC` writes its packets and
// science events as JSON; `info DOC` summarises it. Every document is
// written whole or not at all: a failure leaves DOC as it was, says why and
// ends with exit code 1.

#include <memory>
#include <optional>
#include <string>

#include "cli/ImportCommand.hpp"

namespace CLI {
class App;
}
namespace Corvale {
class Project;
}

namespace Cli {

struct ProjectOptions {
    // create and import
    ImportOptions reading;
    std::string output;
    bool catalogsOnly = false;
    // import, export, info
    std::string document;
    std::optional<std::string> packetsJSON;
    std::optional<std::string> eventsJSON;
};

// The subcommands; the options live as long as the app.
struct ProjectCommands {
    CLI::App* create = nullptr;
    CLI::App* import = nullptr;
    CLI::App* exportJSON = nullptr;
    CLI::App* info = nullptr;
};
ProjectCommands addProjectCommands(CLI::App& app, ProjectOptions& options);

// Prints "corvale: WHY" to standard error; the exit code of a failure (1).
int failure(const std::string& why);
// The user's reference database as the application's start-up leaves it:
// installed from the shipped one when there is none, connected, migrated to
// the current schema, and lent to the instrument and chemistry records.
void prepareReferenceDatabase();
// The document, or none after saying why.
std::shared_ptr<Corvale::Project> readDocument(const std::string& document);
// Writes the whole document or nothing; false after saying why.
bool writeDocument(const Corvale::Project& project, const std::string& document);

// Each gives the process exit code.
int runProjectCreate(const ImportOptions& reading, const std::string& document);
int runProjectImport(const ProjectOptions& options);
int runProjectExport(const ProjectOptions& options);
int runProjectInfo(const ProjectOptions& options);

} // namespace Cli
