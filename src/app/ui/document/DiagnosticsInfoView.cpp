/*
 * Builds a fixed column of a heading, a divider and a closing stretch, with no model behind it and
 * nothing to refresh.
 */
#include "app/ui/document/DiagnosticsInfoView.hpp"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace Corvale {

DiagnosticsInfoView::DiagnosticsInfoView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // The text is looked up under the context "DiagnosticsInfoView", so a translation has to be
    // filed under that same name to be found.
    auto* header = new QLabel(QCoreApplication::translate("DiagnosticsInfoView", "Diagnostics"), this);
    header->setObjectName("header");
    QFont font = header->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
    header->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(header, 0, Qt::AlignLeft);
    layout->addSpacing(4);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    layout->addSpacing(6);
    layout->addStretch(1);
}

} // namespace Corvale
