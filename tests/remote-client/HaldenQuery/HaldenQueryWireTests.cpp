// Requests built by the client, sent by its HTTP client to a real server on
// loopback, and the answers checked as the application checks them.

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Support/core/coding/CodingBase64.hpp"
#include "TestDefaults.hpp"
#include "TestServer.hpp"
#include "remote-client/query/HTTPResponseStatus.hpp"
#include "remote-client/query/HaldenHTTPClient.hpp"
#include "remote-client/query/HaldenRequestBuilder.hpp"

using namespace HaldenQuery;
using namespace HaldenQueryTests;
using Case = HaldenQueryError::Case;

namespace {

class FixedSpice : public HaldenQuerySpice {
  public:
    explicit FixedSpice(std::optional<double> value) : value_(value) {}
    std::optional<double> sclk(Support::Date date) const override {
        if (!value_)
            return std::nullopt;
        return *value_ + date.timeIntervalSince1970() - 1704067200.0;
    }

  private:
    std::optional<double> value_;
};

class Wire : public ::testing::Test {
  protected:
    TestServer server;
    std::shared_ptr<TestDefaults> defaults = std::make_shared<TestDefaults>();

    // Each call gives a fresh builder, so settings from one request can't leak into the next. The
    // default count ends in one half, so the QorTimeRanges test sees how halves are rounded.
    HaldenRequestBuilder builder(std::optional<double> sclk = 100.5) {
        return HaldenRequestBuilder(HaldenQueryDatabase::haldenDB, "127.0.0.1", server.port(), "ada", defaults,
                                    std::make_shared<FixedSpice>(sclk));
    }
    // Works only for routes that answer with JSON, since parse throws on anything else. A status
    // other than 200 is recorded as a failure, but the body is still parsed and returned.
    nlohmann::json send(const HTTPRequest& request) {
        const auto response = HaldenHTTPClient::shared().send(request);
        EXPECT_EQ(response.statusCode, 200);
        return nlohmann::json::parse(std::string(response.body.begin(), response.body.end()));
    }
    // Keeps the order and any duplicates of the echoed query, so comparing with an Items list also
    // checks the order in which the builder wrote the parameters.
    static std::vector<std::pair<std::string, std::string>> items(const nlohmann::json& echo) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& item : echo["items"])
            out.emplace_back(item[0], item[1]);
        return out;
    }
    // Runs f and hands back the HaldenQueryError it threw, or nothing when f returned normally.
    // Exceptions that no HaldenQueryError handler catches pass through and fail the test, so a
    // transport error can't be mistaken for a refusal by the builder.
    template <typename F> static std::optional<HaldenQueryError> failure(F&& f) {
        try {
            f();
        } catch (const HaldenQueryError& e) {
            return e;
        }
        return std::nullopt;
    }
};

using Items = std::vector<std::pair<std::string, std::string>>;

HaldenQueryConstraint eventTime(HaldenQueryOperator op, std::string value) {
    return HaldenQueryConstraint::make(HaldenQueryTable::event, "eventTime", op, std::move(value));
}

} // namespace

// A token and an id are set as well, to show that the token route drops both: one header goes out,
// and it holds the Basic credentials instead of the Bearer token.
TEST_F(Wire, TokenRequestCarriesBasicCredentialsOnly) {
    const auto request = builder().password(server.password).token("ignored").id(5).request(QueryRoute::token);
    // Token requests get 60 seconds by default; data requests get 600, as the table in the next
    // test checks.
    EXPECT_EQ(request.timeoutInterval, 60.0);
    EXPECT_EQ(request.headers.size(), 1u);
    const auto response = HaldenHTTPClient::shared().send(request);
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(server.tokenRequests(), 1);
    // The server answers 200 only to its own user and password, so this comparison pins the exact
    // header text on top of the accepted login.
    const std::string credentials = "ada:" + server.password;
    EXPECT_EQ(server.lastAuthorization(),
              "Basic " + Support::base64Encode(std::span<const uint8_t>(
                             reinterpret_cast<const uint8_t*>(credentials.data()), credentials.size())));

    // A wrong password is still a normal HTTP exchange: send returns the 401 answer, and it is
    // check that turns its reason text into the error case.
    const auto wrong = HaldenHTTPClient::shared().send(builder().password("nope").tokenRequest());
    EXPECT_EQ(std::get<HaldenQueryError>(HTTPResponseStatus::check(wrong)).errorCase(), Case::unauthorizedServerAccess);

    // These fail while the request is being built, before anything is sent. Each leaves out one
    // half of the credentials, so the two cases can be told apart.
    EXPECT_EQ(failure([&] { builder().tokenRequest(); })->errorCase(), Case::undefinedPassword);
    EXPECT_EQ(failure([&] { builder().user(std::nullopt).password("x").tokenRequest(); })->errorCase(),
              Case::undefinedUser);
    // The two bytes are not valid UTF-8. The payload names the user but masks the password, and
    // since the mask is longer than two characters it does not give the length away.
    const auto badUTF8 = failure([&] { builder().password(std::string("\xff\xfe")).tokenRequest(); });
    ASSERT_TRUE(badUTF8);
    EXPECT_EQ(badUTF8->payload(), "ada:************");
}

TEST_F(Wire, DataRequestsInTheirOrderOfPrecedence) {
    const auto u1 = *Support::UUID::parse("11111111-2222-4333-8444-555555555555");
    const auto u2 = *Support::UUID::parse("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
    // The value holds the characters that would break a query if sent raw: "&" would split the
    // parameter, and the server decodes "+" as a space. The round trip matches only if the client
    // escapes them.
    HaldenQueryFilter filter{HaldenQueryRelation::and_,
                             {HaldenQueryConstraint::make(HaldenQueryTable::dataSet, "campaign",
                                                          HaldenQueryOperator::equal, std::string("a&b=c+d e"))},
                             {}};
    // The requests are built while the table is initialised, before the first is sent, so a
    // builder error ends the test at the table and not in the loop.
    struct Row {
        const char* name;
        HTTPRequest request;
        std::string method;
        Items expected;
    };
    // Each row sets more than the route needs or just enough for it, and the expected list shows
    // what wins. Explicit query items replace uuid and filter, a page without a per is dropped,
    // and an index travels behind the list of uuids. The getDataSets and queryPackets routes reach
    // the echo here because this test sets no scripted answers.
    const Row rows[] = {
        {"filter, paged", builder().token("T").filter(filter).page(2).per(250).request(QueryRoute::queryPackets), "GET",
         Items{{"page", "2"}, {"per", "250"}, {"filter", filter.jsonString()}}},
        {"items win over uuid and filter",
         builder().token("T").queryItems(std::vector<URLQueryItem>{{"x", "1"}}).uuid(u1).filter(filter)
             .request(QueryRoute::getDataSets),
         "GET", Items{{"x", "1"}}},
        {"page without per", builder().token("T").id(7).page(3).request(QueryRoute::getPacket), "GET",
         Items{{"id", "7"}}},
        {"uuid", builder().token("T").uuid(u1).request(QueryRoute::getEvent), "GET", Items{{"uuid", u1.uuidString()}}},
        {"uuids with index", builder().token("T").uuids(std::vector{u1, u2}).index(4).request(QueryRoute::getEventSet),
         "GET", Items{{"uuids", "[\"" + u1.uuidString() + "\",\"" + u2.uuidString() + "\"]"}, {"index", "4"}}},
        {"uuids", builder().token("T").uuids(std::vector{u1}).request(QueryRoute::getEventSet), "GET",
         Items{{"uuids", "[\"" + u1.uuidString() + "\"]"}}},
        {"statistics takes nothing", builder().token("T").filter(filter).request(QueryRoute::getStatistics), "GET",
         Items{}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.request.timeoutInterval, 600.0);
        const auto echo = send(row.request);
        EXPECT_EQ(echo["method"], row.method);
        EXPECT_EQ(items(echo), row.expected);
        // The echo keeps header names as they arrived, so these lookups also check that the client
        // sends the names in lower case.
        EXPECT_EQ(echo["headers"]["authorization"], "Bearer T");
        EXPECT_EQ(echo["headers"]["accepts"], "application/json");
    }

    // The fields tuple tells the encoder which members to write and under which names. Its order
    // is the order of the keys in the JSON text compared below.
    struct Body {
        Support::Date createdAt;
        Support::Data bytes;
        static constexpr auto fields() {
            return std::tuple(HaldenModels::field("createdAt", &Body::createdAt), HaldenModels::field("bytes", &Body::bytes));
        }
    };
    // The filter is set although this route sends content: the echoed query must stay empty. The
    // explicit interval of 5 replaces the default of 600 seconds.
    const auto post = builder()
                          .token("T")
                          .filter(filter)
                          .timeInterval(5)
                          .content(Body{Support::Date::fromTimeIntervalSince1970(1.5), Support::Data(std::string_view("hi"))})
                          .request(QueryRoute::insertPacket);
    EXPECT_EQ(post.timeoutInterval, 5.0);
    const auto echo = send(post);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["path"], "/api/halden/packets/insertPacket");
    // The date of 1.5 seconds is written as 1500 milliseconds, and the two bytes of "hi" as Base64
    // "aGk=". The body is compared as text, so key order and spacing count too.
    EXPECT_EQ(echo["body"], R"({"createdAt":1500,"bytes":"aGk="})");
    EXPECT_EQ(echo["headers"]["content-type"], "application/json");
    EXPECT_TRUE(items(echo).empty());
}

TEST_F(Wire, FailuresOfDataRequests) {
    // The pair fixes the order of the checks: without an id the answer is invalidData whether or
    // not a token is set, so the missing argument is reported before the missing token.
    EXPECT_EQ(failure([&] { builder().token("T").request(QueryRoute::getPacket); })->errorCase(), Case::invalidData);
    EXPECT_EQ(failure([&] { builder().request(QueryRoute::getPacket); })->errorCase(), Case::invalidData);
    // The slash and question mark would move the rest of the URL into a path and query if the host
    // were pasted in unchecked. No token is set, which matters for the two cases that follow.
    auto badHost = [&] {
        return HaldenRequestBuilder(HaldenQueryDatabase::haldenDB, "evil.example/x?", 1, "u", defaults, nullptr);
    };
    // With both a bad host and no token, the GET route reports the host first, while the route
    // with content reports the token first. Reordering the builder's checks would change these
    // results.
    EXPECT_EQ(failure([&] { badHost().id(1).request(QueryRoute::getPacket); })->errorCase(), Case::invalidServerURL);
    EXPECT_EQ(failure([&] { badHost().content(1).request(QueryRoute::insertPacket); })->errorCase(),
              Case::undefinedAccessToken);
    EXPECT_EQ(failure([&] { builder().token("T").id(1).request(QueryRoute::getHKs); })->errorCase(), Case::undefinedRoute);
    // JSON has no NaN. The lambda never calls request, so the error has to come from content
    // itself, which encodes its argument at once.
    const auto nan = failure([&] { builder().content(std::vector<double>{1.0, std::nan("")}); });
    ASSERT_TRUE(nan);
    EXPECT_EQ(nan->errorCase(), Case::failedJSONEncoding);
    // A search with rfind from position 0 tests for a prefix, so the rest of the message may
    // change without breaking the test.
    EXPECT_EQ(nan->payload().rfind("invalid value ", 0), 0u) << nan->payload();
}

// The qor route takes a start and an end in place of a filter, so the builder has to draw both out
// of the eventTime constraints. The range is one day, from 2024-01-01 to 2024-01-02 in UTC.
TEST_F(Wire, QorTimeRanges) {
    HaldenQueryFilter filter{HaldenQueryRelation::and_,
                             {eventTime(HaldenQueryOperator::greaterThanOrEqual, "2024-01-01T00:00:00Z"),
                              eventTime(HaldenQueryOperator::lessThan, "2024-01-02T00:00:00Z")},
                             {}};
    // Julian days begin at noon, so midnight falls on a half: 2024-01-01T00:00Z is 2460310.5 and a
    // day later is 2460311.5.
    const auto jd = send(builder().database(HaldenQueryDatabase::qorDB).token("T").filter(filter).timeIsJD(true)
                             .request(QueryRoute::getEvents));
    EXPECT_EQ(jd["path"], "/api/qor/getEvents");
    EXPECT_EQ(items(jd), (Items{{"startJD", "2460310.5"}, {"endJD", "2460311.5"}}));

    // FixedSpice gives 100.5 and 86500.5 for the two ends, sent as 101 and 86501. Rounding halves
    // to even would give 100 and 86500.
    const auto sclk = send(
        builder().database(HaldenQueryDatabase::qorDB).token("T").filter(filter).request(QueryRoute::getEvents));
    EXPECT_EQ(items(sclk), (Items{{"startsclk", "101"}, {"endsclk", "86501"}})); // halves away from zero

    // Only builds the request and sends nothing. The filter is taken by value and the clock value
    // is passed in, so each case changes one thing at a time.
    auto qorFailure = [&](HaldenQueryFilter f, std::optional<double> spice) {
        return failure([&] {
            builder(spice).database(HaldenQueryDatabase::qorDB).token("T").filter(f).request(QueryRoute::getEvents);
        });
    };
    // Three ways a conversion can fail: no count at all, a count that is not finite, and a finite
    // count far beyond what a 64-bit integer can hold.
    EXPECT_EQ(qorFailure(filter, std::nullopt)->errorCase(), Case::timeConversionError);
    EXPECT_EQ(qorFailure(filter, INFINITY)->errorCase(), Case::timeConversionError);
    EXPECT_EQ(qorFailure(filter, 1e300)->errorCase(), Case::timeConversionError);
    // The clock value 1.0 converts without trouble, so the error here comes from the start time:
    // with fractional seconds it isn't taken, and the range is left without a start.
    HaldenQueryFilter fractional = filter;
    fractional.constraints[0].value = "2024-01-01T00:00:00.5Z";
    const auto missing = qorFailure(fractional, 1.0);
    EXPECT_EQ(missing->description(), "Missing Data: Query time range has not been defined!");
    // 06:00 at an offset of +06:00 is midnight UTC, so the end must again be 2460311.5. The case
    // also shows that lessThanOrEqual sets the end just as lessThan does.
    HaldenQueryFilter offset = filter;
    offset.constraints[1] = eventTime(HaldenQueryOperator::lessThanOrEqual, "2024-01-02T06:00:00+06:00");
    EXPECT_EQ(items(send(builder().database(HaldenQueryDatabase::qorDB).token("T").filter(offset).timeIsJD(true)
                             .request(QueryRoute::getEvents)))[1],
              (std::pair<std::string, std::string>{"endJD", "2460311.5"}));
}

TEST_F(Wire, AnswersThroughCheck) {
    // The body goes into the URL as given, so callers must percent-encode it: "%7B%7D" comes back
    // as "{}". An empty body leaves the parameter out, and the server then answers with no
    // content.
    auto answer = [&](int code, std::string body = {}) {
        HTTPRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/status/" + std::to_string(code);
        if (!body.empty())
            request.url += "?body=" + body;
        return HTTPResponseStatus::check(HaldenHTTPClient::shared().send(request));
    };
    auto errorOf = [](const HTTPResponseStatus::CheckResult& result) {
        return std::get<HaldenQueryError>(result).description();
    };
    // Success covers the 2xx range and not just 200: 204 gives empty data, and 299 hands over its
    // body unchanged.
    EXPECT_TRUE(std::get<Support::Data>(answer(204)).empty());
    EXPECT_EQ(std::get<Support::Data>(answer(299, "%7B%7D")), Support::Data(std::string_view("{}")));
    // The three 401 answers take different paths: the reason "Unauthorized" has an error of its
    // own, another reason is passed on as text, and no body falls back to the name of the status.
    EXPECT_EQ(errorOf(answer(401, "%7B%22reason%22:%22Unauthorized%22%7D")), "Anauthorized Server Access");
    EXPECT_EQ(errorOf(answer(401, "%7B%22reason%22:%22Expired%22%7D")), "Server error: Expired");
    EXPECT_EQ(errorOf(answer(401)), "Received HTTP error: Unauthorized");
    EXPECT_EQ(errorOf(answer(404, "%7B%22reason%22:%22x%22%7D")), "Not found");
    EXPECT_EQ(errorOf(answer(500)), "Internal server error: Don't know yet");
    // The Location header points to port 1, so a client that followed it would end in a transport
    // error instead of returning this answer.
    EXPECT_EQ(errorOf(answer(302)), "Received HTTP error: Found"); // not followed
    // The body is not JSON, so no reason can be read from it, and that decoding failure is what
    // the caller sees.
    EXPECT_EQ(std::get<HaldenQueryError>(answer(418, "teapot")).errorCase(), Case::dataDecodingError);
}

TEST_F(Wire, TransportFailures) {
    {
        // A server that accepts the connection and closes it without a word.
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port lets the system choose a free one; getsockname then writes the chosen
        // port back into address for the URL below.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        // The socket is listening before this thread starts, so the client's connection waits in
        // the queue even if accept is called later.
        std::thread dropper([listener] {
            const int connection = accept(listener, nullptr, nullptr);
            // Reading first makes the server wait for the client's request before it closes the
            // connection.
            char buffer[256];
            (void)!recv(connection, buffer, sizeof buffer, 0);
            close(connection);
        });
        HTTPRequest dropped;
        dropped.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/api/user/token";
        try {
            HaldenHTTPClient::shared().send(dropped);
            // Records the failure without returning. FAIL would leave the function while dropper
            // is still joinable, and destroying such a thread ends the process.
            ADD_FAILURE() << "a dropped connection gave an answer";
        } catch (const URLError& e) {
            EXPECT_EQ(e.code(), URLError::unknown);
        }
        // The thread has to finish before the listener is closed, because its accept call uses
        // that socket.
        dropper.join();
        close(listener);
    }

    HTTPRequest refused;
    refused.url = "http://127.0.0.1:1/api/x";
    try {
        HaldenHTTPClient::shared().send(refused);
        FAIL();
    } catch (const URLError& e) {
        EXPECT_EQ(e.code(), URLError::cannotConnectToHost);
        // convert reads the exception now being handled, so it has to be called inside the catch
        // block. It maps the transport code to the case that the application shows.
        EXPECT_EQ(HaldenQueryError::convert(std::current_exception(), "data").errorCase(), Case::couldNotConnectToHost);
    }
    HTTPRequest other;
    // The URL names the port of the running server, so the failure can't come from a closed port;
    // the scheme is what the client refuses.
    other.url = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_THROW(HaldenHTTPClient::shared().send(other), URLError);
    // The stop is requested before the send, to an address that refuses connections. The code must
    // be cancelled and not cannotConnectToHost.
    std::stop_source stop;
    stop.request_stop();
    try {
        HaldenHTTPClient::shared().send(refused, stop.get_token());
        FAIL();
    } catch (const URLError& e) {
        EXPECT_EQ(e.code(), URLError::cancelled);
    }
}

// One client goes through three stages: no authority, the right authority with the wrong name, and
// the right authority with the right name. Only the last may reach the token route.
TEST(WireTLS, VerifiedAgainstTheGivenAuthorityOnly) {
    const auto certificate = makeCertificate("halden.test");
    TestServer server(&certificate);
    const auto defaults = std::make_shared<TestDefaults>();
    HaldenHTTPClient client;
    // Each entry sends connections for a name and port 443 to the local server. The URL keeps the
    // original name, so the certificate is still checked against halden.test or other.test and not
    // against 127.0.0.1.
    client.setConnectTo({"halden.test:443:127.0.0.1:" + std::to_string(server.port()),
                         "other.test:443:127.0.0.1:" + std::to_string(server.port())});
    auto tokenRequest = [&](const std::string& host) {
        return HaldenRequestBuilder(HaldenQueryDatabase::haldenDB, host, 8080, server.user, defaults, nullptr)
            .password(server.password)
            .tokenRequest();
    };
    // The code, and beside it the transport's text, so that a failure explains itself.
    auto outcome = [&](const std::string& host) -> std::pair<int, std::string> {
        try {
            client.send(tokenRequest(host));
        } catch (const URLError& e) {
            return {e.code(), e.what()};
        }
        return {0, "answered"};
    };
    // Port 8080 was passed in but does not appear: for this host the builder writes https without
    // a port, which means 443, the port the connect entries match.
    EXPECT_EQ(tokenRequest("halden.test").url, "https://halden.test/api/user/token");
    const auto untrusted = outcome("halden.test");
    EXPECT_EQ(untrusted.first, URLError::serverCertificateUntrusted) << untrusted.second;
    // The certificate is self-signed, so it can serve as its own authority. The name check stays
    // separate: other.test fails next although the signer is now known.
    client.setCAFile(certificate.certFile);
    const auto otherName = outcome("other.test");
    EXPECT_EQ(otherName.first, URLError::serverCertificateUntrusted) << otherName.second;
    EXPECT_EQ(server.tokenRequests(), 0);
    const auto response = client.send(tokenRequest("halden.test"));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(server.tokenRequests(), 1);
    std::filesystem::remove_all(certificate.directory);
}

TEST(WireTLS, AnUnreadableAuthorityFileLeavesTheServerUnverifiable) {
    const auto certificate = makeCertificate("halden.test");
    TestServer server(&certificate);
    // Placed in the certificate's directory, so that the remove_all at the end takes it away too.
    const std::string notACertificate = certificate.directory + "/not-a-certificate.pem";
    std::FILE* file = std::fopen(notACertificate.c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs("no certificate in here\n", file);
    std::fclose(file);
    // One path doesn't exist and the other holds text but no certificate. Both must end as an
    // untrusted server, with the path in the message to show which file was at fault.
    for (const auto& path : {certificate.directory + "/missing.pem", notACertificate}) {
        SCOPED_TRACE(path);
        HaldenHTTPClient client;
        client.setConnectTo({"halden.test:443:127.0.0.1:" + std::to_string(server.port())});
        client.setCAFile(path);
        HTTPRequest request;
        request.url = "https://halden.test/api/user/token";
        try {
            client.send(request);
            ADD_FAILURE() << "verified against an unreadable file";
        } catch (const URLError& e) {
            EXPECT_EQ(e.code(), URLError::serverCertificateUntrusted) << e.what();
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    // Neither attempt got as far as an HTTP request, so no data was sent over an unverified
    // connection.
    EXPECT_EQ(server.requests(), 0);
    std::filesystem::remove_all(certificate.directory);
}

TEST_F(Wire, TheTimeOutIsAnIdleLimit) {
    HTTPRequest trickle;
    // Bytes every few milliseconds for two and a half times the limit: a
    // limit of the whole transfer cuts it, an idle limit does not. The limit
    // is wide, so that a loaded machine's pauses stay far inside it.
    trickle.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/trickle/5000";
    trickle.timeoutInterval = 2.0;
    const auto response = HaldenHTTPClient::shared().send(trickle);
    EXPECT_EQ(response.statusCode, 200);
    // Five seconds at one byte per five milliseconds or so would give up to about a thousand
    // bytes. The low bound only shows that the answer came in many pieces.
    EXPECT_GT(response.body.size(), 10u);

    // A request that waits at the server until the client gives up.
    server.holdAnswers();
    HTTPRequest held;
    held.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/hold";
    held.timeoutInterval = 0.5;
    try {
        HaldenHTTPClient::shared().send(held);
        ADD_FAILURE() << "an idle request did not time out";
    } catch (const URLError& e) {
        EXPECT_EQ(e.code(), URLError::timedOut) << e.what();
    }
    // The client has given up, but the handler still waits on the server; this lets it finish.
    server.releaseAnswers();
}

TEST_F(Wire, HeadersWithLineBreaksOrNULAreNeverSent) {
    // Returns the error case, or nothing if the request went through.
    auto refusal = [](const HTTPRequest& request) -> std::optional<Case> {
        const auto error = failure([&] { HaldenHTTPClient::shared().send(request); });
        return error ? std::optional(error->errorCase()) : std::nullopt;
    };
    // The builder accepts this token and puts it into the header, so the refusal has to come from
    // the HTTP client's own check.
    const auto injected = builder().token("abc\r\nX-Injected: yes").id(1).request(QueryRoute::getPacket);
    EXPECT_EQ(refusal(injected), Case::failedToBuildRequest);
    // Values and names are tried with a line break and with NUL. Strings holding a NUL need an
    // explicit length, since construction from a plain literal would stop at it.
    const std::pair<std::string, std::string> headers[] = {
        {"x-value", "a\rb"}, {"x-value", "a\nb"}, {"x-value", std::string("a\0b", 3)},
        {"x-na\nme", "v"}, {std::string("x-na\0me", 8), "v"},
    };
    for (const auto& header : headers) {
        HTTPRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/api/echo";
        request.headers = {header};
        EXPECT_EQ(refusal(request), Case::failedToBuildRequest);
    }
    EXPECT_EQ(server.requests(), 0);
    // The counterpart: spaces and tabs inside a value are allowed and must arrive unchanged, so
    // the check can't simply refuse control characters.
    HTTPRequest plain;
    plain.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/api/echo";
    plain.headers = {{"x-value", "a b\tc"}};
    EXPECT_EQ(send(plain)["headers"]["x-value"], "a b\tc");
}

TEST_F(Wire, AnswersAboveTheSizeLimitAreRefused) {
    // A client of its own, so that the small limit does not stay on the shared one for other
    // tests.
    HaldenHTTPClient client;
    EXPECT_EQ(HaldenHTTPClient::defaultMaximumResponseSize, size_t(256) << 20);
    client.setMaximumResponseSize(4000);
    struct Row {
        const char* path;
        bool refused;
    };
    // The limit is inclusive: 4000 bytes pass and 4001 do not. A chunked answer announces no
    // length, so there the limit can only be applied to the bytes as they arrive.
    const Row rows[] = {
        {"/bytes/4000", false}, {"/bytes/4000?chunked=1", false}, {"/bytes/4001", true}, {"/bytes/9000?chunked=1", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        HTTPRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(server.port()) + row.path;
        try {
            EXPECT_EQ(client.send(request).body.size(), 4000u);
            EXPECT_FALSE(row.refused);
        } catch (const URLError& e) {
            EXPECT_TRUE(row.refused) << e.what();
            EXPECT_EQ(e.code(), URLError::dataLengthExceedsMaximum);
            EXPECT_STREQ(e.what(), "The server's answer is larger than the limit of 4000 bytes");
        }
    }
}

TEST_F(Wire, ARefusedTransferSettingEndsTheRequest) {
    // libcurl takes no text longer than 8,000,000 bytes.
    HTTPRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/api/" + std::string(8'000'001, 'a');
    try {
        HaldenHTTPClient::shared().send(request);
        ADD_FAILURE() << "an unusable URL was sent";
    } catch (const URLError& e) {
        // Only the prefix is fixed, so the detail after it may vary.
        EXPECT_EQ(std::string(e.what()).rfind("The request could not be set up: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(Wire, MethodsThatAreNoTokenAndURLsWithNULAreNeverSent) {
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    auto refusal = [](const HTTPRequest& request) -> std::optional<Case> {
        const auto error = failure([&] { HaldenHTTPClient::shared().send(request); });
        return error ? std::optional(error->errorCase()) : std::nullopt;
    };
    // A method has to be a token in the HTTP sense, which rules out line breaks, NUL, spaces and
    // the empty string. Any of the first three could otherwise alter or cut the request line.
    for (const std::string& method : {std::string("GET\r\nX-Injected: yes"), std::string("GET\nX"), std::string("G\0T", 3),
                                      std::string("GET /x"), std::string()}) {
        HTTPRequest request;
        request.method = method;
        request.url = base + "/api/echo";
        EXPECT_EQ(refusal(request), Case::failedToBuildRequest);
    }
    HTTPRequest cut;
    // The 20 characters are "/api/echo", the NUL and "/elsewhere". Read as a C string the URL
    // would end at the NUL and look valid, so a request to a shortened path would go out
    // unnoticed.
    cut.url = base + std::string("/api/echo\0/elsewhere", 20);
    EXPECT_EQ(refusal(cut), Case::failedToBuildRequest);
    EXPECT_EQ(server.requests(), 0);
    HTTPRequest plain;
    plain.method = "GET";
    plain.url = base + "/api/echo";
    EXPECT_EQ(send(plain)["headers"].is_object(), true);
}
