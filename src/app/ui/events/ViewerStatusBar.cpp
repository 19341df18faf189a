/*
 * Lays out the date-format button, search field and filter button, and keeps their state
 * elsewhere: the format in the time set-up, the search text behind the two callbacks, and the
 * filter with the owner. A click on either button only asks for a change; the icon follows when
 * the change is reported back, by the time set-up's subscription or by a call of setFiltering.
 */
#include "app/ui/events/ViewerStatusBar.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

#include "app/time/TimeSetup.hpp"
#include "viewkit/style/Symbols.hpp"
#include "viewkit/text/SearchTextField.hpp"

namespace Corvale {

namespace {

void setSymbol(QToolButton* button, const QString& name) {
    button->setIcon(ViewKit::symbol(name));
    // The icon cannot be asked for its symbol name, so the button carries the name as a property.
    button->setProperty("symbol", name);
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    return line;
}

} // namespace

ViewerStatusBar::ViewerStatusBar(std::shared_ptr<TimeSetup> timeSetup, std::function<QString()> search,
                                 std::function<void(const QString&)> setSearch, QWidget* parent)
    : QWidget(parent), timeSetup_(std::move(timeSetup)), dateFormat_(new QToolButton(this)),
      search_(new ViewKit::SearchTextField(ViewKit::Binding<QString>(std::move(search), std::move(setSearch)),
                                           std::nullopt, this)),
      filter_(new QToolButton(this)) {
    setFixedHeight(26);
    dateFormat_->setObjectName("dateFormatButton");
    dateFormat_->setAutoRaise(true);
    dateFormat_->setToolTip("Toggles between Day of Year and Day/Month date format.");
    const auto showFormat = [this] { setSymbol(dateFormat_, QString::fromStdString(timeSetup_->dateFormatSymbol())); };
    showFormat();
    // The subscription takes its own copy of showFormat, a local that ends with the constructor.
    timeChanges_ = timeSetup_->changes().sink([showFormat](const std::monostate&) { showFormat(); });
    connect(dateFormat_, &QToolButton::clicked, this, [this] { timeSetup_->toggleDateFormat(); });
    search_->setObjectName("searchField");
    search_->setFixedSize(140, 24);
    filter_->setObjectName("filterButton");
    filter_->setAutoRaise(true);
    connect(filter_, &QToolButton::clicked, this, &ViewerStatusBar::filterClicked);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(dateFormat_);
    layout->addWidget(divider(this));
    layout->addStretch(1);
    layout->addWidget(search_, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(divider(this));
    layout->addWidget(filter_);
    // A starting look only; the owner sets the real state after construction.
    setFiltering(false);
}

void ViewerStatusBar::setFiltering(bool filtering) {
    setSymbol(filter_, filtering ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease.circle");
}

} // namespace Corvale
