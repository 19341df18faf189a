#pragma once
// Answers an open question of the instrument editor as the user does: clicks
// the button with that text.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

inline void press(QMessageBox* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    for (auto* button : box->buttons())
        if (button->text().remove('&') == text) return button->click();
    FAIL() << "no button " << text.toStdString();
}
