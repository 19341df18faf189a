#pragma once
// The About window's credits pane: the people of "Credits.json" in four
// headed sections (the project's own people with links, the code
// contributors as one sentence, a line of thanks, the testers with links),
// then a gift symbol and the link to the project's web site (none when the
// build has no web address). Each time the pane comes on screen it reads the
// file again; a missing or unreadable file leaves the lists as they were, a
// file that is no credits record too, and logs the decoding error.

#include <QWidget>

#include <filesystem>

#include "app/about/Credits.hpp"

class QLabel;
class QVBoxLayout;

namespace Corvale {

class CreditsView : public QWidget {
    Q_OBJECT
  public:
    // resources/app/Credits.json.
    static std::filesystem::path creditsFile();

    explicit CreditsView(Credits credits = {}, QWidget* parent = nullptr);
    CreditsView(Credits credits, std::filesystem::path file, QString webAddress, QWidget* parent = nullptr);

    const Credits& credits() const { return credits_; }
    // Reads the file now (what coming on screen does).
    void load();
    QLabel* contributorsLabel() const { return contributors_; }
    // The name labels of the project's people and of the testers, in order.
    QList<QLabel*> projectNames() const;
    QList<QLabel*> testerNames() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void rebuild();

    Credits credits_;
    std::filesystem::path file_;
    QString webAddress_;
    QWidget* project_;
    QWidget* testers_;
    QLabel* contributors_;
};

} // namespace Corvale
