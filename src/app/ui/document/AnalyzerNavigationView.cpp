#include "app/ui/document/AnalyzerNavigationView.hpp"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/ui/document/AnalyzerControlBarView.hpp"
#include "app/ui/document/AnalyzerDocumentModel.hpp"
#include "app/ui/document/AnalyzerPacketTableModel.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"
#include "app/ui/document/SideBarView.hpp"

namespace Corvale {

AnalyzerNavigationView::AnalyzerNavigationView(std::shared_ptr<Project> project, AnalyzerDocumentModel& documentModel,
                                               AnalyzerViewModel& model, std::shared_ptr<TimeSetup> timeSetup,
                                               CorvaleAppModel& appModel, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), project_(std::move(project)), documentModel_(documentModel), model_(model) {
    setObjectName("AnalyzerNavigationView");
    setChildrenCollapsible(false);
    setHandleWidth(1);

    packetWindow_ = new QWidget(this);
    packetWindow_->setObjectName("packetWindow");
    packetWindow_->setMinimumWidth(packetWindowMinimumWidth);
    auto* column = new QVBoxLayout(packetWindow_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    table_ = new QTableView(packetWindow_);
    table_->setObjectName("packetTable");
    tableModel_ = new AnalyzerPacketTableModel(model_, timeSetup, table_);
    table_->setModel(tableModel_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Fixed widths: measuring the contents of a large project's rows would take long.
    for (const auto& [column, width] : {std::pair{0, 60}, {1, 150}, {2, 170}, {3, 150}, {4, 90}})
        table_->setColumnWidth(column, width);
    column->addWidget(table_, 1);
    controlBar_ = new AnalyzerControlBarView(model_, documentModel_, timeSetup, appModel, packetWindow_);
    column->addWidget(controlBar_);
    addWidget(packetWindow_);
    setStretchFactor(0, 1);

    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (selecting_ || !current.isValid()) return;
                if (model_.selectedPosition() != size_t(current.row())) model_.selectPacket(int64_t(current.row()));
            });
    connect(&model_, &AnalyzerViewModel::selectionChanged, this, [this] { showSelection(); });
    connect(&model_, &AnalyzerViewModel::packetsChanged, this, [this] { showSelection(); });
    connect(&model_, &AnalyzerViewModel::filterChanged, this, [this] { showSelection(); });
    connect(controlBar_, &AnalyzerControlBarView::dateFormatToggled, tableModel_,
            &AnalyzerPacketTableModel::refreshDates);
    connect(&documentModel_, &AnalyzerDocumentModel::sideBarVisibleChanged, this,
            [this](bool visible) { showSideBar(visible); });
    if (documentModel_.isSideBarVisible()) showSideBar(true);
    showSelection();
}

AnalyzerNavigationView::~AnalyzerNavigationView() = default;

bool AnalyzerNavigationView::isSliding() const {
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

QString AnalyzerNavigationView::navigationTitle() const { return documentModel_.windowTitle(); }

void AnalyzerNavigationView::showSelection() {
    const auto position = model_.selectedPosition();
    selecting_ = true;
    if (position) {
        table_->selectRow(int(*position));
        table_->scrollTo(tableModel_->index(int(*position), 0));
    } else {
        table_->clearSelection();
    }
    selecting_ = false;
}

void AnalyzerNavigationView::showSideBar(bool visible) {
    showing_ = visible;
    if (animation_) animation_->stop();
    if (visible) {
        // A side bar still sliding out goes at once: each showing gets a new one.
        delete sideBar_;
        sideBar_ = new SideBarView(project_, documentModel_, kernelCount_, this);
        sideBar_->setMinimumWidth(0);
        sideBar_->setMaximumWidth(0);
        addWidget(sideBar_);
        setStretchFactor(1, 0);
        slide(0, sideBarWidth);
    } else if (sideBar_) {
        sideBar_->setMinimumWidth(0);
        slide(sideBar_->width(), 0);
    }
}

void AnalyzerNavigationView::slide(int from, int to) {
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(slideMilliseconds);
        animation_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            if (!sideBar_) return;
            const int width = value.toInt();
            sideBar_->setMaximumWidth(width);
            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(sideBar_->graphicsEffect()))
                fade->setOpacity(double(width) / sideBarWidth);
            setSizes({qMax(packetWindowMinimumWidth, this->width() - width - handleWidth()), width});
        });
        connect(animation_, &QVariantAnimation::finished, this, [this] {
            if (!sideBar_) return;
            if (showing_) {
                sideBar_->setGraphicsEffect(nullptr);
                sideBar_->setMinimumWidth(sideBarMinimumWidth);
                sideBar_->setMaximumWidth(sideBarWidth);
                setSizes({qMax(packetWindowMinimumWidth, width() - sideBarWidth - handleWidth()), sideBarWidth});
                emit sideBarShown();
            } else {
                delete sideBar_;
                sideBar_ = nullptr;
                emit sideBarHidden();
            }
        });
    }
    // The side bar fades as it slides.
    if (sideBar_ && !sideBar_->graphicsEffect()) sideBar_->setGraphicsEffect(new QGraphicsOpacityEffect(sideBar_));
    animation_->setStartValue(from);
    animation_->setEndValue(to);
    animation_->start();
}

} // namespace Corvale
