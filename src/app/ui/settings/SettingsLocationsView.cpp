/*
 * Settles on one folder, then builds a single link row whose visible text and file URL both come
 * from that folder's path.
 */
#include "app/ui/settings/SettingsLocationsView.hpp"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/database/AppInfo.hpp"
#include "viewkit/buttons/ExternalLink.hpp"
#include "viewkit/style/Styles.hpp"

namespace Corvale {

SettingsLocationsView::SettingsLocationsView(std::filesystem::path folder, QWidget* parent)
    : ViewKit::SettingsForm(parent) {
    // An empty path, which is also the default argument, counts as no choice. It is replaced here,
    // before the label and the link target are made.
    if (folder.empty()) folder = AppInfo::appGroupContainer();
    const QString path = QString::fromStdString(folder.string());
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(new QLabel("Application Support"));
    auto* pathLabel = new QLabel(path);
    pathLabel->setFont(ViewKit::footnoteFont(pathLabel->font()));
    pathLabel->setForegroundRole(QPalette::PlaceholderText);
    lines->addWidget(pathLabel);
    link_ = new ViewKit::ExternalLink(std::nullopt, std::nullopt, false, QUrl::fromLocalFile(path), nullptr, content);
    addSection()->addRow(link_);
}

} // namespace Corvale
