#pragma once
// The people behind the application, as the About window's credits pane
// shows them: read from the shipped "Credits.json", one object with the
// required lists "project", "contributors" and "testers" of {"name", "url"}
// (the url may be absent or null; other keys are ignored). The code
// contributors show as one sentence: the names sorted by the locale's
// collation and joined by its list format ("A, B, and C" in US English).
//
//   auto credits = Corvale::Credits::decode(json);   // Support::DecodingError
//   auto line = credits.contributorsSentence();       // "Ana and Bo"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Support {
class Decoder;
class Encoder;
} // namespace Support

namespace Corvale {

struct Credits {
    struct Contributor {
        std::string name;
        std::optional<std::string> url;

        void encode(Support::Encoder& encoder) const;
        static Contributor decode(const Support::Decoder& decoder);
    };

    std::vector<Contributor> project;
    std::vector<Contributor> contributors;
    std::vector<Contributor> testers;

    void encode(Support::Encoder& encoder) const;
    static Credits decode(const Support::Decoder& decoder);
    // Throws Support::DecodingError for text that is no credits record.
    static Credits decode(std::string_view json);

    // The contributors' names sorted and joined for the locale (ICU names,
    // "en_US" by default); empty for no contributors.
    std::string contributorsSentence(const char* locale = "en_US") const;
};

} // namespace Corvale
