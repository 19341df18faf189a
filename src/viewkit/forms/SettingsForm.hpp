#pragma once
// The container of a settings page: its sections (each a form layout with an
// optional footer line) in a vertical scroll area, under a header band that
// shows once the page has been scrolled more than 20 pixels from its top and
// hides again when it comes back, switching at once. `scrolledToTopChanged`
// is sent only on a real change, so the window can follow the shown page.
// The settings window's pages and the instrument editor's pages use it.
//
//   auto* form = new ViewKit::SettingsForm;
//   form->addSection()->addRow("Theme", picker);

#include <QWidget>

class QFormLayout;
class QFrame;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace ViewKit {

class SettingsForm : public QWidget {
    Q_OBJECT
  public:
    // How far the page may scroll and still count as at its top.
    static constexpr int topThreshold = 20;
    // True while `scrolled` pixels leave the page at or near its top.
    static constexpr bool isScrolledToTop(int scrolled) { return scrolled <= topThreshold; }

    // The header's shadow line: 1 pixel fully black in a dark palette or an
    // inactive window, else 2 pixels black at 17 %, fading out downwards.
    struct Shadow {
        int height;
        double opacity;
        friend bool operator==(const Shadow&, const Shadow&) = default;
    };
    static Shadow shadow(bool dark, bool active);

    explicit SettingsForm(QWidget* parent = nullptr);

    // A new section at the end; a footer, when given, is drawn below it in
    // the small secondary font.
    QFormLayout* addSection(const QString& footer = {});
    // A new section at the end with a footer of controls (a row of buttons).
    QFormLayout* addSection(QWidget* footer);
    QLabel* footer(int section) const;
    QScrollArea* scrollArea() const { return scrollArea_; }
    QFrame* headerBand() const { return header_; }
    bool scrolledToTop() const { return scrolledToTop_; }

  signals:
    void scrolledToTopChanged(bool top);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void follow(int scrolled);
    void drawShadow();

    QScrollArea* scrollArea_;
    QVBoxLayout* sections_;
    QFrame* header_;
    std::vector<QLabel*> footers_;
    bool scrolledToTop_ = true;
};

} // namespace ViewKit
