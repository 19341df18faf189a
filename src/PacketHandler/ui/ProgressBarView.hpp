#pragma once
// A horizontal bar filled to a fraction (0 to 1) beside its percentage, the
// fraction times 100 rounded half away from zero ("13%" for 0.125).

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace PacketHandler {

class ProgressBarView : public QWidget {
    Q_OBJECT
  public:
    explicit ProgressBarView(QWidget* parent = nullptr);
    void setValue(double fraction);
    QString percentText() const { return percent_->text(); }
    static QString percentText(double fraction);

  private:
    QProgressBar* bar_;
    QLabel* percent_;
};

} // namespace PacketHandler
