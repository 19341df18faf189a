/*
 * Checks how the credits are read from JSON and how the contributors are turned into a sentence.
 * Decoding demands all three lists and a name in each record, while a url may be absent and
 * unknown keys are passed over. The sentence is built from the contributors alone, sorted for
 * reading and not by bytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Support/core/coding/DecodingError.hpp"
#include "app/about/Credits.hpp"

using Corvale::Credits;

TEST(Credits, ReadsTheThreeListsAndIgnoresOtherKeys) {
    const auto credits = Credits::decode(R"({
        "project": [{"name": "Mara", "url": "https://example.org/mara", "role": "lead"}, {"name": "Ivo"}],
        "contributors": [{"name": "Zed", "url": null}],
        "testers": [],
        "sponsors": [1, 2]
    })");
    ASSERT_EQ(credits.project.size(), 2u);
    EXPECT_EQ(credits.project[0].name, "Mara");
    EXPECT_EQ(credits.project[0].url, "https://example.org/mara");
    // A missing url and a url of null both end up as no value.
    EXPECT_EQ(credits.project[1].url, std::nullopt);
    ASSERT_EQ(credits.contributors.size(), 1u);
    EXPECT_EQ(credits.contributors[0].url, std::nullopt);
    EXPECT_TRUE(credits.testers.empty());
}

TEST(Credits, RejectsRecordsThatAreNotCredits) {
    const char* bad[] = {
        R"({"project": [], "contributors": []})",                        // no "testers"
        R"({"project": [], "contributors": [], "testers": null})",       // null list
        R"({"project": {}, "contributors": [], "testers": []})",         // not a list
        R"({"project": [{"url": "x"}], "contributors": [], "testers": []})", // no name
        R"({"project": [], "contributors": [], )",                        // broken JSON
    };
    // Each text fails for its own reason, and even the broken JSON must surface as a
    // DecodingError, not as the parser's own exception.
    for (const auto* json : bad)
        EXPECT_THROW(Credits::decode(json), Support::DecodingError) << json;
}

TEST(Credits, ContributorsAreSortedByCollationAndJoinedAsAList) {
    struct Case {
        std::vector<std::string> names;
        std::string sentence;
    };
    // By bytes, "Eva" would come before "ada" and "Émile" last. Collation puts "ada" first and
    // "Émile" before "Eva", since m sorts before v and the accent weighs less than the letters.
    // Two names are joined by "and" alone; four also take a comma before it.
    const Case cases[] = {
        {{}, ""},
        {{"Ana"}, "Ana"},
        {{"Bo", "ana"}, "ana and Bo"},
        {{"Émile", "Zoë", "Eva", "ada"}, "ada, Émile, Eva, and Zoë"},
    };
    for (const auto& c : cases) {
        Credits credits;
        for (const auto& name : c.names)
            credits.contributors.push_back({name, std::nullopt});
        EXPECT_EQ(credits.contributorsSentence(), c.sentence);
    }
}

TEST(Credits, TheShippedFileHasTheThreeKeysAndNoNames) {
    // Read from the source tree, so the test does not depend on the directory it is started in.
    std::ifstream file(std::string(CORVALE_SOURCE_DIR) + "/resources/app/Credits.json");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    const auto credits = Credits::decode(text.str());
    // Decoding throws when a list is missing, so getting here already proves that the three keys
    // exist.
    EXPECT_TRUE(credits.project.empty() && credits.contributors.empty() && credits.testers.empty());
}
