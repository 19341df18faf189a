#include "remote-client/query/HaldenHTTPClient.hpp"

#include <algorithm>
#include <cctype>
#include <memory>

#include <curl/curl.h>

#include "remote-client/query/HaldenQueryError.hpp"

namespace HaldenQuery {

std::optional<std::string> HTTPRequest::header(std::string_view name) const {
    auto lower = [](std::string_view text) {
        std::string out(text);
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

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

size_t collect(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<Support::Data*>(target);
    body->insert(body->end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + size * count);
    return size * count;
}

int progress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

URLError transportError(CURLcode code) {
    const std::string text = curl_easy_strerror(code);
    switch (code) {
    case CURLE_COULDNT_CONNECT: return URLError(URLError::cannotConnectToHost, "Could not connect to the server: " + text);
    case CURLE_OPERATION_TIMEDOUT: return URLError(URLError::timedOut, "The request timed out: " + text);
    case CURLE_COULDNT_RESOLVE_HOST:
        return URLError(URLError::cannotFindHost, "A server with the specified hostname could not be found: " + text);
    case CURLE_PEER_FAILED_VERIFICATION:
        return URLError(URLError::serverCertificateUntrusted, "The certificate for this server is invalid: " + text);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return URLError(URLError::secureConnectionFailed, "A TLS error caused the secure connection to fail: " + text);
    case CURLE_ABORTED_BY_CALLBACK: return URLError(URLError::cancelled, "cancelled");
    default: return URLError(URLError::unknown, text);
    }
}

} // namespace

HaldenHTTPClient& HaldenHTTPClient::shared() {
    static GlobalInit init;
    static HaldenHTTPClient client;
    return client;
}

void HaldenHTTPClient::setCAFile(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    caFile_ = std::move(path);
}

void HaldenHTTPClient::setConnectTo(std::vector<std::string> entries) {
    std::lock_guard lock(mutex_);
    connectTo_ = std::move(entries);
}

HTTPResponse HaldenHTTPClient::send(const HTTPRequest& request, std::stop_token stop) const {
    if (stop.stop_requested())
        throw URLError(URLError::cancelled, "cancelled");
    std::optional<std::string> caFile;
    std::vector<std::string> connectTo;
    {
        std::lock_guard lock(mutex_);
        caFile = caFile_;
        connectTo = connectTo_;
    }
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl)
        throw URLError(URLError::unknown, "Failed to set up the HTTP transfer");
    CURL* h = curl.get();
    HTTPResponse response;
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (caFile)
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile->c_str());
    const long timeoutMs = request.timeoutInterval > 0 && request.timeoutInterval < 1e9
                               ? long(request.timeoutInterval * 1000.0)
                               : 0L;
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &stop);

    curl_slist* headerList = nullptr;
    for (const auto& [name, value] : request.headers)
        headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
    if (!request.body)
        headerList = curl_slist_append(headerList, "Expect:");
    std::unique_ptr<curl_slist, ListDeleter> headers(headerList);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    curl_slist* connectList = nullptr;
    for (const auto& entry : connectTo)
        connectList = curl_slist_append(connectList, entry.c_str());
    std::unique_ptr<curl_slist, ListDeleter> connect(connectList);
    if (connect)
        curl_easy_setopt(h, CURLOPT_CONNECT_TO, connect.get());

    if (request.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        static const char nothing[1] = {0};
        const char* data = request.body && !request.body->empty() ? reinterpret_cast<const char*>(request.body->data())
                                                                  : nothing;
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body ? request.body->size() : 0));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, data);
    } else if (request.method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK)
        throw transportError(code);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = int(status);
    return response;
}

} // namespace HaldenQuery
