#pragma once
// Driving the instrument editor's page and dialog controls as a user does,
// offscreen: rows are found by their labels, text is typed and committed
// with Return, pickers are chosen by their item text.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <vector>

#include "InstrumentsUI/spectrometer/PageControls.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "viewkit/navigation/NavigationViewModel.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace PageControlsTesting {

inline std::unique_ptr<InstrumentsUI::InstrumentViewModel> freshModel() {
    return std::make_unique<InstrumentsUI::InstrumentViewModel>(std::nullopt, false,
                                                                ViewKit::Binding<bool>::constant(true));
}

template <typename Control> Control* control(const QWidget* root, const QString& label, int index = 0) {
    QWidget* row = InstrumentsUI::rowControl(root, label);
    if (!row) return nullptr;
    if (auto* self = qobject_cast<Control*>(row); self && index == 0) return self;
    const auto found = row->findChildren<Control*>();
    return index < found.size() ? found[index] : nullptr;
}

inline QLineEdit* lineEdit(const QWidget* root, const QString& label, int index = 0) {
    return control<QLineEdit>(root, label, index);
}

// Replaces the field's text by typing and commits it with Return.
inline void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Minimises the window and brings it back, as from the task bar.
inline void minimizeAndRestore(QWidget* window) {
    window->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitFor([window] { return window->isMinimized(); }));
    window->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->isMinimized() && window->isVisible(); }));
}

inline QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Chooses the item as a click into the open picker does.
inline void choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text, Qt::MatchExactly);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// A page of the editor shown offscreen on a fresh view model; `prepare`
// sets the model up before the page is made.
template <typename View> struct ShownPage {
    explicit ShownPage(std::function<void(InstrumentsUI::InstrumentViewModel&)> prepare = {}) : model(freshModel()) {
        if (prepare) prepare(*model);
        view = std::make_unique<View>(*model, navigation);
        view->resize(600, 1000);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // The texts of the page's definition list.
    QStringList rows() const {
        QStringList texts;
        for (int i = 0; i < view->list()->list()->count(); ++i)
            texts << view->list()->list()->item(i)->text();
        return texts;
    }
    ViewKit::NavigationViewModel navigation;
    std::unique_ptr<InstrumentsUI::InstrumentViewModel> model;
    std::unique_ptr<View> view;
};

inline QUndoStack* undoStack(QWidget* widget) { return ViewKit::undoStack(widget); }

// One control's edit: it registers one undo step of this name, and undoing it restores the value.
struct UndoCase {
    const char* name;
    std::function<void()> edit;
    std::function<bool()> restored;
};

inline void expectEachUndoable(QUndoStack* stack, const std::vector<UndoCase>& cases) {
    for (const auto& c : cases) {
        const int before = stack->index();
        c.edit();
        ASSERT_EQ(stack->index(), before + 1) << c.name;
        EXPECT_EQ(stack->undoText(), c.name);
        stack->undo();
        EXPECT_TRUE(c.restored()) << c.name;
    }
}

} // namespace PageControlsTesting
