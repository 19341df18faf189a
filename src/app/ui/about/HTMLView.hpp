#pragma once
// One HTML page shipped with the application ("<name>.html" among the
// resources' app pages), shown read-only in the palette's colours, so that
// it follows a light or dark desktop. The page is read once, when the view is
// made; a palette change restyles it without reading it again. A name
// without a page leaves the view blank and reports nothing. The release-notes
// window shows "release-notes" through it.

#include <QTextBrowser>

#include <filesystem>

namespace Corvale {

class HTMLView : public QTextBrowser {
    Q_OBJECT
  public:
    // The folder of the application's pages: resources/app.
    static std::filesystem::path pagesDirectory();

    explicit HTMLView(QString fileName, QWidget* parent = nullptr);
    HTMLView(QString fileName, std::filesystem::path directory, QWidget* parent = nullptr);

    const QString& fileName() const { return fileName_; }
    // Whether the page was found and shown.
    bool hasPage() const { return hasPage_; }
    // How often the page file was read (once at most).
    int loads() const { return loads_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void applyPalette();

    QString fileName_;
    bool hasPage_ = false;
    int loads_ = 0;
};

} // namespace Corvale
