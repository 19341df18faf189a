#pragma once
// A read-only scrolling text that appends lines and keeps the last in view.

#include <QPlainTextEdit>

namespace PacketHandler {

class ScrollTextView : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit ScrollTextView(QWidget* parent = nullptr);
    void appendLine(const QString& line);
};

} // namespace PacketHandler
