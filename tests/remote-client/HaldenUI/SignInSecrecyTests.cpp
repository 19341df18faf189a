// A sign-in over https keeps the password in the Secret Service only: not in
// a log at trace level, not in an alert, not in the stored accounts, not in
// any file in the clear.

#include <gtest/gtest.h>

#include <QSignalSpy>


#include <filesystem>
#include <fstream>
#include <sstream>

#include "PrivateKeyring.hpp"
#include "Support/core/coding/CodingBase64.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/core/errors/Logging.hpp"
#include "TestProviders.hpp"
#include "TestServer.hpp"
#include "remote-client/ui/AccountViewModel.hpp"
#include "TestLog/LogCapture.hpp"

using namespace HaldenUI;
using namespace HaldenUITests;
using HaldenQuery::AccountData;

namespace {

// Searches the raw bytes of every regular file below the folder and stops at the first hit. Each
// file is read whole, so a secret cannot be missed by falling across two reads. Sockets and other
// special files are passed over.
bool anyFileHolds(const std::filesystem::path& folder, const std::vector<std::string>& secrets) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const auto& secret : secrets)
            if (bytes.find(secret) != std::string::npos)
                return true;
    }
    return false;
}

} // namespace

TEST(SignInSecrecy, OverHTTPSThePasswordStaysInTheSecretService) {
    // Comes before anything that stores a password, so that a run without the private keyring ends
    // here.
    ASSERT_FALSE(privateKeyringHome().empty()) << noPrivateKeyring;
    const auto certificate = HaldenQueryTests::makeCertificate("halden.test");
    HaldenQueryTests::TestServer server(&certificate);
    server.password = "Corr3ct-h0rse:b@ttery";
    server.tokenText = "tok-secret-4711";
    HaldenQuery::HaldenHTTPClient client;
    client.setCAFile(certificate.certFile);
    // Connections to halden.test on port 443 go to the loopback server's own port, while the name
    // stays the one the certificate was made for.
    client.setConnectTo({"halden.test:443:127.0.0.1:" + std::to_string(server.port())});

    auto accounts = std::make_shared<MemoryAccountsProvider>();
    const auto account = AccountData::make(Support::UUID(), server.user, "halden.test", 8080);
    accounts->stored = {account};
    auto tokens = std::make_shared<KeychainTokenProvider>(client);
    const std::string wrong = "Wr0ng-h0rse:b@ttery";
    // The credentials as HTTP Basic authentication sends them. A leaked header would hold this
    // form, which a search for the plain password misses.
    auto base64 = [&](const std::string& password) {
        const std::string credentials = server.user + ":" + password;
        return Support::base64Encode(std::span(reinterpret_cast<const uint8_t*>(credentials.data()), credentials.size()));
    };
    const std::vector<std::string> secrets = {server.password, wrong, base64(server.password), base64(wrong),
                                              server.tokenText};

    // Capturing starts before the model exists, so its whole life is covered.
    TestLog::LogCapture log({"HaldenQuery", "HaldenUI"});
    std::vector<std::string> alertTexts;
    {
        AccountViewModel model(accounts, tokens);
        model.selectAccount(account->id());
        auto signIn = [&](const std::string& password) {
            // The spy is connected before the sign-in starts, or a quick signal could be missed.
            QSignalSpy finished(&model, &AccountViewModel::signInFinished);
            model.signIn(account, password);
            ASSERT_TRUE(finished.wait(5000));
            if (model.alert())
                alertTexts.push_back(model.alert()->title + "\n" + model.alert()->message.value_or(""));
        };
        signIn(wrong);
        ASSERT_EQ(alertTexts.size(), 1u);
        // Otherwise the alert of the wrong password could be collected again after the good
        // sign-in, and the count would no longer tell the two apart.
        model.clearAlert();
        signIn(server.password);
        EXPECT_TRUE(model.isSignedIn());
        EXPECT_EQ(alertTexts.size(), 1u);
        QSignalSpy verified(&model, &AccountViewModel::verificationFinished);
        tokens->resetAccessToken(*account);
        model.setHost("halden.test "); // an edit, then a verification that fails
        model.verifyAccount();
        // The signal may already have come during verifyAccount(); wait() would then wait for
        // another one and time out.
        if (verified.isEmpty()) {
            ASSERT_TRUE(verified.wait(5000));
        }
    }
    // Shows that the password really went out in the encoded form searched for below.
    EXPECT_EQ(server.lastAuthorization(), "Basic " + base64(server.password));
    EXPECT_EQ(password(*account), server.password);

    const std::string logged = log.text();
    // A known message must be in the log, because the searches below would also pass on an empty
    // one.
    EXPECT_NE(logged.find("Failed to sign in"), std::string::npos) << logged;
    for (const auto& secret : secrets) {
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
        for (const auto& text : alertTexts)
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    // Nothing in the stored accounts, nothing in the clear in any file of the
    // keyring's home (the keyring file itself is encrypted).
    const std::string stored = Support::JSONEncoder().encode(accounts->stored);
    for (const auto& secret : secrets)
        EXPECT_EQ(stored.find(secret), std::string::npos);
    // Runs while the password is still in the keyring; after deletePassword() the search would
    // prove little.
    EXPECT_FALSE(anyFileHolds(privateKeyringHome(), secrets));
    deletePassword(*account);
    std::filesystem::remove_all(certificate.directory);
}
