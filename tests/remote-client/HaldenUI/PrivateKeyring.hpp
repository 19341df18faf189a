#pragma once
// The private keyring that with-keyring starts for these tests: the test
// program restarts itself through it. Every test that touches the Secret
// Service first checks that it runs there, so that the tests never write into
// the user's own keyring.

#include <string>
#include <vector>

namespace HaldenUITests {

// The temporary folder of the private keyring, or empty when the program was
// not started through with-keyring.
std::string privateKeyringHome();
// The message of a test that finds no private keyring.
inline constexpr const char* noPrivateKeyring =
    "no private keyring: tests/remote-client/HaldenUI/with-keyring could not start one (needs dbus-run-session and gnome-keyring-daemon)";

// Locks and unlocks the default collection of the private keyring.
void lockKeyring();
void unlockKeyring();

// Runs this test program again with one test selected and extra environment
// settings; returns its exit status.
int runSelf(const std::string& testFilter, const std::vector<std::string>& environment);

} // namespace HaldenUITests
