/*
 * Drives the spectrometer definitions page through its widgets and checks the view model behind
 * it, in both directions. Model values must appear as scaled text or as shown and hidden rows, and
 * typed or chosen values must land in the model unscaled. Every test builds its own page, but the
 * steps inside a test build on each other, since a row has to be shown before it is edited. The
 * undo checks compare stack texts and positions around each edit.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "../PageControlsTesting.hpp"
#include "InstrumentsUI/spectrometer/SpectrometerDefinitionsView.hpp"
#include "viewkit/navigation/NavigationViewModel.hpp"

using namespace InstrumentsUI;
using namespace PageControlsTesting;
using Instruments::StretchParameterType;

namespace {

using Page = ShownPage<SpectrometerDefinitionsView>;

} // namespace

TEST(SpectrometerDefinitionsView, ShowsOneStretchRowPerDependence) {
    Page p;
    const struct {
        StretchParameterType type;
        bool fix, range, script;
    } cases[] = {{StretchParameterType::variable, false, true, false},
                 {StretchParameterType::script, false, false, true},
                 {StretchParameterType::fix, true, false, false}};
    // Stored in seconds, so 5e-7 reads as 500 ns. It is set before the loop to show that changing
    // the dependence leaves it alone.
    p.model->stretchParameter.set(5e-7);
    // The fix case comes last, so the row that was hidden for the first two cases is back when its
    // text is read below.
    for (const auto& c : cases) {
        choose(control<QComboBox>(p.view.get(), "Stretch Dependence"), QString::fromUtf8(Support::text(c.type).data()));
        EXPECT_EQ(isRowShown(p.view.get(), "Stretch"), c.fix);
        EXPECT_EQ(isRowShown(p.view.get(), "Stretch range"), c.range);
        EXPECT_EQ(isRowShown(p.view.get(), "Stretch Script"), c.script);
    }
    EXPECT_EQ(lineEdit(p.view.get(), "Stretch")->text(), "500 ns") << "the fixed value kept while hidden";
    EXPECT_EQ(items(control<QComboBox>(p.view.get(), "Stretch Dependence")),
              (QStringList{"Fix", "Variable", "Python Script"}));
}

TEST(SpectrometerDefinitionsView, UnitsPolarityAndUndo) {
    Page p;
    auto* page = p.view.get();
    p.model->sensitiveArea.set(0.0625f);
    // The model holds square metres: 0.0625 * 10000 = 625 cm². 0.0625 has an exact float value, so
    // the == comparison further down is reliable.
    EXPECT_EQ(lineEdit(page, "Area")->text(), "625 cm²");
    auto* polarity = control<QComboBox>(page, "Polarity");
    EXPECT_EQ(items(polarity), (QStringList{"Positive Polarity", "Negative Polarity", "Dual Polarity"}));
    // The stored codes do not follow the order of the entries: the first entry is 1 and the second
    // 0. The position in the box therefore cannot serve as the code.
    const std::pair<const char*, int64_t> codes[] = {
        {"Positive Polarity", 1}, {"Negative Polarity", 0}, {"Dual Polarity", 2}};
    for (const auto& [text, code] : codes) {
        choose(polarity, text);
        EXPECT_EQ(Support::rawValue(p.model->polarity()), code) << text;
    }

    auto* stack = undoStack(page);
    stack->clear();
    // The range row is shown only for the variable dependence, and one of the edits below types
    // into it.
    p.model->stretchParameterType.set(StretchParameterType::variable);
    const double rangeStart = p.model->stretchParameterRangeStart();
    const auto source = p.model->eventDataSource();
    // Starting from linear makes the choice of Reflectron a real change.
    p.model->spectrometerType.set(Instruments::SpectrometerType::linear);
    // Each entry pairs an undo text with an edit and a condition that holds for the value before
    // that edit. The undo text can differ from the row label, as with Area and Sensitive Area.
    expectEachUndoable(stack,
                       {
                           {"Spectrometer Type", [&] { choose(control<QComboBox>(page, "Type"), "Reflectron"); },
                            [&] { return p.model->spectrometerType() == Instruments::SpectrometerType::linear; }},
                           {"Stretch range", [&] { type(lineEdit(page, "Stretch range", 0), "100"); },
                            [&] { return p.model->stretchParameterRangeStart() == rangeStart; }},
                           {"Sensitive Area", [&] { type(lineEdit(page, "Area"), "1"); },
                            [&] { return p.model->sensitiveArea() == 0.0625f; }},
                           {"Is Articulatable", [&] { control<QCheckBox>(page, "Articulatable")->click(); },
                            [&] { return !p.model->isArticulatable(); }},
                           {"Data Source", [&] { choose(control<QComboBox>(page, "Data Source"), "CSV Data"); },
                            [&] { return p.model->eventDataSource() == source; }},
                       });
    p.model->stretchParameterType.set(StretchParameterType::fix);
    // The stretch edit moves the index up by one and its undo brings it back here, so any later
    // difference could only come from typing the name.
    const int before = stack->index();
    type(lineEdit(page, "Stretch"), "250");
    // A number typed without a unit counts as nanoseconds: 250 * 1e-9 = 2.5e-7.
    EXPECT_DOUBLE_EQ(p.model->stretchParameter(), 2.5e-7);
    EXPECT_EQ(stack->undoText(), "Stretch");
    stack->undo();
    EXPECT_EQ(lineEdit(page, "Stretch")->text(),
              QString::fromStdString(*InstrumentFormatter().stretchFormatter.string(p.model->stretchParameter())));
    QTest::keyClicks(lineEdit(page, "Name"), "Tav");
    EXPECT_EQ(p.model->name(), "UnknownTav") << "each keystroke is written";
    EXPECT_EQ(stack->index(), before) << "names register no undo step";
}

TEST(SpectrometerDefinitionsView, NotesTakeThreeToFiveLines) {
    Page p;
    auto* notes = p.view->notes();
    // This is the minimum of three lines, in spite of the variable's name. Seven lines of text
    // stop at five, so the growth is 5 - 3 = 2 line spacings.
    const int single = notes->height();
    notes->setPlainText("a\nb\nc\nd\ne\nf\ng");
    EXPECT_EQ(p.model->notes(), "a\nb\nc\nd\ne\nf\ng");
    const int tall = notes->height();
    EXPECT_GT(tall, single);
    const int line = notes->fontMetrics().lineSpacing();
    EXPECT_EQ(tall - single, 2 * line);
    EXPECT_EQ(SpectrometerDefinitionsView::searchKeywords()[5], "Stretch Range");
}
