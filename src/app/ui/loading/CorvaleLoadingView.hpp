#pragma once
// What a document window shows while its project is decoded: the
// application header and "Loading project...", without a progress figure.

#include <QWidget>

namespace Corvale {

class CorvaleLoadingView : public QWidget {
    Q_OBJECT
  public:
    explicit CorvaleLoadingView(QWidget* parent = nullptr);
};

} // namespace Corvale
