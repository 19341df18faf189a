#pragma once
// The small presentation pieces of the kit: the filled dialog button
// (`PrimaryButton`, the primary button style), the grouped form look, the
// window and control background colours, and the dialog button labels.

#include <QColor>
#include <QFont>
#include <QPushButton>

class QFormLayout;
class QVariantAnimation;

namespace ViewKit {

// A dialog button with a filled, rounded face of fixed size. While pressed
// the face grows to 110 % about its centre (0.2 s, ease-out, both ways); the
// widget leaves room around the face for it (a tenth of the face's size), and
// only the face takes clicks. `disabled` only greys the face: the button
// still clicks.
class PrimaryButton : public QPushButton {
    Q_OBJECT
public:
    struct Style {
        QColor backgroundColor;
        QColor textColor = Qt::white;
        int width = 70;
        int height = 20;
        double cornerRadius = 4;
        double fontSize = 13;
        bool disabled = false;
        double textSidePadding = 0;
        QFont::Weight weight = QFont::Normal;
    };

    PrimaryButton(const QString& title, Style style, QWidget* parent = nullptr);

    const Style& style() const { return style_; }
    void setDisabledLook(bool disabled);
    // The face's current scale (1.0 at rest, 1.1 pressed).
    double scale() const { return scale_; }
    // The face at rest, `width` by `height` in the middle of the widget.
    QRect faceRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void animateTo(double scale);
    Style style_;
    double scale_ = 1.0;
    QVariantAnimation* animation_ = nullptr;
};

// The styles the application's dialogs use: green for OK, gray for Cancel.
PrimaryButton::Style okButtonStyle();
PrimaryButton::Style cancelButtonStyle();

// Gives a form the grouped look: labels right-aligned beside their fields,
// rows spaced, fields growing to the width.
void groupedForm(QFormLayout* form);

// The window background and the control background of the current palette.
QColor windowBackground();
QColor controlBackground();
inline QColor controlBackgroundColor() { return controlBackground(); }
inline QColor tabBarBackground() { return controlBackground(); }

// The footnote size of a font: 85 % of its point size.
QFont footnoteFont(QFont base);

// A dialog button's label: the title centred, at least 56 points wide.
QPushButton* buttonLabel(const QString& title, QWidget* parent = nullptr);
// The "Cancel" button of a dialog, in the same form.
QPushButton* cancelButtonLabel(QWidget* parent = nullptr);

} // namespace ViewKit
