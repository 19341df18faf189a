/*
 * Performs single blocking HTTPS requests, each on a curl handle of its own, and delivers the body
 * to memory or to a hashed file. Both request methods set up an Easy through configure(), add a
 * write callback with its sink, and let perform() run the transfer. A callback can only tell curl
 * to abort, so each sink records why, and the request method replaces curl's general error with
 * the specific one. The caller's cancellation flag is polled throughout the transfer and has to
 * outlive the transport.
 */
#include "app/resources/ResourceTransport.hpp"

#include <array>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>

#include <curl/curl.h>
#include <openssl/evp.h>

#include "remote-client/query/HaldenQueryError.hpp"

namespace Corvale {
namespace {

using HaldenQuery::URLError;

// The constructor calls this before any handle is created. Left to itself, curl would initialise
// on first use, which is not safe in every build when several threads get there together.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

URLError transportFailure(CURLcode code, const char* detail) {
    // The detail comes from curl's error buffer, which may be empty; the general text then stands
    // alone.
    const std::string text =
        std::string(curl_easy_strerror(code)) + (detail && *detail ? std::string(": ") + detail : "");
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return URLError(URLError::cannotConnectToHost, "Could not connect to the server: " + text);
    case CURLE_OPERATION_TIMEDOUT:
        return URLError(URLError::timedOut, "The request timed out: " + text);
    case CURLE_COULDNT_RESOLVE_HOST:
        return URLError(URLError::cannotFindHost, "A server with the specified hostname could not be found: " + text);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return URLError(URLError::serverCertificateUntrusted, "The certificate for this server is invalid: " + text);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
        return URLError(URLError::secureConnectionFailed, "A TLS error caused the secure connection to fail: " + text);
    case CURLE_UNSUPPORTED_PROTOCOL:
        return URLError(-1022, "The resource could not be loaded because it requires a secure connection: " + text);
    case CURLE_TOO_MANY_REDIRECTS:
        return URLError(-1007, "Too many HTTP redirects: " + text);
    case CURLE_URL_MALFORMAT:
        return URLError(-1000, "Bad URL: " + text);
    // Only the progress callback causes this, by way of the cancellation flag. The code must equal
    // cancelledCode(), by which callers tell a cancellation from a failure.
    case CURLE_ABORTED_BY_CALLBACK:
        return URLError(URLError::cancelled, "cancelled");
    // An abort by a write callback also lands here; getData() and download() then substitute the
    // cause their sink recorded.
    default:
        return URLError(URLError::unknown, text);
    }
}

struct Easy {
    CURL* handle;
    char error[CURL_ERROR_SIZE] = {};
    Easy() : handle(curl_easy_init()) {
        if (!handle) throw URLError(URLError::unknown, "The request could not be set up");
    }
    ~Easy() { curl_easy_cleanup(handle); }
    // curl_easy_setopt is variadic and the value reaches it with its type unchanged, so numeric
    // options must be passed as long: 1L, not 1.
    template <typename T> void set(CURLoption option, T value) {
        if (curl_easy_setopt(handle, option, value) != CURLE_OK)
            throw URLError(URLError::unknown, "The request could not be set up");
    }
};

// A non-zero result makes curl abort the transfer. curl also calls this while no data arrives, so
// a stalled transfer can be cancelled too.
int progress(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

void configure(Easy& easy, const std::string& url, const std::optional<std::filesystem::path>& caFile,
               const std::atomic<bool>& cancelled) {
    easy.set(CURLOPT_URL, url.c_str());
    easy.set(CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are followed, so the restriction must be repeated for them; otherwise a redirect
    // could lead to plain HTTP.
    easy.set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    easy.set(CURLOPT_FOLLOWLOCATION, 1L);
    easy.set(CURLOPT_MAXREDIRS, 10L);
    easy.set(CURLOPT_SSL_VERIFYPEER, 1L);
    easy.set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (caFile) easy.set(CURLOPT_CAINFO, caFile->c_str());
    // Keeps curl from using signals for its timeouts, as these are process-wide and unsuitable
    // when transfers run on worker threads.
    easy.set(CURLOPT_NOSIGNAL, 1L);
    // Limits only the connection phase, so a long download is not cut off by it.
    easy.set(CURLOPT_CONNECTTIMEOUT, 30L);
    // curl keeps this pointer instead of copying, so the Easy must stay in place for as long as
    // its handle is used.
    easy.set(CURLOPT_ERRORBUFFER, easy.error);
    // Progress reporting is off by default; without this line the callback, and with it
    // cancellation, would not work.
    easy.set(CURLOPT_NOPROGRESS, 0L);
    easy.set(CURLOPT_XFERINFOFUNCTION, &progress);
    easy.set(CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancelled));
}

// Throws only when the transfer itself fails. A 404 is a completed transfer and is returned as a
// status, with its body already in the sink.
long perform(Easy& easy) {
    const CURLcode code = curl_easy_perform(easy.handle);
    if (code != CURLE_OK) throw transportFailure(code, easy.error);
    long status = 0;
    curl_easy_getinfo(easy.handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

struct MemorySink {
    std::vector<uint8_t>* body;
    size_t maximum;
    bool tooLarge = false;
};

// Called for each piece received. The limit is tested before the piece is added, so the body never
// exceeds the maximum; one of exactly that size is accepted.
size_t writeMemory(char* data, size_t, size_t size, void* user) {
    auto* sink = static_cast<MemorySink*>(user);
    if (sink->body->size() + size > sink->maximum) {
        sink->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    sink->body->insert(sink->body->end(), data, data + size);
    return size;
}

// Writes and hashes the body in blocks on a helper thread while the transfer
// fills the next block, so the digest costs the transfer no time.
class FileSink {
  public:
    FileSink(std::FILE* file, EVP_MD_CTX* digest) : file_(file), digest_(digest) {
        for (auto& block : blocks_)
            block.reserve(blockSize);
    }
    ~FileSink() { (void)finish(); }

    // Fills the current block and hands it over once full. With blocks of 4 MiB, a 10 MiB body is
    // handed over twice here, and the remaining 2 MiB wait for finish().
    bool append(const char* data, size_t size) {
        while (size > 0) {
            auto& block = blocks_[current_];
            const size_t taken = std::min(size, blockSize - block.size());
            block.insert(block.end(), data, data + taken);
            data += taken;
            size -= taken;
            if (block.size() == blockSize && !hand()) return false;
        }
        return true;
    }
    // Writes and hashes what is left; false when any block failed.
    bool finish() {
        if (!blocks_[current_].empty() && !hand()) return false;
        return waitForPending();
    }
    bool failed = false;

  private:
    static constexpr size_t blockSize = size_t(4) << 20;

    bool waitForPending() {
        // get() empties the future, so each result is collected once; failed keeps a bad one for
        // all later calls. A write error therefore shows up one block late, or in finish().
        if (pending_.valid() && !pending_.get()) failed = true;
        return !failed;
    }
    bool hand() {
        // Waiting for the previous block keeps file and digest in order, as only one block is
        // processed at a time. It also ensures that the other block is already cleared when
        // current_ switches to it.
        if (!waitForPending()) return false;
        std::vector<uint8_t>& full = blocks_[current_];
        pending_ = std::async(std::launch::async, [this, &full] {
            const bool ok = std::fwrite(full.data(), 1, full.size(), file_) == full.size() &&
                            EVP_DigestUpdate(digest_, full.data(), full.size()) == 1;
            // Leaves the capacity in place, so the two blocks are reused for the whole file
            // without new allocations.
            full.clear();
            return ok;
        });
        current_ = 1 - current_;
        return true;
    }

    std::FILE* file_;
    EVP_MD_CTX* digest_;
    std::array<std::vector<uint8_t>, 2> blocks_;
    int current_ = 0;
    std::future<bool> pending_;
};

size_t writeFile(char* data, size_t, size_t size, void* user) {
    auto* sink = static_cast<FileSink*>(user);
    if (!sink->append(data, size)) {
        sink->failed = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return size;
}

} // namespace

ResourceTransport::ResourceTransport(std::optional<std::filesystem::path> caFile, const std::atomic<bool>& cancelled)
    : caFile_(std::move(caFile)), cancelled_(cancelled) {
    globalInit();
}

int ResourceTransport::cancelledCode() { return URLError::cancelled; }

ResourceTransport::DataAnswer ResourceTransport::getData(const std::string& url, size_t maximumSize) const {
    DataAnswer answer;
    // The sink writes straight into the answer's body, so the answer must be declared first and
    // stay in place until the transfer ends.
    MemorySink sink{&answer.body, maximumSize};
    Easy easy;
    configure(easy, url, caFile_, cancelled_);
    easy.set(CURLOPT_WRITEFUNCTION, &writeMemory);
    easy.set(CURLOPT_WRITEDATA, &sink);
    try {
        answer.status = perform(easy);
    } catch (const URLError&) {
        if (sink.tooLarge)
            throw URLError(URLError::dataLengthExceedsMaximum,
                           "The server's answer is larger than the limit of " + std::to_string(maximumSize) + " bytes");
        throw;
    }
    return answer;
}

ResourceTransport::FileAnswer ResourceTransport::download(const std::string& url,
                                                          const std::filesystem::path& file) const {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1)
        throw URLError(URLError::unknown, "SHA-256 is not available");
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
    if (!out)
        throw std::filesystem::filesystem_error("cannot create the download file", file,
                                                std::error_code(errno, std::generic_category()));
    // Declared after the file and the digest so that it is destroyed before them: its destructor
    // waits for the helper thread, which may still be using both.
    FileSink sink(out.get(), digest.get());
    Easy easy;
    configure(easy, url, caFile_, cancelled_);
    easy.set(CURLOPT_WRITEFUNCTION, &writeFile);
    easy.set(CURLOPT_WRITEDATA, &sink);
    FileAnswer answer;
    try {
        answer.status = perform(easy);
    } catch (const URLError&) {
        // Tells a failed disk write from a network error. The different exception type is what
        // lets downloadFile() choose failedWrite.
        if (sink.failed)
            throw std::filesystem::filesystem_error("cannot write the download file", file,
                                                    std::make_error_code(std::errc::io_error));
        throw;
    }
    // finish() has to come first, as it writes the last block and ends the helper's work. The
    // flush brings out errors that buffered writes have hidden so far; the closing deleter would
    // ignore them.
    if (!sink.finish() || std::fflush(out.get()) != 0)
        throw std::filesystem::filesystem_error("cannot write the download file", file,
                                                std::make_error_code(std::errc::io_error));
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(digest.get(), bytes, &length) != 1) throw URLError(URLError::unknown, "SHA-256 failed");
    static constexpr char hex[] = "0123456789abcdef";
    // Each byte becomes two digits, high half first: 0xAF gives "af" and 0x0B gives "0b". The 32
    // bytes of SHA-256 make 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        answer.sha256 += hex[bytes[i] >> 4];
        answer.sha256 += hex[bytes[i] & 15];
    }
    return answer;
}

} // namespace Corvale
