/*
 * Edits a copy of one channel configuration held in model_. Typing in the label field and picking
 * a colour both write to the model and then call refresh(), which brings the OK button and the
 * colour button in line with it. Only OK reads the finished configuration back and passes it to
 * the action. The colour chooser is one function shared by all dialogs, so it can be swapped for
 * the real colour dialog.
 */
#include "app/ui/settings/SettingsHKConfigDialogView.hpp"

#include <QColorDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "viewkit/style/Styles.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace Corvale {

namespace {

std::optional<QColor> chooseWithDialog(const QColor& initial, QWidget* parent) {
    const QColor picked = QColorDialog::getColor(initial, parent, "Line Color", QColorDialog::ShowAlphaChannel);
    // A cancelled colour dialog returns an invalid colour, which becomes "none" here.
    if (!picked.isValid()) return std::nullopt;
    return picked;
}

// A function-local static, so the chooser is set up on first use, whichever of setColorChooser()
// or a click comes first.
SettingsHKConfigDialogView::ColorChooser& chooser() {
    static SettingsHKConfigDialogView::ColorChooser choose = chooseWithDialog;
    return choose;
}

} // namespace

void SettingsHKConfigDialogView::setColorChooser(ColorChooser choose) {
    chooser() = choose ? std::move(choose) : ColorChooser(chooseWithDialog);
}

QColor SettingsHKConfigDialogView::qColor(const CodableRGBAColor& color) {
    return QColor::fromRgbF(float(color.r), float(color.g), float(color.b), float(color.a));
}

// QColor keeps 16 bits per channel in the range 0 to 1, so a round trip through qColor() can shift
// a value slightly: 0.5 comes back as about 0.500008.
CodableRGBAColor SettingsHKConfigDialogView::codableColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

SettingsHKConfigDialogView::SettingsHKConfigDialogView(HKChannelConfig config, Action action, QWidget* parent)
    : QDialog(parent), action_(std::move(action)) {
    model_.load(config);
    setWindowTitle(QString::fromStdString(config.key));
    setMinimumWidth(350);
    auto* column = new QVBoxLayout(this);

    auto* section = new QGroupBox(QString::fromStdString(model_.key()));
    auto* form = new QFormLayout(section);
    ViewKit::groupedForm(form);
    label_ = new QLineEdit(QString::fromStdString(model_.label()));
    // textEdited fires for the user's typing only, not for text set by code.
    connect(label_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.setLabel(text.toStdString());
        refresh();
    });
    form->addRow("Label", label_);

    ViewKit::Binding<CodableRGBAColor> color(
        [this] { return model_.color(); },
        [this](const CodableRGBAColor& value) {
            // Every write through the binding ends in refresh(), so the button follows whoever
            // sets the colour.
            model_.setColor(value);
            refresh();
        });
    auto* picker = new ViewKit::UndoProvider<CodableRGBAColor>(
        color, QString("Line Color"), [this](ViewKit::Binding<CodableRGBAColor> binding) {
            colorButton_ = new QPushButton;
            colorButton_->setObjectName("LineColorButton");
            connect(colorButton_, &QPushButton::clicked, this, [this, binding] {
                // The chooser is looked up at the click, so a replaced one also serves dialogs
                // that are already open. Without a pick nothing is written and no undo step
                // arises.
                if (const auto picked = chooser()(qColor(model_.color()), this)) binding.set(codableColor(*picked));
            });
            return colorButton_;
        });
    form->addRow("Line Color", picker);
    column->addWidget(section);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    auto* buttons = new QHBoxLayout;
    ok_ = ViewKit::buttonLabel("OK");
    ok_->setDefault(true);
    cancel_ = ViewKit::cancelButtonLabel();
    buttons->addWidget(ok_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    column->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The result is copied before accept() closes the dialog, and the action runs after that.
        const auto edited = model_.config();
        accept();
        if (action_) action_(edited);
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because refresh() uses both ok_ and colorButton_.
    refresh();
}

void SettingsHKConfigDialogView::refresh() {
    ok_->setEnabled(model_.configDidChange());
    const QColor shown = qColor(model_.color());
    colorButton_->setText(shown.name(QColor::HexArgb));
    // The object name in the selector limits the colour to this button. HexArgb puts alpha first:
    // opaque red is "#ffff0000".
    colorButton_->setStyleSheet(QString("QPushButton#LineColorButton { background-color: %1; }")
                                    .arg(shown.name(QColor::HexArgb)));
}

} // namespace Corvale
