#pragma once
// The HTTPS requests of the resource fetch, over libcurl: https only (also
// after a redirect), the peer's certificate and host name verified against the
// system's certificate authorities or the given file, bodies of downloads
// streamed to disk and hashed (SHA-256) as they arrive. A transfer stops when
// the cancellation flag is raised. Transport failures are thrown as
// HaldenQuery::URLError with the URL-loading code of the failure.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Corvale {

class ResourceTransport {
  public:
    ResourceTransport(std::optional<std::filesystem::path> caFile, const std::atomic<bool>& cancelled);

    struct DataAnswer {
        long status = 0;
        std::vector<uint8_t> body;
    };
    // The body in memory; answers larger than `maximumSize` fail.
    DataAnswer getData(const std::string& url, size_t maximumSize = size_t(64) << 20) const;

    struct FileAnswer {
        long status = 0;
        std::string sha256; // lower-case hexadecimal
    };
    // The body written to `file` (created or truncated). A failed write throws
    // std::filesystem::filesystem_error.
    FileAnswer download(const std::string& url, const std::filesystem::path& file) const;

    // The code of a cancelled transfer.
    static int cancelledCode();

  private:
    std::optional<std::filesystem::path> caFile_;
    const std::atomic<bool>& cancelled_;
};

} // namespace Corvale
