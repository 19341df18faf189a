#pragma once
// The rows of a page sidebar (the settings window, the instrument editor): a
// page row shows its 20-pixel icon before its title, a setting row is
// indented under its page instead; the title is drawn run by run with the
// matches of the search text emphasised. The owner tells the delegate how
// each row of its list looks.
//
//   list_ = ViewKit::SidebarRowDelegate::makeList(model, [this](size_t row) { return rowLook(row); });

#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

#include "viewkit/text/HighlightedText.hpp"

namespace ViewKit {

struct SidebarRowLook {
    QPixmap icon; // none: a setting row, indented
    std::vector<TextRun> title;
};

class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr int iconSize = 20;
    static constexpr int rowHeight = 28;
    static constexpr int settingInset = 22;

    // Nothing for a row the owner no longer has.
    using Looks = std::function<std::optional<SidebarRowLook>(size_t row)>;

    explicit SidebarRowDelegate(Looks looks, QObject* parent = nullptr);

    // A sidebar list over `model` drawn by a delegate of these looks: one row
    // chosen at a time, nothing edited in place, no frame.
    static QListView* makeList(QAbstractItemModel* model, Looks looks, QWidget* parent = nullptr);

    // A page icon: the symbol's badge at `iconSize` in the colour (absent: the accent colour).
    static QPixmap pageIcon(const QString& symbolName, std::optional<QColor> color);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    Looks looks_;
};

} // namespace ViewKit
