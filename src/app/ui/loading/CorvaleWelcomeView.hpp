#pragma once
// What a document window shows before its project starts loading: the
// application header alone.

#include <QWidget>

namespace Corvale {

class CorvaleWelcomeView : public QWidget {
    Q_OBJECT
  public:
    explicit CorvaleWelcomeView(QWidget* parent = nullptr);
};

} // namespace Corvale
