/*
 * Checks which document a viewer window shows, with its project and time set-up, and which
 * spectrometer the instruments window opens. The choice takes an optional located project id, the
 * open documents, the time set-ups keyed by project id and the current document. The table writes
 * each of these as characters, which the loop turns into real objects before comparing the result.
 * Every case builds its own documents, so no state passes from one to the next.
 */
#include <gtest/gtest.h>

#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "app/appmodel/ViewerDocumentChoice.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"

using namespace Corvale;
using Form = ViewerDocumentChoice::Form;

namespace {

// Two open documents and one that was closed; which have loaded (a time
// set-up entered under their project) varies per case.
struct Documents {
    std::shared_ptr<CorvaleDocument> first = CorvaleDocument::makeNew();
    std::shared_ptr<CorvaleDocument> second = CorvaleDocument::makeNew();
    std::shared_ptr<CorvaleDocument> closed = CorvaleDocument::makeNew();
    // Members are initialised in declaration order, so this list has to stay below the two
    // documents it copies. The closed one is left out, which is all that makes it closed here.
    std::vector<std::shared_ptr<CorvaleDocument>> open{first, second};

    const std::shared_ptr<CorvaleDocument>& named(char which) const {
        // The static null pointer gives the returned reference something that outlives the call.
        // '-' ends up here and so stands for no document, both as the current one and as the
        // expected one.
        static const std::shared_ptr<CorvaleDocument> none;
        return which == '1' ? first : which == '2' ? second : which == 'c' ? closed : none;
    }
};

TEST(ViewerDocumentChoice, TheLocatedDocumentWithATimeSetUpElseTheCurrentOneElseNothing) {
    struct Case {
        const char* what;
        char located;      // '1', '2', 'c' (the closed document), 'd' (a document's own id), '-' (no locator)
        const char* setUp; // the documents whose project has a time set-up
        char current;      // '1', '2', 'c', '-'
        Form form;
        char shown; // the document shown, '-' for none
    };
    const Case cases[] = {
        {"located and loaded", '1', "12", '2', Form::located, '1'},
        {"the second of two loaded documents stays when the first is current", '2', "12", '1', Form::located, '2'},
        {"no locator: the current document", '-', "12", '2', Form::current, '2'},
        {"no locator, no current document", '-', "12", '-', Form::empty, '-'},
        {"a closed document's locator falls back", 'c', "12", '1', Form::current, '1'},
        {"a closed document's locator without a current one", 'c', "12", '-', Form::empty, '-'},
        {"no time set-up yet: the current document", '1', "2", '2', Form::current, '2'},
        {"no time set-up yet for either", '1', "", '2', Form::empty, '-'},
        {"no time set-up and it is the current one", '1', "2", '1', Form::empty, '-'},
        {"a document object's own id names no document", 'd', "12", '2', Form::current, '2'},
        {"a closed current document is not shown", '-', "12c", 'c', Form::empty, '-'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Documents d;
        ViewerDocumentChoice::TimeSetups timeSetups;
        // "12" enters two set-ups and "" leaves the map empty. The letters must be '1', '2' or
        // 'c', because any other names a null document, which is dereferenced here.
        for (const char* which = c.setUp; *which; ++which) {
            const auto& project = d.named(*which)->project();
            timeSetups[project->id.read()] = std::make_shared<TimeSetup>(project);
        }
        std::optional<Support::UUID> locator;
        // Locators carry the project's id, so a document's own id has to match nothing and fall
        // back to the current document.
        if (c.located == 'd')
            locator = d.first->id();
        else if (c.located != '-')
            locator = d.named(c.located)->project()->id.read();

        // With locator '1', a set-up for '2' alone and '1' current, both steps fail and the result
        // is empty: the loaded document '2' is not picked just because it is available.
        const auto choice = ViewerDocumentChoice::choose(locator, d.open, timeSetups, d.named(c.current));
        EXPECT_EQ(choice.form, c.form);
        EXPECT_EQ(choice.document, d.named(c.shown));
        if (c.shown == '-') {
            EXPECT_FALSE(choice.project);
            EXPECT_FALSE(choice.timeSetup);
            // No document means no project to compare, and the checks below would dereference
            // null.
            continue;
        }
        EXPECT_EQ(choice.project, d.named(c.shown)->project());
        EXPECT_EQ(choice.timeSetup, timeSetups.at(choice.project->id.read())) << "the project's own time set-up";
    }
}

TEST(ViewerDocumentChoice, TheInstrumentsWindowOpensTheCurrentProjectsSpectrometerElseTavo) {
    EXPECT_EQ(instrumentsWindowSpectrometer(nullptr), Instruments::BuiltInIdentifier::tavo());
    const auto document = CorvaleDocument::makeNew();
    // Cleared explicitly, so the fallback is tested whatever spectrometer a new document starts
    // with.
    document->project()->spectrometerUUID.write(std::nullopt);
    EXPECT_EQ(instrumentsWindowSpectrometer(document), Instruments::BuiltInIdentifier::tavo());
    document->project()->spectrometerUUID.write(Instruments::BuiltInIdentifier::ruma());
    EXPECT_EQ(instrumentsWindowSpectrometer(document), Instruments::BuiltInIdentifier::ruma());
}

} // namespace
