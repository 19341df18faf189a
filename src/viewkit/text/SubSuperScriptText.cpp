/*
 * Parses a line with subscript and superscript groups into runs, and lays those runs out side by
 * side. Parsing happens once, in the constructor; measuring and painting then walk the same list
 * with the same fonts, so the size hint matches the width that is drawn.
 */
#include "viewkit/text/SubSuperScriptText.hpp"

#include <QFontMetricsF>
#include <QPainter>

namespace ViewKit {

// With a `baseLine` of 4, "H_{2}O" gives "H" in the environment font, "2" in the script font at -4
// and "O" in the body font. Text before a marker takes the environment font, and the remainder
// after the last group takes the body font.
std::vector<SubSuperScriptRun> subSuperScriptRuns(const QString& input, double baseLine) {
    using Font = SubSuperScriptRun::Font;
    std::vector<SubSuperScriptRun> runs;
    // Characters as code points, so a tail of "two characters" counts letters, not UTF-16 units.
    const QList<uint> all = input.toUcs4();
    auto text = [&](qsizetype from, qsizetype to) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(all.constData() + from), to - from);
    };
    qsizetype rest = 0;
    const qsizetype end = all.size();
    while (rest < end) {
        qsizetype marker = rest;
        while (marker < end && all[marker] != '_' && all[marker] != '^') ++marker;
        if (marker == end) break;
        runs.push_back({text(rest, marker), Font::environment, 0});
        // A marker with at most one character after it cannot hold a group, so the tail is
        // literal: "x_2" gives "x" and "_2". This also catches "x_{", which therefore is not
        // treated as an unclosed group.
        if (end - marker <= 2) {
            runs.push_back({text(marker, end), Font::body, 0});
            return runs;
        }
        if (all[marker + 1] != '{') {
            // Only the marker itself becomes a run here, and scanning resumes right after it:
            // "a_bc" gives "a", "_" and "bc".
            runs.push_back({text(marker, marker + 1), Font::body, 0});
            rest = marker + 1;
            continue;
        }
        qsizetype close = marker + 2;
        while (close < end && all[close] != '}') ++close;
        if (close == end) return {}; // an unclosed group empties the text
        runs.push_back({text(marker + 2, close), Font::script, all[marker] == '^' ? baseLine : -baseLine});
        rest = close + 1;
    }
    // This run is empty when the text ends with a group, and an empty input skips the loop and
    // yields just this one.
    runs.push_back({text(rest, end), Font::body, 0});
    return runs;
}

SubSuperScriptText::SubSuperScriptText(QString inputString, QFont bodyFont, QFont subScriptFont, double baseLine,
                                       QWidget* parent)
    : QWidget(parent), bodyFont_(std::move(bodyFont)), subScriptFont_(std::move(subScriptFont)), baseLine_(baseLine),
      runs_(subSuperScriptRuns(inputString, baseLine)) {}

const QFont& SubSuperScriptText::fontOf(const SubSuperScriptRun& run) const {
    switch (run.font) {
    // The widget's font is read at each call, so these runs follow a later setFont().
    case SubSuperScriptRun::Font::environment: return font();
    case SubSuperScriptRun::Font::body: return bodyFont_;
    case SubSuperScriptRun::Font::script: return subScriptFont_;
    }
    return font();
}

QSize SubSuperScriptText::sizeHint() const {
    double width = 0;
    double height = 0;
    for (const auto& run : runs_) {
        const QFontMetricsF metrics(fontOf(run));
        width += metrics.horizontalAdvance(run.text);
        // The offset counts twice because the line is centred: a height of 16 with an offset of 4
        // needs 24, whether the script is raised or lowered.
        height = std::max(height, metrics.height() + 2 * std::abs(run.baselineOffset));
    }
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void SubSuperScriptText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // The baseline lies half the body font's ascent below the middle: a height of 30 and an ascent
    // of 12 put it at 21.
    const double baseline = height() / 2.0 + QFontMetricsF(bodyFont_).ascent() / 2.0;
    double x = 0;
    for (const auto& run : runs_) {
        painter.setFont(fontOf(run));
        // Offsets count upwards but y grows downwards, hence the subtraction.
        painter.drawText(QPointF(x, baseline - run.baselineOffset), run.text);
        x += QFontMetricsF(fontOf(run)).horizontalAdvance(run.text);
    }
}

} // namespace ViewKit
