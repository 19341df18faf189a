#pragma once
// The commands-only filter flag of the Instrument Events and Executed
// Commands windows: read once from the shared setting
// "instrumentEventsViewerIsFiltering", changed at once, and written back
// 0.05 s after the last change, only when it differs from the value written
// before (so a flag toggled twice within 0.05 s leaves the setting as it
// was). The first write, of the value read, falls 0.05 s after creation.
// GUI thread only.

#include <QObject>
#include <QTimer>

#include <optional>

namespace Corvale {

class PreferenceManager;

class ViewerFilterSetting : public QObject {
    Q_OBJECT
  public:
    static constexpr int debounceMilliseconds = 50;

    // The shared preference manager when none is given.
    explicit ViewerFilterSetting(PreferenceManager* preferences, QObject* parent = nullptr);

    bool value() const { return value_; }
    // False when the value is the same.
    bool set(bool value);

  signals:
    // Diagnostics: a quiet 0.05 s ended (the value written, or dropped as a repeat).
    void settled();

  private:
    void write();

    PreferenceManager& preferences_;
    bool value_ = false;
    std::optional<bool> written_;
    QTimer debounce_;
};

} // namespace Corvale
