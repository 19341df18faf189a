#pragma once
// Switches the process's C locale to one that writes numbers with a decimal
// comma, as the Qt application does for a German user, and back when it goes
// out of scope. Uses de_DE.UTF-8 when it is installed; otherwise compiles a
// locale of its own (a decimal comma and nothing else) with localedef into a
// temporary folder named by LOCPATH.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace SpiceTestSupport {

class DecimalCommaLocale {
  public:
    DecimalCommaLocale() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        previous_ = current ? current : "C";
        if (const char* path = std::getenv("LOCPATH")) previousLocPath_ = path;
        if (switchTo("de_DE.UTF-8")) return;
        folder_ = std::filesystem::temp_directory_path() / ("corvale-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        const auto source = folder_ / "comma.src";
        std::ofstream(source) << "comment_char %\nescape_char /\nLC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
                                 "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\n"
                                 "END LC_NUMERIC\n";
        // -c: the other categories are left out on purpose.
        const std::string command = "localedef -c -i '" + source.string() + "' -f ANSI_X3.4-1968 '" +
                                    (folder_ / "comma").string() + "' >/dev/null 2>&1";
        (void)std::system(command.c_str());
        ::setenv("LOCPATH", folder_.c_str(), 1);
        if (switchTo("comma")) return;
        why_ = "no decimal-comma locale: de_DE.UTF-8 is not installed and localedef could not make one";
    }
    ~DecimalCommaLocale() {
        std::setlocale(LC_ALL, previous_.c_str());
        if (previousLocPath_)
            ::setenv("LOCPATH", previousLocPath_->c_str(), 1);
        else
            ::unsetenv("LOCPATH");
        if (!folder_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folder_, ec);
        }
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool active() const { return why_.empty(); }
    // Why no such locale could be set, when it could not.
    const std::string& why() const { return why_; }

  private:
    static bool switchTo(const char* name) {
        if (!std::setlocale(LC_ALL, name)) return false;
        if (std::string(std::localeconv()->decimal_point) == ",") return true;
        return false;
    }

    std::string previous_;
    std::optional<std::string> previousLocPath_;
    std::filesystem::path folder_;
    std::string why_;
};

} // namespace SpiceTestSupport
