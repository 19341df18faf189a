#pragma once
// One edit of an import control on the window's undo stack: it writes the new
// value when pushed, restores the previous one on Undo and writes the new one
// again on Redo, under the control's action name.

#include <QUndoCommand>
#include <QUndoStack>

#include <functional>

namespace PacketHandler {

class UndoableChange : public QUndoCommand {
  public:
    template <typename T>
    static void push(QUndoStack& stack, const QString& name, T before, T after, std::function<void(const T&)> write) {
        if (before == after) return;
        stack.push(new UndoableChange(
            name, [=] { write(after); }, [=] { write(before); }));
    }

    void redo() override { apply_(); }
    void undo() override { revert_(); }

  private:
    UndoableChange(const QString& name, std::function<void()> apply, std::function<void()> revert)
        : QUndoCommand(name), apply_(std::move(apply)), revert_(std::move(revert)) {}
    std::function<void()> apply_;
    std::function<void()> revert_;
};

} // namespace PacketHandler
