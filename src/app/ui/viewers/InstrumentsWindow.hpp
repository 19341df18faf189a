#pragma once
// The single "Instruments" window: the instrument definition of the current
// document's spectrometer, or of the built-in Tavo spectrometer without
// one, chosen again each time the window is brought up (an editor holding
// unsaved edits keeps its instrument): the instrument editor as corvale-app
// wires it (editor()). Its size follows its content.
// GUI thread only.

#include <QWidget>

#include <functional>

#include "Support/core/values/UUID.hpp"

namespace Corvale {

class CorvaleAppModel;

class InstrumentsWindow : public QWidget {
    Q_OBJECT
  public:
    // The content for a spectrometer's definition.
    using ContentFactory = std::function<QWidget*(const Support::UUID& spectrometerID, CorvaleAppModel& appModel)>;

    // A label naming the spectrometer.
    static QWidget* placeholder(const Support::UUID& spectrometerID);
    // The instrument editor opened on the spectrometer's definition.
    static QWidget* editor(const Support::UUID& spectrometerID, CorvaleAppModel& appModel);

    InstrumentsWindow(CorvaleAppModel& appModel, ContentFactory factory);

    const Support::UUID& spectrometerID() const { return spectrometerID_; }
    QWidget* content() const { return content_; }

    // Chooses the spectrometer again and shows the window in front.
    void bringUp();

  private:
    CorvaleAppModel& appModel_;
    ContentFactory factory_;
    Support::UUID spectrometerID_;
    QWidget* content_ = nullptr;
};

} // namespace Corvale
