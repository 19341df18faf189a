/*
 * Puts the test program behind a throwaway keyring and gives the tests control over it. A static
 * initializer replaces the process with the with-keyring script, which runs the same executable
 * again with the same arguments; an environment variable tells the second run that it is already
 * there. The lock and unlock calls work on the collection behind the "default" alias and turn GLib
 * errors into exceptions. A further run of the program, with one test and changed settings,
 * inherits this environment and so stays with the same keyring.
 */
#include "PrivateKeyring.hpp"

#include <libsecret/secret.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace HaldenUITests {

namespace {

// Before anything else, a program started without its private keyring starts
// again through with-keyring, so that no test ever reaches the user's own.
// Should that fail, the program goes on and every keychain test fails on
// privateKeyringHome().
[[maybe_unused]] const bool restartedWithKeyring = [] {
    // The variable ends the recursion: without this check the restarted program would restart
    // itself again without end.
    if (std::getenv("CORVALE_TEST_KEYRING_HOME"))
        return false;
    std::string cmdline;
    {
        // A static initializer gets no argv, so the arguments are read back from the kernel, as
        // one run of bytes with a NUL after each.
        FILE* file = std::fopen("/proc/self/cmdline", "rb");
        if (!file)
            return false;
        char buffer[4096];
        size_t length = 0;
        while ((length = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            cmdline.append(buffer, length);
        std::fclose(file);
    }
    std::vector<std::string> arguments;
    // "a\0\0b\0" gives "a", "" and "b": empty arguments survive, and the final NUL adds no extra
    // one. Without a final NUL, end is npos, substr takes the rest and the loop stops.
    for (size_t start = 0; start < cmdline.size();) {
        const size_t end = cmdline.find('\0', start);
        arguments.push_back(cmdline.substr(start, end - start));
        start = end == std::string::npos ? cmdline.size() : end + 1;
    }
    char self[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0 || arguments.empty())
        return false;
    self[length] = '\0';
    static std::string runner = std::string(CORVALE_SOURCE_DIR) + "/tests/remote-client/HaldenUI/with-keyring";
    // A start as "prog --gtest_filter=X" becomes runner, absolute program path,
    // "--gtest_filter=X". The original argument 0 is left out, since self takes its place.
    std::vector<char*> argv{runner.data(), self};
    for (size_t i = 1; i < arguments.size(); ++i)
        argv.push_back(arguments[i].data());
    argv.push_back(nullptr);
    execv(runner.c_str(), argv.data());
    return false; // not started: the guard below reports it
}();

} // namespace

std::string privateKeyringHome() {
    const char* home = std::getenv("CORVALE_TEST_KEYRING_HOME");
    return home ? home : "";
}

namespace {

// Returns a reference that the caller must release with g_object_unref, or throws; it never
// returns null.
SecretCollection* defaultCollection() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    SecretCollection* collection =
        service ? secret_collection_for_alias_sync(service, "default", SECRET_COLLECTION_NONE, nullptr, &error) : nullptr;
    if (service)
        g_object_unref(service);
    if (!collection) {
        // The lookup can find no collection without setting an error, hence the fallback text. The
        // message is copied before the error that owns it is freed.
        const std::string message = error ? error->message : "no default collection";
        if (error)
            g_error_free(error);
        throw std::runtime_error(message);
    }
    return collection;
}

} // namespace

void lockKeyring() {
    SecretCollection* collection = defaultCollection();
    // The list borrows the collection, so the list and the reference are released separately.
    GList* objects = g_list_append(nullptr, collection);
    GError* error = nullptr;
    secret_service_lock_sync(nullptr, objects, nullptr, nullptr, &error);
    g_list_free(objects);
    g_object_unref(collection);
    if (error) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
}

void unlockKeyring() {
    // With the throwaway password through the daemon's own interface for
    // this: a Secret Service unlock would ask a prompter, and a test has none.
    SecretCollection* collection = defaultCollection();
    // The path belongs to the proxy and is copied before the proxy goes.
    const std::string path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection));
    g_object_unref(collection);
    const char* password = std::getenv("CORVALE_TEST_KEYRING_PASSWORD");
    if (!password)
        throw std::runtime_error("no keyring password");
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // A "plain" session carries the secret unencrypted over the session bus. The reply holds the
    // algorithm's output and the session's object path.
    GVariant* opened = bus ? g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                         "org.freedesktop.Secret.Service", "OpenSession",
                                                         g_variant_new("(sv)", "plain", g_variant_new_string("")),
                                                         G_VARIANT_TYPE("(vo)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error)
                           : nullptr;
    if (opened) {
        GVariant* output = nullptr;
        const char* session = nullptr;
        // "&o" lends a pointer into opened, which must therefore outlive the use of session, while
        // "v" hands out a reference to release.
        g_variant_get(opened, "(v&o)", &output, &session);
        auto bytes = [](const void* data, gsize size) {
            return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data, size, 1);
        };
        // The fields of a Secret Service secret in order: session, parameters, value, content
        // type. The value is sent without its terminating NUL.
        GVariant* secret = g_variant_new("(o@ay@ays)", session, bytes("", 0), bytes(password, strlen(password)), "text/plain");
        GVariant* unlocked = g_dbus_connection_call_sync(
            bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
            "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
            g_variant_new("(o@(oayays))", path.c_str(), secret), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (unlocked)
            g_variant_unref(unlocked);
        g_variant_unref(output);
        g_variant_unref(opened);
    }
    if (bus)
        g_object_unref(bus);
    // Each call runs only when the one before it succeeded, so error is set at most once. It is
    // checked last so that everything is released before the throw.
    if (error) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
}

int runSelf(const std::string& testFilter, const std::vector<std::string>& environment) {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        throw std::runtime_error("cannot find the test program");
    self[length] = '\0';
    std::vector<std::string> variables(environment);
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The name keeps its "=", so that a given "HOMEPAGE=1" does not replace "HOME=/x".
        const auto name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const auto& given : environment)
            replaced = replaced || given.starts_with(name);
        if (!replaced)
            variables.push_back(text);
    }
    // The pointers are taken once variables is complete, because growing the vector would move the
    // strings under them.
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + testFilter;
    char* argv[] = {self, filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) != 0)
        throw std::runtime_error("cannot start the test program");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        throw std::runtime_error("lost the test program");
    // A child ended by a signal reports as in a shell: an abort, signal 6, gives 134.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace HaldenUITests
