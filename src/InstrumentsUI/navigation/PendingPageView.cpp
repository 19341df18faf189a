/*
 * Builds the placeholder form of a page by putting the page's raw name into one wrapped, muted
 * note that fills a single row.
 */
#include "InstrumentsUI/navigation/PendingPageView.hpp"

#include <QFormLayout>
#include <QLabel>

namespace InstrumentsUI {

PendingPageView::PendingPageView(SettingsPage::Name name, QWidget* parent)
    : ViewKit::SettingsForm(parent), name_(name) {
    setObjectName("PendingPageView");
    const auto page = SettingsPage::rawValue(name);
    // The length is passed along, so the name needs no terminating zero.
    auto* note = new QLabel(QString::fromUtf8(page.data(), qsizetype(page.size())) +
                            " settings cannot be edited in this version of the editor yet.");
    note->setObjectName("pendingNote");
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    addSection()->addRow(note);
}

} // namespace InstrumentsUI
