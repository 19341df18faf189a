/*
 * Keeps coded values in a QSettings INI file: a write turns the value into binary property-list
 * bytes, stores them as a byte array and syncs, and a read decodes them again. One mutex guards
 * the QSettings object wherever a method uses it, while encoding and decoding run outside the
 * lock.
 */
#include "app/ui/application/QSettingsStore.hpp"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "Support/documents/PropertyListSerialization.hpp"

namespace Corvale {

namespace {

QString qKey(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

} // namespace

QSettingsStore::QSettingsStore(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

QSettingsStore::~QSettingsStore() {
    std::lock_guard lock(mutex_);
    settings_->sync();
}

QString QSettingsStore::defaultFileName() {
    // An unset and an empty CORVALE_HOME are treated alike: both fall back to the configuration
    // folder.
    const QByteArray home = qgetenv("CORVALE_HOME");
    const QString folder = home.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                                          : QString::fromLocal8Bit(home);
    return QDir(folder).filePath(QStringLiteral("Corvale.ini"));
}

QString QSettingsStore::fileName() const {
    std::lock_guard lock(mutex_);
    return settings_->fileName();
}

std::optional<Support::CodingValue> QSettingsStore::value(std::string_view key) const {
    QVariant stored;
    {
        std::lock_guard lock(mutex_);
        stored = settings_->value(qKey(key));
    }
    // A missing key gives an invalid variant. An entry of another type, such as plain text typed
    // into the file by hand, also reads as absent.
    if (!stored.isValid() || stored.typeId() != QMetaType::QByteArray) return std::nullopt;
    const QByteArray bytes = stored.toByteArray();
    try {
        return Support::PropertyListSerialization::valueFromBinary(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void QSettingsStore::setValue(std::string_view key, Support::CodingValue value) {
    const auto bytes = Support::PropertyListSerialization::binaryData(value);
    std::lock_guard lock(mutex_);
    settings_->setValue(qKey(key), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    settings_->sync();
}

void QSettingsStore::removeValue(std::string_view key) {
    std::lock_guard lock(mutex_);
    settings_->remove(qKey(key));
    settings_->sync();
}

} // namespace Corvale
