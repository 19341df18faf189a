#pragma once
// A text with the matches of a search text emphasised, as the searchable
// lists show their entries: the matches (found case-insensitively, each
// search going on after the previous match) in the primary colour and bold,
// the text between and after them in the secondary colour. An empty search
// text leaves the text plain. The runs are drawn as rich text.
//
//   auto runs = ViewKit::highlightedText("ab", "xAByab");
//   // x, AB (emphasised), y, ab (emphasised), and an empty rest
//   label->setText(ViewKit::richText(runs, label->palette()));

#include <QPalette>
#include <QString>

#include <vector>

namespace ViewKit {

struct TextRun {
    enum class Style { plain, secondary, emphasised };
    QString text;
    Style style = Style::plain;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

std::vector<TextRun> highlightedText(const QString& searchText, const QString& text);

// The runs as rich text in the palette's colours (window text as primary,
// placeholder text as secondary).
QString richText(const std::vector<TextRun>& runs, const QPalette& palette);

} // namespace ViewKit
