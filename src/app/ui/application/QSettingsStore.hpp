#pragma once
// The desktop application's settings store: one INI file, "Corvale.ini" in
// the application's configuration folder (QStandardPaths::AppConfigLocation),
// or in $CORVALE_HOME when that is set. Each value is kept as its binary
// property list, so that every kind of value (Booleans, integers, reals,
// texts, dates, data, lists, dictionaries) reads back as it was written;
// the INI text form alone would turn them all into texts. Every write reaches
// the file at once. Safe to use from any thread.

#include <memory>
#include <mutex>

#include <QString>

#include "app/settings/SettingsStore.hpp"

class QSettings;

namespace Corvale {

class QSettingsStore final : public SettingsStore {
  public:
    explicit QSettingsStore(const QString& fileName = defaultFileName());
    ~QSettingsStore() override;

    // $CORVALE_HOME/Corvale.ini, else Corvale.ini in AppConfigLocation.
    static QString defaultFileName();
    QString fileName() const;

    // A stored entry that is no property list reads as absent.
    std::optional<Support::CodingValue> value(std::string_view key) const override;
    void setValue(std::string_view key, Support::CodingValue value) override;
    void removeValue(std::string_view key) override;

  private:
    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace Corvale
