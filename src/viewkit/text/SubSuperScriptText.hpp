#pragma once
// One line of text with marked groups set as subscripts ("_{...}") or
// superscripts ("^{...}"): "H_{2}O", "Fe^{3+}". The markup becomes a list
// of runs, each with its font (the surrounding one, the body font or the
// script font) and its baseline offset; the widget paints them in order.
// Malformed markup never fails: a marker without "{" shows literally, an
// unclosed group empties the whole text.

#include <QFont>
#include <QString>
#include <QWidget>

#include <vector>

namespace ViewKit {

struct SubSuperScriptRun {
    enum class Font { environment, body, script };
    QString text;
    Font font = Font::environment;
    double baselineOffset = 0; // up positive
    friend bool operator==(const SubSuperScriptRun&, const SubSuperScriptRun&) = default;
};

// The runs of `input`; `baseLine` is the script groups' raise (^) or drop (_).
std::vector<SubSuperScriptRun> subSuperScriptRuns(const QString& input, double baseLine);

class SubSuperScriptText : public QWidget {
    Q_OBJECT
public:
    SubSuperScriptText(QString inputString, QFont bodyFont, QFont subScriptFont, double baseLine,
                       QWidget* parent = nullptr);

    const std::vector<SubSuperScriptRun>& runs() const { return runs_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const QFont& fontOf(const SubSuperScriptRun& run) const;
    QFont bodyFont_;
    QFont subScriptFont_;
    double baseLine_;
    std::vector<SubSuperScriptRun> runs_;
};

} // namespace ViewKit
