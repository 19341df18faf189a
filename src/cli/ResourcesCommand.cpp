/*
 * Fetches the application resources by running the fetch window's view model to its end without a
 * window. The command's options fill an AppResources, the user's database is connected if there is
 * one, and the model then does the fetching. The outcome is read from the model's final state and
 * becomes a line of output and the exit code.
 */
#include "cli/ResourcesCommand.hpp"

#include <iostream>

#include <CLI/CLI.hpp>

#include "app/database/AppDatabase.hpp"
#include "app/database/AppInfo.hpp"
#include "app/resources/FetchResourcesViewModel.hpp"

namespace Cli {

CLI::App* addResourcesCommand(CLI::App& app, ResourcesOptions& options) {
    auto* resources = app.add_subcommand("resources", "The application resources");
    resources->require_subcommand(1);
    auto* fetch = resources->add_subcommand(
        "fetch", "Fetch the application resources from the resources host, check their digests and install the "
                 "reference database (as the user's, or merged into it)");
    fetch->add_option("--host", options.host,
                      "The resources host: an https URL ending in /SpectrumResources (a setting of the "
                      "deployment: none is built in)");
    fetch->add_option("--ca-file", options.caFile,
                      "Certificate authorities to trust instead of the system's (PEM file)");
    return fetch;
}

int runResourcesFetch(const ResourcesOptions& options) {
    Corvale::AppResources resources;
    resources.resourcesHost = options.host;
    // No host is built in, so the command stops here before touching the database.
    if (!resources.resourcesHost) {
        std::cerr << "corvale: no resources host: give --host https://…/SpectrumResources\n";
        return 1;
    }
    if (options.caFile) resources.resourcesCAFile = std::filesystem::path(*options.caFile);
    try {
        Corvale::AppInfo::setUp();
        // A missing database is no error: connecting is skipped and the fetch goes ahead.
        if (Corvale::AppDatabase::exists()) Corvale::AppDatabase::shared()->connect();
    } catch (const std::exception& error) {
        std::cerr << "corvale: " << error.what() << "\n";
        return 1;
    }
    Corvale::FetchResourcesViewModel model(resources);
    // An empty handler keeps the process running, so the result below can still be printed.
    model.setRestartHandler([] {});
    model.fetch();
    const auto state = model.state();
    // The flag decides success; the state's action text serves as the reason, with a general
    // message when it is empty.
    if (!state.fetchedRessources) {
        std::cerr << "corvale: " << (state.action.empty() ? std::string("Failed to fetch resources") : state.action)
                  << "\n";
        return 1;
    }
    std::cout << "Resources installed: " << Corvale::AppInfo::databaseURL().value_or("").string() << "\n";
    return 0;
}

} // namespace Cli
