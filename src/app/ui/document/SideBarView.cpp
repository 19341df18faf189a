/*
 * Puts a row of exclusive icon buttons over a stack of inspectors and keeps both in step with one
 * selected tab. A click and a caller from outside both go through setSelectedTab(), which checks
 * the button, turns the stack to the page, recolours the icons and then emits the signal. An
 * inspector's numeric value is its index in the button array and in the stack, so the enum and the
 * order in which the pages are added must agree.
 */
#include "app/ui/document/SideBarView.hpp"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/document/DataSetInspectorView.hpp"
#include "app/ui/document/DiagnosticsInfoView.hpp"
#include "app/ui/document/InstrumentInspectorView.hpp"
#include "app/ui/document/SpiceInspectorView.hpp"
#include "viewkit/style/Styles.hpp"
#include "viewkit/style/Symbols.hpp"

namespace Corvale {

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

QString SideBarView::symbolName(Inspectors inspector) {
    switch (inspector) {
    case Inspectors::dataSet:
        return "doc";
    case Inspectors::instrument:
        return "gearshape";
    case Inspectors::spice:
        return "paperplane";
    case Inspectors::diagnostics:
        return "magnifyingglass";
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
    // when a new inspector lacks its case.
    return {};
}

SideBarView::SideBarView(std::shared_ptr<Project> project, AnalyzerDocumentModel& documentModel,
                         SpiceInspectorViewModel::KernelCount count, QWidget* parent)
    : QWidget(parent) {
    setObjectName("SideBarView");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName("inspectorBar");
    bar->setAutoFillBackground(true);
    QPalette background = bar->palette();
    background.setColor(QPalette::Window, ViewKit::windowBackground());
    bar->setPalette(background);
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(0, 0, 0, 0);
    barColumn->setSpacing(0);
    barColumn->addWidget(divider(bar));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addStretch(1);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const auto inspector : allInspectors) {
        auto* button = new QToolButton(bar);
        button->setObjectName(symbolName(inspector));
        button->setIcon(ViewKit::symbol(symbolName(inspector)));
        button->setIconSize(QSize(14, 14));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setContentsMargins(2, 0, 2, 0);
        group->addButton(button);
        // Unlike toggled, clicked is not emitted by setChecked(), so setSelectedTab() can check
        // the button without coming back here.
        connect(button, &QToolButton::clicked, this, [this, inspector] { setSelectedTab(inspector); });
        buttons->addWidget(button);
        buttons_[size_t(inspector)] = button;
    }
    buttons->addStretch(1);
    barColumn->addLayout(buttons);
    barColumn->addWidget(divider(bar));
    column->addWidget(bar);

    stack_ = new QStackedWidget(this);
    // The pages go in by enum order: the SPICE inspector is added third and gets index 2, the
    // value of Inspectors::spice.
    stack_->addWidget(new DataSetInspectorView(project, stack_));
    stack_->addWidget(new InstrumentInspectorView(project, stack_));
    stack_->addWidget(new SpiceInspectorView(project, documentModel, std::move(count), stack_));
    stack_->addWidget(new DiagnosticsInfoView(stack_));
    column->addWidget(stack_, 1);
    bar->raise();

    // Checked directly because selected_ already starts as dataSet: setSelectedTab(dataSet) would
    // return early and leave the button unchecked and the icons uncoloured.
    buttons_[0]->setChecked(true);
    colourButtons();
}

void SideBarView::setSelectedTab(Inspectors inspector) {
    // Choosing the current tab again does nothing, so the signal goes out only on a real change.
    if (selected_ == inspector) return;
    selected_ = inspector;
    button(inspector)->setChecked(true);
    stack_->setCurrentIndex(int(inspector));
    colourButtons();
    emit selectedTabChanged(inspector);
}

QWidget* SideBarView::inspector(Inspectors inspector) const { return stack_->widget(int(inspector)); }

QWidget* SideBarView::currentInspector() const { return stack_->currentWidget(); }

void SideBarView::colourButtons() {
    for (const auto inspector : allInspectors) {
        auto* button = buttons_[size_t(inspector)];
        QPalette palette = button->palette();
        const auto colour = inspector == selected_ ? palette.color(QPalette::Highlight)
                                                   : palette.color(QPalette::PlaceholderText);
        palette.setColor(QPalette::ButtonText, colour);
        // The tint is part of the icon itself, so the icons are made again in their new colours
        // after each change of tab.
        button->setIcon(QIcon(ViewKit::tintedSymbol(symbolName(inspector), button->iconSize(), colour)));
        palette.setColor(QPalette::Button, ViewKit::windowBackground());
        button->setPalette(palette);
    }
}

} // namespace Corvale
