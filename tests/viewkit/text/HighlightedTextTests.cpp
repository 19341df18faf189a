/*
 * Checks the two steps that mark search matches in a text. The first splits the text into styled
 * runs, and the second turns those runs into HTML with colours taken from a palette.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "viewkit/text/HighlightedText.hpp"

using ViewKit::TextRun;
using Style = TextRun::Style;

TEST(HighlightedText, EmphasisesEveryMatchCaseInsensitively) {
    const struct {
        QString search;
        QString text;
        std::vector<TextRun> runs;
    } cases[] = {
        {"ab", "xAByab",
         {{"x", Style::secondary}, {"AB", Style::emphasised}, {"y", Style::secondary}, {"ab", Style::emphasised},
          {"", Style::secondary}}},
        {"", "xAByab", {{"xAByab", Style::plain}}},
        {"zz", "xAByab", {{"xAByab", Style::secondary}}},
        // A match is not searched again inside the previous one.
        {"aa", "aaa", {{"", Style::secondary}, {"aa", Style::emphasised}, {"a", Style::secondary}}},
        {"AB", "ab", {{"", Style::secondary}, {"ab", Style::emphasised}, {"", Style::secondary}}},
    };
    // Once there is a match, secondary and emphasised runs alternate and a secondary run stands at
    // both ends, even if empty. The emphasised run keeps the spelling of the text, not of the
    // search.
    for (const auto& c : cases)
        EXPECT_EQ(ViewKit::highlightedText(c.search, c.text), c.runs) << c.search.toStdString();
}

TEST(HighlightedText, DrawsTheRunsAsRichText) {
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor("#112233"));
    palette.setColor(QPalette::PlaceholderText, QColor("#445566"));
    // The match contains "<", which must be escaped as "&lt;" or the label would read it as
    // markup.
    const auto html = ViewKit::richText(ViewKit::highlightedText("a<", "xa<y"), palette);
    EXPECT_EQ(html, "<span style=\"color:#445566\">x</span><b style=\"color:#112233\">a&lt;</b>"
                    "<span style=\"color:#445566\">y</span>");
    QLabel label;
    label.setText(html);
    // The label keeps its automatic format, so the HTML is drawn as such only if Qt recognises it
    // as rich text.
    EXPECT_EQ(label.textFormat(), Qt::AutoText);
    EXPECT_TRUE(Qt::mightBeRichText(label.text()));
}
