/*
 * Checks the requested names and the document, starts corvale-app as a separate process and waits
 * until it is known whether the request was taken. addOpenCommand binds the command line to the
 * options, and runOpen turns them into the child's argument list. The answer comes back as text on
 * a pipe that the child holds as descriptor 3 or, without that text, as the child's exit status.
 * Failures are printed to standard error and give exit code 1.
 */
#include "cli/OpenCommand.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/document/CorvaleDocument.hpp"
#include "app/intents/DataViewer.hpp"
#include "app/intents/DialogType.hpp"
#include "app/intents/WindowType.hpp"

extern char** environ;

namespace Cli {

namespace {

// An option that was not given passes, so the caller can check all three names without asking
// which one is set.
template <typename E> bool known(const std::optional<std::string>& name, const char* kind) {
    if (!name || Corvale::IntentEnumeration::fromRaw<E>(*name)) return true;
    std::cerr << "corvale open: unknown " << kind << " \"" << *name
              << "\"; valid names: " << Corvale::IntentEnumeration::rawValues<E>() << "\n";
    return false;
}

std::filesystem::path applicationBeside() {
    std::error_code error;
    // The kernel's link to the running executable gives the folder whatever the working directory
    // or the name the command was called by.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path() : self.parent_path()) / "corvale-app";
}

} // namespace

CLI::App* addOpenCommand(CLI::App& app, OpenOptions& options) {
    auto* open = app.add_subcommand("open", "Open a document, viewer, dialog or window in corvale-app");
    open->add_option("document", options.document, "Project document to open or raise");
    auto* viewer = open->add_option("--viewer", options.viewer,
                                    "Viewer window of the document: " +
                                        Corvale::IntentEnumeration::rawValues<Corvale::DataViewer>());
    auto* dialog =
        open->add_option("--dialog", options.dialog,
                         "Dialog of the document: " + Corvale::IntentEnumeration::rawValues<Corvale::DialogType>());
    auto* window =
        open->add_option("--window", options.window,
                         "Window of the application: " + Corvale::IntentEnumeration::rawValues<Corvale::WindowType>());
    // CLI11 records an exclusion on both options, so these three pairs rule out every combination
    // of two.
    viewer->excludes(dialog)->excludes(window);
    dialog->excludes(window);
    return open;
}

int runOpen(const OpenOptions& options) {
    if (!known<Corvale::DataViewer>(options.viewer, "viewer") ||
        !known<Corvale::DialogType>(options.dialog, "dialog") || !known<Corvale::WindowType>(options.window, "window"))
        return 1;
    std::string document;
    if (options.document) {
        // The path is made absolute because a corvale-app that is already running may have another
        // working directory.
        document = std::filesystem::absolute(*options.document).string();
        try {
            // Opened only to learn whether it throws; the result is dropped and the child gets the
            // path.
            Corvale::CorvaleDocument::open(document);
        } catch (const std::exception& error) {
            std::cerr << "corvale open: cannot read " << *options.document << ": " << error.what() << "\n";
            return 1;
        }
    }
    const auto application = applicationBeside();
    if (access(application.c_str(), X_OK) != 0) {
        std::cerr << "corvale open: no corvale-app beside corvale (" << application.string() << ")\n";
        return 1;
    }

    std::vector<std::string> arguments{application.string()};
    if (options.viewer) arguments.insert(arguments.end(), {"--viewer", *options.viewer});
    if (options.dialog) arguments.insert(arguments.end(), {"--dialog", *options.dialog});
    if (options.window) arguments.insert(arguments.end(), {"--window", *options.window});
    if (!document.empty()) arguments.push_back(document);

    // corvale-app says "ok" on this pipe once it holds the request; a
    // running instance's taking it over shows as a start that ends with 0.
    int ready[2];
    // Both ends close on exec, so the child keeps only the duplicate made as descriptor 3, which
    // does not inherit that flag.
    if (pipe2(ready, O_CLOEXEC) != 0) {
        std::cerr << "corvale open: " << std::strerror(errno) << "\n";
        return 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own detaches the child from this terminal, whose Ctrl-C would otherwise
    // reach it too.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<std::string> environment{"CORVALE_READY_FD=3"};
    // An inherited entry (17 characters up to and including the equals sign) is left out, so the
    // child sees only the value set above.
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "CORVALE_READY_FD=", 17) != 0) environment.emplace_back(*entry);
    // These arrays point into the strings above, so both string vectors must be complete before
    // this and stay unchanged until the spawn.
    std::vector<char*> argv, envp;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, application.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While the parent held this end open, the read loop below would never see end of file.
    close(ready[1]);
    if (spawned != 0) {
        close(ready[0]);
        std::cerr << "corvale open: cannot start " << application.string() << ": " << std::strerror(spawned) << "\n";
        return 1;
    }
    std::string answer;
    char buffer[16];
    for (ssize_t n; (n = read(ready[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        answer.append(buffer, size_t(n));
    }
    close(ready[0]);
    if (answer.starts_with("ok")) return 0; // the new instance holds the request and goes on
    int status = 0;
    // Reached when the pipe closed without "ok"; the wait is repeated when a signal interrupts it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
    std::cerr << "corvale open: corvale-app did not take the request\n";
    return 1;
}

} // namespace Cli
