#pragma once
// The About window: a fixed 540 by 320 dialog. On the left the application's
// identity (icon, name, "Version <version> (<build>)", a link to the
// project's web site, the copyright line); on the right the "Credits" and
// "Licenses" buttons, of which the one of the pane shown is checked, over
// the scrolling pane (CreditsView, LicenseView). It opens on the credits.
// A build without a web address shows no site link, here and in the credits.

#include <QDialog>

#include <filesystem>

class QAbstractButton;
class QLabel;
class QStackedWidget;

namespace Corvale {

class CreditsView;
class LicenseView;

class AboutView : public QDialog {
    Q_OBJECT
  public:
    enum class Pane { credits, license };

    // What the window tells about the application; by default the running
    // application's and the build's.
    struct Identity {
        QString appName;
        QString version;
        QString build;
        QString copyright;
        QString webAddress;
        static Identity application();
    };
    struct Sources {
        std::filesystem::path creditsFile;
        QString licenseDirectory;
        static Sources application();
    };

    explicit AboutView(QWidget* parent = nullptr);
    AboutView(Identity identity, Sources sources, QWidget* parent = nullptr);

    Pane pane() const { return pane_; }
    void setPane(Pane pane);
    QAbstractButton* button(Pane pane) const;
    QStackedWidget* panes() const { return panes_; }
    CreditsView* creditsView() const { return credits_; }
    LicenseView* licenseView() const { return licenses_; }
    QLabel* versionLabel() const { return version_; }
    // The site link; none without a web address.
    QLabel* webLink() const { return webLink_; }

  private:
    Pane pane_ = Pane::credits;
    QAbstractButton* creditsButton_;
    QAbstractButton* licenseButton_;
    QStackedWidget* panes_;
    CreditsView* credits_;
    LicenseView* licenses_;
    QLabel* version_;
    QLabel* webLink_ = nullptr;
};

} // namespace Corvale
