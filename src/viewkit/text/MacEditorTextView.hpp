#pragma once
// The kit's multi-line plain-text editor, kept in step with a text binding:
// every user edit writes the whole text through the binding, a notice of the
// owner replaces the shown text (keeping the caret), and nothing else does,
// so a repaint never resets the text or the editor's undo history. The
// remote-database upload view uses it.

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

#include "viewkit/bindings/Binding.hpp"

class QPlainTextEdit;

namespace ViewKit {

class MacEditorTextView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool isEditable = true;
        bool scrollToEnd = false;
        std::optional<QFont> font;          // the toolkit's default font when absent
        std::optional<QColor> textColor;    // the palette's text colour when absent
        std::optional<QColor> backgroundColor; // the palette's base colour when absent
        std::function<void()> onEditingChanged; // editing began (focus in)
        std::function<void()> onCommit;         // editing ended (focus out); Return does not commit
        std::function<void(const QString&)> onTextChange; // after every user edit
    };

    MacEditorTextView(Binding<QString> text, Options options, QWidget* parent = nullptr);

    QPlainTextEdit* textView() const { return textView_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void reload();
    void applyOptions();

    Binding<QString> text_;
    const Options options_;
    QPlainTextEdit* textView_;
    Observation observation_;
    bool loading_ = false;
};

} // namespace ViewKit
