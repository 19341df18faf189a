#include "app/ui/about/HTMLView.hpp"

#include <QEvent>
#include <QFile>

#include "Support/core/streams/Paths.hpp"

namespace Corvale {

std::filesystem::path HTMLView::pagesDirectory() { return Support::Paths::resourcesDirectory() / "app"; }

HTMLView::HTMLView(QString fileName, QWidget* parent) : HTMLView(std::move(fileName), pagesDirectory(), parent) {}

HTMLView::HTMLView(QString fileName, std::filesystem::path directory, QWidget* parent)
    : QTextBrowser(parent), fileName_(std::move(fileName)) {
    setReadOnly(true);
    setOpenExternalLinks(true);
    applyPalette();
    const auto page = directory / (fileName_.toStdString() + ".html");
    QFile file(QString::fromStdString(page.string()));
    if (!file.open(QIODevice::ReadOnly)) return;
    ++loads_;
    const auto html = QString::fromUtf8(file.readAll());
    // Relative images and links resolve beside the page.
    document()->setBaseUrl(QUrl::fromLocalFile(QString::fromStdString(directory.string()) + "/"));
    setHtml(html);
    hasPage_ = true;
}

void HTMLView::applyPalette() {
    // The page's text, background and links come from the palette; a page
    // that sets its own colours keeps them.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
    setPalette(colours);
}

void HTMLView::changeEvent(QEvent* event) {
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange) {
        setPalette(QPalette());
        applyPalette();
    }
}

} // namespace Corvale
