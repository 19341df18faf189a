// corvale: the command line of Corvale.

#include <iostream>

#include <CLI/CLI.hpp>

#include "Support/Paths.hpp"
#include "Support/Version.hpp"

int main(int argc, char** argv) {
    CLI::App app{"Corvale: telemetry of cosmic-dust analysers", "corvale"};
    app.set_version_flag("--version", std::string(Support::applicationVersion));

    auto* about = app.add_subcommand("about", "Show the version, the modules built and where resources are found");
    app.require_subcommand(0, 1);
    CLI11_PARSE(app, argc, argv);

    if (about->parsed() || app.get_subcommands().empty()) {
        std::cout << Support::applicationName << " " << Support::applicationVersion << " (build "
                  << Support::applicationBuildNumber << ")\n"
                  << "Modules: " << CORVALE_MODULES_BUILT << "\n"
                  << "Resources: " << Support::Paths::resourcesDirectory().string() << "\n"
                  << "Application Support: " << Support::Paths::applicationSupportDirectory().string() << "\n";
    }
    return 0;
}
