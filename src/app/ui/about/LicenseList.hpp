#pragma once
// The outside components the application is built with, one row each, in
// the order the licence pane shows them (display names alphabetical, case
// ignored): the display name (also the base name of the licence text,
// "Licenses/<name>.txt"), the home page or repository, the licence's title,
// and the Debian package whose copyright file is that text. The build reads
// this table to copy the texts, so a row added here ships its text too.

#include <array>
#include <string_view>

namespace Corvale {

struct LicenseRow {
    std::string_view name;
    std::string_view url;
    std::string_view license;
    std::string_view package;
};

// clang-format off
inline constexpr std::array<LicenseRow, 21> licenseRows{{
    {"Boost", "https://www.boost.org", "Boost Software License", "libboost-dev"},
    {"curl", "https://github.com/curl/curl", "curl license", "libcurl4-openssl-dev"},
    {"Eigen", "https://gitlab.com/libeigen/eigen", "Mozilla Public License 2.0", "libeigen3-dev"},
    {"FFTW", "https://github.com/FFTW/fftw3", "GNU General Public License 2.0 or later", "libfftw3-dev"},
    {"fmt", "https://github.com/fmtlib/fmt", "MIT license", "libfmt-dev"},
    {"ICU", "https://github.com/unicode-org/icu", "Unicode license", "libicu-dev"},
    {"libcerf", "https://jugit.fz-juelich.de/mlz/libcerf", "MIT license", "libcerf-dev"},
    {"libplist", "https://github.com/libimobiledevice/libplist", "GNU Lesser General Public License 2.1", "libplist-dev"},
    {"libsecret", "https://gitlab.gnome.org/GNOME/libsecret", "GNU Lesser General Public License 2.1", "libsecret-1-dev"},
    {"LZ4", "https://github.com/lz4/lz4", "BSD 2-Clause license", "liblz4-dev"},
    {"nlohmann-json", "https://github.com/nlohmann/json", "MIT license", "nlohmann-json3-dev"},
    {"oneTBB", "https://github.com/oneapi-src/oneTBB", "Apache license", "libtbb-dev"},
    {"OpenSSL", "https://github.com/openssl/openssl", "Apache license", "libssl-dev"},
    {"pugixml", "https://github.com/zeux/pugixml", "MIT license", "libpugixml-dev"},
    {"QCustomPlot", "https://www.qcustomplot.com", "GNU General Public License 3.0", "libqcustomplot-dev"},
    {"Qt", "https://code.qt.io/cgit/qt/qtbase.git", "GNU Lesser General Public License 3.0", "qt6-base-dev"},
    {"spdlog", "https://github.com/gabime/spdlog", "MIT license", "libspdlog-dev"},
    {"SQLite", "https://sqlite.org", "Public domain", "libsqlite3-dev"},
    {"SQLiteCpp", "https://github.com/SRombauts/SQLiteCpp", "MIT license", "libsqlitecpp-dev"},
    {"XZ Utils", "https://github.com/tukaani-project/xz", "Public domain and 0BSD", "liblzma-dev"},
    {"zlib", "https://github.com/madler/zlib", "zlib license", "zlib1g-dev"},
}};
// clang-format on

} // namespace Corvale
