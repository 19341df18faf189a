#pragma once
// The validator of the project set-up dialog's identifier field: one to
// eight hexadecimal digits, no sign, so that every accepted text is the
// 32-bit identifier the field shows (0 to FFFFFFFF); the empty text is only
// intermediate, and leaving the field with it shows the identifier it holds
// again.

#include <QValidator>

#include <cstdint>
#include <functional>
#include <optional>

namespace Corvale {

class AidValidator : public QValidator {
    Q_OBJECT
  public:
    // `current` gives the identifier the field holds.
    explicit AidValidator(std::function<int64_t()> current = {}, QObject* parent = nullptr)
        : QValidator(parent), current_(std::move(current)) {}
    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
    // The identifier of an acceptable text; none otherwise.
    static std::optional<int64_t> identifier(const QString& text);

  private:
    std::function<int64_t()> current_;
};

} // namespace Corvale
