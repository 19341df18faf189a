/*
 * Sends HTTP requests through libcurl, either one at a time on the calling thread or as a batch
 * with a bounded number in flight. Both ways take a snapshot of the settings, let prepare() build
 * a transfer that owns everything libcurl points at, run it, and let finish() turn the outcome
 * into a response or an exception. While a transfer runs, the callbacks collect the body, enforce
 * the size and idle limits and watch the stop token. They record the cause in the Transfer, which
 * finish() reads before it looks at libcurl's own code. Single requests also share connections
 * across the process.
 */
#include "remote-client/query/HaldenHTTPClient.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

#include <curl/curl.h>

#include "remote-client/query/HaldenQueryError.hpp"

namespace HaldenQuery {

// Names are compared without regard to case, and the first match wins when a header occurs more
// than once.
std::optional<std::string> HTTPRequest::header(std::string_view name) const {
    auto lower = [](std::string_view text) {
        std::string out(text);
        // The unsigned char parameter is needed because tolower is undefined for negative values,
        // which a plain char can hold for bytes above 127.
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return out;
    };
    const std::string wanted = lower(name);
    for (const auto& [key, value] : headers)
        if (lower(key) == wanted)
            return value;
    return std::nullopt;
}

namespace {

// Used as a function-local static, so the constructor runs once at each place even with several
// threads arriving together. libcurl counts repeated initialisations, so having two such places
// does no harm.
struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The connections, DNS answers and TLS sessions every request of the
// process shares, so that one request after another to the same server
// reuses its open connection. libcurl calls the lock functions around each
// use, from whichever thread sends.
class SharedConnections {
  public:
    SharedConnections() : share_(curl_share_init()) {
        // Without a share object handle() stays null, and prepare() then sends without sharing.
        if (!share_) return;
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    // Lives as long as the process: handles may still be ending at exit.
    CURLSH* handle() const { return share_; }
    static SharedConnections& shared() {
        // libcurl must be initialised before the share object is created, so the order of these
        // two statics matters.
        static GlobalInit init;
        static auto* connections = new SharedConnections;
        return *connections;
    }

  private:
    // Each kind of shared data has its own mutex, so a DNS lookup does not wait for a TLS session.
    // The access kind is ignored: readers lock exclusively too. unlock must compute the same index
    // as lock.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<SharedConnections*>(self)->mutexes_[size_t(data) % mutexCount].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<SharedConnections*>(self)->mutexes_[size_t(data) % mutexCount].unlock();
    }
    static constexpr size_t mutexCount = CURL_LOCK_DATA_LAST;
    CURLSH* share_;
    std::mutex mutexes_[mutexCount];
};

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using Clock = std::chrono::steady_clock;

// What the callbacks of one transfer share with `send`. The callbacks run
// inside libcurl's C frames: they never throw, they note what went wrong and
// end the transfer, and `send` reports it once libcurl has returned.
struct Transfer {
    // Points at the body in the response of the same EasyTransfer, which therefore has to stay at
    // its address.
    Support::Data* body = nullptr;
    size_t maximumSize = 0;
    std::stop_token stop;
    Clock::duration idleLimit{}; // zero: none
    Clock::time_point lastActivity = Clock::now();
    // The byte totals last seen by progress(); a change in either one counts as activity.
    curl_off_t received = 0;
    curl_off_t sent = 0;
    bool tooLarge = false;
    bool idle = false;
    std::exception_ptr error;
};

size_t collect(char* data, size_t size, size_t count, void* target) noexcept {
    auto* transfer = static_cast<Transfer*>(target);
    const size_t length = size * count;
    // Compares with the room left and avoids adding sizes, which could overflow. With a limit of
    // 100 and 90 bytes collected, 10 more are accepted and 11 are refused. The min keeps the
    // subtraction from wrapping below zero.
    if (length > transfer->maximumSize - std::min(transfer->maximumSize, transfer->body->size())) {
        transfer->tooLarge = true;
        return 0; // anything but `length` ends the transfer
    }
    try {
        transfer->body->insert(transfer->body->end(), reinterpret_cast<uint8_t*>(data),
                               reinterpret_cast<uint8_t*>(data) + length);
    } catch (...) {
        transfer->error = std::current_exception();
        return 0;
    }
    return length;
}

// libcurl calls this during a transfer even when no data moves, which is what lets a stop request
// or a silent server end it. Any nonzero result aborts the transfer. A stop sets no flag, since
// transportError() already reads a plain abort as cancelled.
int progress(void* target, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) noexcept {
    auto* transfer = static_cast<Transfer*>(target);
    if (transfer->stop.stop_requested())
        return 1;
    const auto now = Clock::now();
    // Each change in the totals restarts the idle period, so a slow but steady download of many
    // minutes is not cut off; only an unbroken silence longer than the limit is.
    if (received != transfer->received || sent != transfer->sent) {
        transfer->received = received;
        transfer->sent = sent;
        transfer->lastActivity = now;
    } else if (transfer->idleLimit != Clock::duration::zero() && now - transfer->lastActivity > transfer->idleLimit) {
        transfer->idle = true;
        return 1;
    }
    return 0;
}

std::string secondsText(double seconds) {
    char buffer[32];
    // The %g format drops needless zeros: 60.0 prints as 60 and 2.5 as 2.5.
    std::snprintf(buffer, sizeof buffer, "%g", seconds);
    return buffer;
}

URLError transportError(CURLcode code, CURL* handle, const std::optional<std::string>& caFile) {
    const std::string text = curl_easy_strerror(code);
    switch (code) {
    case CURLE_COULDNT_CONNECT: return URLError(URLError::cannotConnectToHost, "Could not connect to the server: " + text);
    case CURLE_OPERATION_TIMEDOUT: return URLError(URLError::timedOut, "The request timed out: " + text);
    case CURLE_COULDNT_RESOLVE_HOST:
        return URLError(URLError::cannotFindHost, "A server with the specified hostname could not be found: " + text);
    case CURLE_PEER_FAILED_VERIFICATION:
        return URLError(URLError::serverCertificateUntrusted, "The certificate for this server is invalid: " + text);
    case CURLE_SSL_CACERT_BADFILE: {
        // Without its certificate authorities no server can be verified.
        std::string path = caFile.value_or("");
        if (path.empty()) {
            // libcurl owns this string, so it is copied into path. It names the default file
            // libcurl was built with, used when no file was configured.
            const char* builtIn = nullptr;
            if (curl_easy_getinfo(handle, CURLINFO_CAINFO, &builtIn) == CURLE_OK && builtIn)
                path = builtIn;
        }
        return URLError(URLError::serverCertificateUntrusted,
                        "The certificate for this server could not be verified: the certificate authorities could "
                        "not be read from " +
                            (path.empty() ? std::string("the system's store") : path) + ": " + text);
    }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
        return URLError(URLError::secureConnectionFailed, "A TLS error caused the secure connection to fail: " + text);
    case CURLE_ABORTED_BY_CALLBACK: return URLError(URLError::cancelled, "cancelled");
    default: return URLError(URLError::unknown, text);
    }
}

URLError tooLarge(size_t maximumSize) {
    return URLError(URLError::dataLengthExceedsMaximum,
                    "The server's answer is larger than the limit of " + std::to_string(maximumSize) + " bytes");
}

// Sets one option; a refused option ends the request before anything is sent.
template <typename T> void setOption(CURL* handle, CURLoption option, T value) {
    // curl_easy_setopt is variadic and converts nothing, so T must be exactly the type the option
    // expects. That is why callers write 1L and cast to curl_off_t.
    const CURLcode code = curl_easy_setopt(handle, option, value);
    if (code != CURLE_OK)
        throw URLError(URLError::unknown, std::string("The request could not be set up: ") + curl_easy_strerror(code));
}

curl_slist* append(curl_slist* list, const std::string& line) {
    curl_slist* longer = curl_slist_append(list, line.c_str());
    // Takes over the list it is given: callers release their pointer first, and a failed
    // curl_slist_append leaves the old list intact, so it has to be freed here.
    if (!longer) {
        curl_slist_free_all(list);
        throw URLError(URLError::unknown, "The request could not be set up: out of memory");
    }
    return longer;
}

// The explicit length 3 keeps the NUL in the set of characters; without it the view would end
// after the line feed.
bool isHeaderSafe(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == text.npos; }

// A method is one HTTP token: anything else would be written into the request line as it stands.
bool isMethodToken(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos)
            return false;
    return true;
}

} // namespace

HaldenHTTPClient& HaldenHTTPClient::shared() {
    static GlobalInit init;
    static HaldenHTTPClient client;
    return client;
}

void HaldenHTTPClient::setCAFile(std::optional<std::string> path) {
    // Settings are copied under this mutex when a send starts, so a change affects later sends and
    // not those already running.
    std::lock_guard lock(mutex_);
    caFile_ = std::move(path);
}

void HaldenHTTPClient::setConnectTo(std::vector<std::string> entries) {
    std::lock_guard lock(mutex_);
    connectTo_ = std::move(entries);
}

void HaldenHTTPClient::setMaximumResponseSize(size_t bytes) {
    std::lock_guard lock(mutex_);
    maximumResponseSize_ = bytes;
}

namespace {

// One request being sent: the easy handle with what its options point at
// (the request's own URL, body and header lists), kept together so that
// they outlive the transfer.
struct EasyTransfer {
    std::unique_ptr<CURL, EasyDeleter> curl;
    HTTPRequest request;
    HTTPResponse response;
    Transfer transfer;
    std::unique_ptr<curl_slist, ListDeleter> headers;
    std::unique_ptr<curl_slist, ListDeleter> connect;
    // The request's position in the order next() supplied it, handed back to the caller with the
    // answer.
    size_t index = 0;
};

using ClientSettings = HaldenHTTPClient::Settings;

std::unique_ptr<EasyTransfer> prepare(HTTPRequest request, const ClientSettings& settings, std::stop_token stop) {
    if (stop.stop_requested())
        throw URLError(URLError::cancelled, "cancelled");
    // A line break would end the header early and start another one of the
    // sender's choosing; a NUL would cut it short.
    for (const auto& [name, value] : request.headers)
        if (!isHeaderSafe(name) || !isHeaderSafe(value))
            throw HaldenQueryError(HaldenQueryError::Case::failedToBuildRequest);
    // The URL and the method are handed on as C strings: a NUL would cut them short.
    if (!isMethodToken(request.method) || request.url.find('\0') != std::string::npos)
        throw HaldenQueryError(HaldenQueryError::Case::failedToBuildRequest);
    // Allocated on the heap because libcurl is given the addresses of the transfer and its body,
    // which must stay put when ownership moves between containers.
    auto easy = std::make_unique<EasyTransfer>();
    easy->request = std::move(request);
    easy->curl.reset(curl_easy_init());
    if (!easy->curl)
        throw URLError(URLError::unknown, "Failed to set up the HTTP transfer");
    CURL* h = easy->curl.get();
    // Refers to the moved-in copy, not the parameter: libcurl does not copy the POST data, so it
    // must belong to the object that outlives the transfer.
    const HTTPRequest& r = easy->request;
    Transfer& transfer = easy->transfer;
    transfer.body = &easy->response.body;
    transfer.maximumSize = settings.maximumSize;
    transfer.stop = stop;
    setOption(h, CURLOPT_URL, r.url.c_str());
    setOption(h, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A redirect is returned to the caller as an ordinary answer with its 3xx status.
    setOption(h, CURLOPT_FOLLOWLOCATION, 0L);
    setOption(h, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which does not work in a program with several
    // threads.
    setOption(h, CURLOPT_NOSIGNAL, 1L);
    if (settings.shareConnections && SharedConnections::shared().handle())
        setOption(h, CURLOPT_SHARE, SharedConnections::shared().handle());
    if (settings.caFile)
        setOption(h, CURLOPT_CAINFO, settings.caFile->c_str());
    // NaN, zero and negative values fail this test and leave the transfer without an idle limit.
    // The upper bound keeps the conversion in range: a 64-bit count of nanoseconds ends at about
    // 9.2e9 seconds.
    if (r.timeoutInterval > 0 && r.timeoutInterval < 1e9) {
        // The connect timeout below is at least 1 ms, because libcurl reads 0 as its own default:
        // an interval of 0.0004 s would otherwise truncate to 0 and allow a far longer wait.
        const auto idleLimit = std::chrono::duration<double>(r.timeoutInterval);
        transfer.idleLimit = std::chrono::duration_cast<Clock::duration>(idleLimit);
        // Connecting sends and receives nothing: it is idle time as a whole.
        setOption(h, CURLOPT_CONNECTTIMEOUT_MS,
                  std::max(1L, long(std::chrono::duration_cast<std::chrono::milliseconds>(idleLimit).count())));
    }
    // This refuses an answer whose announced length is too large before its body arrives;
    // collect() covers answers that announce no length. The min keeps the cast from turning
    // negative.
    setOption(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(std::min<uint64_t>(settings.maximumSize, INT64_MAX)));
    setOption(h, CURLOPT_WRITEFUNCTION, collect);
    setOption(h, CURLOPT_WRITEDATA, &transfer);
    // Progress reports are off by default, and without them neither the stop token nor the idle
    // limit would take effect.
    setOption(h, CURLOPT_NOPROGRESS, 0L);
    setOption(h, CURLOPT_XFERINFOFUNCTION, progress);
    setOption(h, CURLOPT_XFERINFODATA, &transfer);

    for (const auto& [name, value] : r.headers)
        easy->headers.reset(append(easy->headers.release(), name + ": " + value));
    // Bodies are sent at once, without first waiting for the server's
    // 100 Continue: the requests are small, and the wait costs a round trip
    // each (a second each with servers that never send it).
    easy->headers.reset(append(easy->headers.release(), "Expect:"));
    setOption(h, CURLOPT_HTTPHEADER, easy->headers.get());

    for (const auto& entry : settings.connectTo)
        easy->connect.reset(append(easy->connect.release(), entry));
    if (easy->connect)
        setOption(h, CURLOPT_CONNECT_TO, easy->connect.get());

    if (r.method == "POST") {
        setOption(h, CURLOPT_POST, 1L);
        // An empty POST still needs a non-null pointer, since with a null one libcurl would ask
        // its read callback for the body. It is static because libcurl keeps the pointer.
        static const char nothing[1] = {0};
        const char* data =
            r.body && !r.body->empty() ? reinterpret_cast<const char*>(r.body->data()) : nothing;
        // The explicit size lets the body contain NUL bytes; otherwise libcurl would measure it as
        // a C string.
        setOption(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body ? r.body->size() : 0));
        setOption(h, CURLOPT_POSTFIELDS, data);
    } else if (r.method != "GET") {
        setOption(h, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    return easy;
}

// The answer of a transfer that libcurl has ended with `code`; throws what went wrong.
HTTPResponse finish(EasyTransfer& easy, CURLcode code, const ClientSettings& settings) {
    // The callbacks' notes come before the code, because libcurl reports a refused write just as a
    // write error and an idle abort just as a callback abort, which would read as unknown and
    // cancelled.
    if (easy.transfer.error)
        std::rethrow_exception(easy.transfer.error);
    if (easy.transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        throw tooLarge(settings.maximumSize);
    if (easy.transfer.idle)
        throw URLError(URLError::timedOut, "The request timed out: nothing was sent or received for " +
                                               secondsText(easy.request.timeoutInterval) + " s");
    if (code != CURLE_OK)
        throw transportError(code, easy.curl.get(), settings.caFile);
    // libcurl writes a long here, so the variable must be one. A status such as 404 is not an
    // error at this level; it goes to the caller in the response.
    long status = 0;
    if (curl_easy_getinfo(easy.curl.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        throw URLError(URLError::unknown, "The answer carried no status");
    easy.response.statusCode = int(status);
    return std::move(easy.response);
}

// The multi handle and the transfers it runs; ending it takes every
// transfer out before the handles go.
struct MultiTransfers {
    CURLM* multi = curl_multi_init();
    std::vector<std::unique_ptr<EasyTransfer>> running;
    // Also runs when an exception leaves sendConcurrently, abandoning the transfers still in
    // flight. Each easy handle has to leave the multi handle before either is cleaned up.
    ~MultiTransfers() {
        for (const auto& easy : running)
            curl_multi_remove_handle(multi, easy->curl.get());
        running.clear();
        if (multi)
            curl_multi_cleanup(multi);
    }
};

} // namespace

HTTPResponse HaldenHTTPClient::send(const HTTPRequest& request, std::stop_token stop) const {
    ClientSettings settings = currentSettings();
    settings.shareConnections = true;
    auto easy = prepare(request, settings, stop);
    const CURLcode code = curl_easy_perform(easy->curl.get());
    return finish(*easy, code, settings);
}

// Answers arrive in the order transfers finish, each with its index: with two in flight, request 1
// may be answered before request 0. Both callbacks run on the calling thread, so a slow one holds
// up the other transfers. The first failure, or an exception from a callback, ends the whole
// batch.
void HaldenHTTPClient::sendConcurrently(const std::function<std::optional<HTTPRequest>()>& next,
                                        size_t maximumInFlight,
                                        const std::function<void(size_t, HTTPResponse)>& answered,
                                        std::stop_token stop) const {
    const ClientSettings settings = currentSettings();
    // A limit of 0 would start nothing and return as if all requests had been sent.
    maximumInFlight = std::max<size_t>(1, maximumInFlight);
    MultiTransfers transfers;
    if (!transfers.multi)
        throw URLError(URLError::unknown, "Failed to set up the HTTP transfer");
    bool exhausted = false;
    size_t nextIndex = 0;
    auto fill = [&] {
        while (!exhausted && transfers.running.size() < maximumInFlight) {
            auto request = next();
            if (!request) {
                // Remembered so that next() is not called again once it has returned none.
                exhausted = true;
                break;
            }
            auto easy = prepare(std::move(*request), settings, stop);
            easy->index = nextIndex++;
            // Reserving first means push_back cannot fail for lack of memory after the handle has
            // joined the multi handle, which would destroy an easy handle still attached to it.
            transfers.running.reserve(maximumInFlight);
            if (curl_multi_add_handle(transfers.multi, easy->curl.get()) != CURLM_OK)
                throw URLError(URLError::unknown, "Failed to set up the HTTP transfer");
            transfers.running.push_back(std::move(easy));
        }
    };
    fill();
    while (!transfers.running.empty()) {
        if (stop.stop_requested())
            throw URLError(URLError::cancelled, "cancelled");
        int stillRunning = 0;
        const CURLMcode performed = curl_multi_perform(transfers.multi, &stillRunning);
        if (performed != CURLM_OK)
            throw URLError(URLError::unknown, curl_multi_strerror(performed));
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(transfers.multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            const auto found = std::find_if(transfers.running.begin(), transfers.running.end(),
                                            [&](const auto& easy) { return easy->curl.get() == message->easy_handle; });
            if (found == transfers.running.end())
                continue;
            // The result is copied now because the message does not survive
            // curl_multi_remove_handle.
            const CURLcode code = message->data.result;
            // Taken out of the running list before finish() or answered() can throw, so the
            // destructor deals only with transfers still attached.
            std::unique_ptr<EasyTransfer> easy = std::move(*found);
            transfers.running.erase(found);
            curl_multi_remove_handle(transfers.multi, easy->curl.get());
            HTTPResponse response = finish(*easy, code, settings);
            answered(easy->index, std::move(response));
        }
        // Freed slots are filled before waiting, so new requests start without sitting out a poll.
        fill();
        if (!transfers.running.empty()) {
            // Returns early on network activity. The 50 ms limit bounds the wait before the loop
            // looks at the stop token again.
            const CURLMcode polled = curl_multi_poll(transfers.multi, nullptr, 0, 50, nullptr);
            if (polled != CURLM_OK)
                throw URLError(URLError::unknown, curl_multi_strerror(polled));
        }
    }
}

HaldenHTTPClient::Settings HaldenHTTPClient::currentSettings() const {
    std::lock_guard lock(mutex_);
    // The final false is shareConnections, which send() turns on for itself; a batch reuses
    // connections through its own multi handle.
    return {caFile_, connectTo_, maximumResponseSize_, false};
}

} // namespace HaldenQuery
