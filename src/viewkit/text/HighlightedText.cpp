/*
 * Cuts a text into styled runs around the matches of a search text, then turns such runs into
 * HTML.
 */
#include "viewkit/text/HighlightedText.hpp"

namespace ViewKit {

std::vector<TextRun> highlightedText(const QString& searchText, const QString& text) {
    // An empty needle would match at `from` with length 0, so the loop below would never advance.
    if (searchText.isEmpty()) return {{text, TextRun::Style::plain}};
    const QString needle = searchText.toLower();
    std::vector<TextRun> runs;
    qsizetype from = 0;
    for (;;) {
        const auto match = text.indexOf(needle, from, Qt::CaseInsensitive);
        if (match < 0) break;
        // This run may be empty: "ab" in "abab" gives "", "ab", "", "ab", "".
        runs.push_back({text.mid(from, match - from), TextRun::Style::secondary});
        runs.push_back({text.mid(match, needle.size()), TextRun::Style::emphasised});
        from = match + needle.size();
    }
    runs.push_back({text.mid(from), TextRun::Style::secondary});
    return runs;
}

QString richText(const std::vector<TextRun>& runs, const QPalette& palette) {
    const QString primary = palette.color(QPalette::WindowText).name();
    const QString secondary = palette.color(QPalette::PlaceholderText).name();
    QString html;
    for (const auto& run : runs) {
        // Escaping comes before the tags are added, so a "<" in the text shows as a character.
        const QString text = run.text.toHtmlEscaped();
        switch (run.style) {
        case TextRun::Style::plain:
            html += text;
            break;
        case TextRun::Style::secondary:
            // The two-argument arg() substitutes in one pass, so a "%1" inside the text stays as
            // it is.
            html += QString("<span style=\"color:%1\">%2</span>").arg(secondary, text);
            break;
        case TextRun::Style::emphasised:
            html += QString("<b style=\"color:%1\">%2</b>").arg(primary, text);
            break;
        }
    }
    return html;
}

} // namespace ViewKit
