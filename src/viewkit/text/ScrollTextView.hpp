#pragma once
// An append-only message log: every notice of the bound text appends it as
// a new line and scrolls to the end (two writes of one text append it twice);
// a notice of `reset` being true clears the log and writes false back. A
// repaint appends nothing. An editable log writes its whole content back
// through the text binding after a user edit; a read-only one never does.

#include <QWidget>

#include "viewkit/bindings/Binding.hpp"

class QPlainTextEdit;

namespace ViewKit {

class ScrollTextView : public QWidget {
    Q_OBJECT
public:
    ScrollTextView(Binding<QString> text, Binding<bool> reset, bool isEditable, bool hasVerticalScroller,
                   bool allowsUndo, QWidget* parent = nullptr);

    QPlainTextEdit* textView() const { return textView_; }
    QString content() const;

private:
    void appendText();
    void checkReset();

    Binding<QString> text_;
    Binding<bool> reset_;
    const bool isEditable_;
    QPlainTextEdit* textView_;
    Observation textObservation_;
    Observation resetObservation_;
    bool writingBack_ = false;
    bool appending_ = false;
};

} // namespace ViewKit
