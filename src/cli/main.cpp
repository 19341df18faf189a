// corvale: the command line of Corvale.

#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>

#include "Support/core/streams/Paths.hpp"
#include "Support/core/values/Version.hpp"
#include "cli/ImportCommand.hpp"
#include "cli/OpenCommand.hpp"
#include "cli/ProjectCommand.hpp"
#include "cli/RemoteCommand.hpp"
#include "cli/ResourcesCommand.hpp"

// Declares every subcommand, parses the arguments once and hands over to the run function of the
// one that was given, whose result becomes the exit code. The options objects live in this scope
// because the parser writes into them by reference and the run functions read them afterwards.
int main(int argc, char** argv) {
    // The libraries' log lines stay quiet unless asked for: the command's own
    // summary lists every warning, issue and error of a read once.
    setenv("CORVALE_LOG_LEVEL", "off", 0);
    CLI::App app{"Corvale: telemetry of cosmic-dust analysers", "corvale"};
    app.set_version_flag("--version", std::string(Support::applicationVersion));

    auto* about = app.add_subcommand("about", "Show the version, the modules built and where resources are found");
    Cli::ImportOptions importOptions;
    auto* import = Cli::addImportCommand(app, importOptions);
    Cli::ProjectOptions projectOptions;
    const auto project = Cli::addProjectCommands(app, projectOptions);
    Cli::RemoteOptions remoteOptions;
    const auto remote = Cli::addRemoteCommands(app, remoteOptions);
    Cli::ResourcesOptions resourcesOptions;
    auto* fetch = Cli::addResourcesCommand(app, resourcesOptions);
    Cli::OpenOptions openOptions;
    auto* open = Cli::addOpenCommand(app, openOptions);
    // At most one top-level subcommand is accepted, so the order of the tests below does not
    // matter. None at all is allowed too and shows the same text as about.
    app.require_subcommand(0, 1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version end well; every usage error is a failure like any other.
        return app.exit(error) == 0 ? 0 : 1;
    }

    if (import->parsed()) return Cli::runImport(importOptions);
    // Create takes just the reading options and the output path; the other project commands pick
    // their fields from the whole structure.
    if (project.create->parsed()) return Cli::runProjectCreate(projectOptions.reading, projectOptions.output);
    if (project.import->parsed()) return Cli::runProjectImport(projectOptions);
    if (project.exportJSON->parsed()) return Cli::runProjectExport(projectOptions);
    if (project.info->parsed()) return Cli::runProjectInfo(projectOptions);
    if (remote.query->parsed()) return Cli::runRemoteQuery(remoteOptions);
    if (remote.upload->parsed()) return Cli::runRemoteUpload(remoteOptions);
    if (fetch->parsed()) return Cli::runResourcesFetch(resourcesOptions);
    if (open->parsed()) return Cli::runOpen(openOptions);
    // get_subcommands gives the subcommands that were parsed, not those declared, so it is empty
    // when corvale runs without one.
    if (about->parsed() || app.get_subcommands().empty()) {
        std::cout << Support::applicationName << " " << Support::applicationVersion << " (build "
                  << Support::applicationBuildNumber << ")\n"
                  << "Modules: " << CORVALE_MODULES_BUILT << "\n"
                  << "Resources: " << Support::Paths::resourcesDirectory().string() << "\n"
                  << "Application Support: " << Support::Paths::applicationSupportDirectory().string() << "\n";
    }
    return 0;
}
