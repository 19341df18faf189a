#pragma once
// A tab container: a bar of icon-and-title tabs at the top or the bottom,
// centred, over or under the selected tab's content. The selection lives with
// the caller (a binding); clicking a tab writes its index. A selection out of
// range shows an empty content area.

#include <QString>
#include <QWidget>

#include <vector>

#include "viewkit/bindings/Binding.hpp"

class QStackedLayout;

namespace ViewKit {

enum class TabBarPosition { top, bottom };

class TabBarView : public QWidget {
    Q_OBJECT
public:
    struct Tab {
        QString title;
        QString iconName;
        QWidget* view; // owned by the tab bar from now on
    };

    TabBarView(Binding<int> selection, TabBarPosition position, int height, std::vector<Tab> tabs,
               QWidget* parent = nullptr);

    int tabNumber() const { return int(tabText_.size()); }
    // The content shown now; null for a selection out of range.
    QWidget* currentContent() const;
    QWidget* bar() const { return bar_; }
    QWidget* tabItem(int index) const { return items_.at(size_t(index)); }

private:
    void showSelection();

    Binding<int> selection_;
    TabBarPosition position_;
    std::vector<QString> tabText_;
    std::vector<QString> tabIconNames_;
    std::vector<QWidget*> tabViews_;
    std::vector<QWidget*> items_;
    QWidget* bar_;
    QStackedLayout* content_;
    QWidget* empty_;
    Observation observation_;
};

} // namespace ViewKit
