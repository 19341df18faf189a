#pragma once
// Undo for one editable control: `UndoProvider` hands the control a
// protected binding whose every write first registers one step on the
// window's undo stack (named after the field, the Edit menu's "Undo
// Identifier"), then writes. There is no comparison (an unchanged value is a
// step too) and no merging (three keystrokes, three steps). A control not yet
// shown registers nothing; a step whose binding's owner is gone does nothing.
//
//   auto* field = new ViewKit::UndoProvider<QString>(name, "Identifier", [](auto binding) {
//       auto* edit = new QLineEdit;
//       QObject::connect(edit, &QLineEdit::textEdited, [binding](const QString& t) { binding.set(t); });
//       return edit;
//   });

#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "viewkit/bindings/Binding.hpp"

namespace ViewKit {

// The undo stack of the window that shows `widget` (made on first use, owned
// by the window); Edit menus take their items from its createUndoAction().
QUndoStack* undoStack(QWidget* widget);

// Gives `window` the usual undo and redo keys over its undo stack, for a
// window without an Edit menu of its own (a dialog, the settings window).
void addUndoKeys(QWidget* window);

// Registers the steps of one control and performs them.
template <typename Value>
class UndoHandler : public std::enable_shared_from_this<UndoHandler<Value>> {
public:
    std::optional<Binding<Value>> binding;
    QPointer<QUndoStack> undoManager;

    // One step that brings the value back from `newValue` to `oldValue`.
    void registerUndo(const Value& oldValue, const Value& newValue, const std::optional<QString>& action) {
        QUndoStack* stack = undoManager.data();
        if (!stack) return;
        stack->push(new Step(this->shared_from_this(), oldValue, newValue, action.value_or(QString())));
    }

private:
    class Step : public QUndoCommand {
    public:
        Step(std::shared_ptr<UndoHandler> handler, Value oldValue, Value newValue, const QString& text)
            : QUndoCommand(text), handler_(handler), oldValue_(std::move(oldValue)), newValue_(std::move(newValue)) {}
        void undo() override { write(oldValue_); }
        void redo() override {
            if (first_) { // the edit itself has written the value
                first_ = false;
                return;
            }
            write(newValue_);
        }

    private:
        void write(const Value& value) {
            auto handler = handler_.lock();
            if (handler && handler->binding) handler->binding->set(value);
        }
        std::weak_ptr<UndoHandler> handler_;
        Value oldValue_;
        Value newValue_;
        bool first_ = true;
    };
};

template <typename Value>
class UndoProvider : public QWidget {
public:
    using Builder = std::function<QWidget*(Binding<Value> protectedBinding)>;

    UndoProvider(Binding<Value> binding, std::optional<QString> action, Builder wrappedView, QWidget* parent = nullptr)
        : QWidget(parent), binding_(binding.guarded(this)), action_(std::move(action)),
          handler_(std::make_shared<UndoHandler<Value>>()) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        std::weak_ptr<UndoHandler<Value>> weakHandler = handler_;
        const Binding<Value> caller = binding_;
        const auto actionName = action_;
        Binding<Value> protectedBinding(
            [caller] { return caller.get(); },
            [caller, weakHandler, actionName](const Value& newValue) {
                const Value oldValue = caller.get();
                if (auto handler = weakHandler.lock()) handler->registerUndo(oldValue, newValue, actionName);
                caller.set(newValue);
            },
            [caller](std::function<void()> changed) { return caller.observe(std::move(changed)); });
        control_ = wrappedView(protectedBinding);
        if (control_) layout->addWidget(control_);
    }

    QWidget* control() const { return control_; }
    const std::shared_ptr<UndoHandler<Value>>& handler() const { return handler_; }

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        handler_->binding = binding_;
        handler_->undoManager = undoStack(this);
    }

private:
    Binding<Value> binding_;
    std::optional<QString> action_;
    std::shared_ptr<UndoHandler<Value>> handler_;
    QWidget* control_ = nullptr;
};

} // namespace ViewKit
