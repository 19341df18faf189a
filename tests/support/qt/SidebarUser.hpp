#pragma once
// Drives a window with a page sidebar as its user does: F12 goes where the
// typing goes (the window's focus widget), a row is chosen by a click on it
// and read as it is drawn.

#include <gtest/gtest.h>

#include <QListView>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "viewkit/text/HighlightedText.hpp"

namespace SidebarUser {

inline void pressF12(QWidget* window) {
    QWidget* focus = window->focusWidget();
    QTest::keyClick(focus ? focus : window, Qt::Key_F12);
}

// Clicks the row shown as `text`; `texts` are the list's rows in order.
inline void clickRow(QListView* list, const std::vector<std::string>& texts, const std::string& text) {
    const auto found = std::find(texts.begin(), texts.end(), text);
    ASSERT_NE(found, texts.end()) << text;
    const QRect rect = list->visualRect(list->model()->index(int(found - texts.begin()), 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// A row's text as its user reads it: the title's runs, two spaces in front of
// a setting's.
inline std::string rowText(const std::vector<ViewKit::TextRun>& title, bool isSetting) {
    QString text;
    for (const auto& run : title)
        text += run.text;
    return (isSetting ? "  " : "") + text.toStdString();
}

} // namespace SidebarUser
