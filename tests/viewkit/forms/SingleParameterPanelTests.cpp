/*
 * Checks how a single typed value travels from a parameter to the text field and back to the
 * caller. The model turns the parameter into its initial text, through a formatter if one is
 * given, and parses typed text into a parameter of the same kind. The dialog puts that model
 * behind a field with OK and Cancel. It is shown through a shared boolean state, which it clears
 * before it hands the result, or nothing, to the callback.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "viewkit/forms/SingleParameterPanelView.hpp"

using ViewKit::SingleParameterDialog;
using Model = ViewKit::SingleParameterPanelViewModel;
using Parameter = Model::Parameter;

TEST(SingleParameterPanel, InitialTexts) {
    // Minimum and maximum are both 2, so the formatter pads as well as rounds: 3 becomes "3.00".
    Support::NumberFormatter twoDigits;
    twoDigits.setMinimumFractionDigits(2);
    twoDigits.setMaximumFractionDigits(2);
    const struct {
        Parameter parameter;
        std::optional<Support::NumberFormatter> formatter;
        QString text;
    } cases[] = {
        {Parameter::intParameter(42), {}, "42"},
        {Parameter::intParameter(-7), {}, "-7"},
        {Parameter::doubleParameter(2.5), {}, "2.500000"},
        {Parameter::floatParameter(0.1f), {}, "0.100000"},
        {Parameter::intParameter(std::nullopt), {}, ""},
        {Parameter::doubleParameter(std::nullopt), twoDigits, ""},
        {Parameter::doubleParameter(2.5), twoDigits, "2.50"},
        {Parameter::intParameter(3), twoDigits, "3.00"},
        {Parameter::stringParameter("Tavo"), {}, "Tavo"},
        {Parameter::stringParameter("Tavo"), twoDigits, ""},
        {Parameter::stringParameter(std::nullopt), {}, ""},
    };
    // Without a formatter, floating-point values get six decimals. A missing value gives empty
    // text with or without a formatter, and so does a string combined with a number formatter.
    for (const auto& c : cases) EXPECT_EQ(Model(c.parameter, {}, {}, c.formatter).text, c.text) << c.text.toStdString();
}

TEST(SingleParameterPanel, Parsing) {
    const Model integer(Parameter::intParameter(0), {}, {}, {});
    const struct {
        const char* text;
        std::optional<int64_t> value;
    } integers[] = {
        {"+42", 42}, {"-0", 0}, {"42", 42}, {" 42", {}}, {"42 ", {}}, {"1,2", {}}, {"", {}}, {"+", {}},
        {"2.5x", {}}, {"2.5", {}}, {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", {}}, {"+-1", {}}, {"٤٢", {}},
    };
    // The whole text must be an integer: surrounding spaces, separators, a fraction or a second
    // sign give no value, and so do non-ASCII digits. Both ends of the int64_t range parse, while
    // one past the maximum gives nothing instead of wrapping.
    for (const auto& c : integers) EXPECT_EQ(integer.parse(c.text).intValue(), c.value) << c.text;

    const Model real(Parameter::doubleParameter(0), {}, {}, {});
    const struct {
        const char* text;
        std::optional<double> value;
    } doubles[] = {{"2.5", 2.5}, {"-0.25", -0.25}, {"+1e3", 1000}, {"2,5", {}}, {" 2.5", {}}, {"2.5x", {}}, {"", {}},
                   // As strtod reads them: hexadecimal; beyond the range infinity or zero.
                   {"0x10", 16}, {"1e400", INFINITY}, {"-1e400", -INFINITY}, {"1e-400", 0}, {"++1", {}},
                   {"\t1", {}}};
    // Leading white space is refused here although strtod itself would skip it, so " 2.5" and a
    // leading tab give no value.
    for (const auto& c : doubles) EXPECT_EQ(real.parse(c.text).doubleValue(), c.value) << c.text;
    const Model single(Parameter::floatParameter(0), {}, {}, {});
    EXPECT_EQ(single.parse("0.1").floatValue(), 0.1f);
    EXPECT_EQ(single.parse("0x10").floatValue(), 16.0f);
    // 1e40 fits a double but exceeds the float range, so the unformatted float parser returns
    // infinity.
    EXPECT_EQ(single.parse("1e40").floatValue(), INFINITY);

    Support::NumberFormatter formatter;
    const Model formattedInteger(Parameter::intParameter(0), {}, {}, formatter);
    // With a formatter an integer parameter still takes whole numbers only: "12" gives 12, but
    // "1.5" is not rounded or cut to 1.
    EXPECT_EQ(formattedInteger.parse("1.5").intValue(), std::nullopt);
    EXPECT_EQ(formattedInteger.parse("12").intValue(), 12);
    EXPECT_EQ(formattedInteger.parse("1e30").intValue(), std::nullopt);
    const Model formattedText(Parameter::stringParameter(""), {}, {}, formatter);
    // A string parameter bypasses the formatter when parsing, so the text comes back unchanged.
    EXPECT_EQ(formattedText.parse("1.5 mm").stringValue(), "1.5 mm");
    // With a formatter a float that is out of range gives no value, unlike the infinity returned
    // without one.
    EXPECT_EQ(Model(Parameter::floatParameter(0), {}, {}, formatter).parse("1e300").floatValue(), std::nullopt);

    // Equality compares the kind of parameter and not its value, so 1 and 2 are equal as integers,
    // while integer 1 and double 1 differ. Don't use it to detect an edited value.
    EXPECT_EQ(Parameter::intParameter(1), Parameter::intParameter(2));
    EXPECT_FALSE(Parameter::intParameter(1) == Parameter::doubleParameter(1));
    EXPECT_EQ(Parameter::intParameter(1).doubleValue(), std::nullopt);
}

TEST(SingleParameterPanel, DialogRoutesOkAndCancel) {
    auto shown = ViewKit::State<bool>::make(true);
    std::vector<std::optional<int64_t>> received;
    // Starts as true so that the later false can only come from the callback, which reads the
    // state at the moment it is called.
    bool shownWhenCalled = true;
    auto* dialog = SingleParameterDialog::forInt(shown->binding(), 42, QString("Gain:"), QString("dB"), {},
                                                 [&](std::optional<int64_t> v) {
                                                     shownWhenCalled = shown->value();
                                                     received.push_back(v);
                                                 });
    dialog->show();
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    QLineEdit* field = dialog->panel()->field();
    EXPECT_EQ(field->text(), "42");
    // Selecting everything makes the typed "+17" replace the initial "42" instead of being added
    // to it.
    field->selectAll();
    QTest::keyClicks(field, "+17");
    QTest::mouseClick(dialog->panel()->okButton(), Qt::LeftButton);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], 17);
    EXPECT_FALSE(shownWhenCalled);
    EXPECT_FALSE(dialog->isVisible());
    // Closing only hides the dialog here; the test still owns it and has to delete it.
    delete dialog;

    // Cancel: every set callback gets nothing.
    shown->set(true);
    // The outer optional tells cancelling apart from accepting: one entry that is empty means that
    // the callback ran but got no text.
    std::vector<std::optional<QString>> texts;
    auto* text = SingleParameterDialog::forString(shown->binding(), QString("x"), {}, {}, {},
                                                  [&](std::optional<QString> v) { texts.push_back(v); });
    text->show();
    QTest::mouseClick(text->panel()->cancelButton(), Qt::LeftButton);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], std::nullopt);
    EXPECT_FALSE(shown->value());
    delete text;
}
