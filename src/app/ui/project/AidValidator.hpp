#pragma once
// The validator of the project set-up dialog's identifier field: one to
// eight hexadecimal digits, no sign, so that every accepted text is the
// 32-bit identifier the field shows (0 to FFFFFFFF); the empty text is only
// intermediate.

#include <QValidator>

#include <cstdint>
#include <optional>

namespace Corvale {

class AidValidator : public QValidator {
    Q_OBJECT
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
    // The identifier of an acceptable text; none otherwise.
    static std::optional<int64_t> identifier(const QString& text);
};

} // namespace Corvale
