#pragma once
// Shows modal sheets one at a time for one presenting view: sheets asked for
// while another is shown wait in order and follow as each is dismissed. The
// presenter shows `currentSheet` (a window-modal QDialog), clears it when the
// sheet closes, and then calls sheetDismissed().

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ViewKit {

template <typename Sheet>
class SheetCoordinator {
public:
    const std::optional<Sheet>& currentSheet() const { return currentSheet_; }
    // The presenter's part: clearing the sheet on screen when it closes.
    void setCurrentSheet(std::optional<Sheet> sheet) {
        currentSheet_ = std::move(sheet);
        announce();
    }
    // The queue, front first (the front is on screen).
    const std::deque<Sheet>& sheetStack() const { return sheetStack_; }

    void presentSheet(Sheet sheet) {
        sheetStack_.push_back(std::move(sheet));
        if (sheetStack_.size() == 1) setCurrentSheet(sheetStack_.front());
    }
    void sheetDismissed() {
        if (sheetStack_.empty()) return;
        sheetStack_.pop_front();
        if (!sheetStack_.empty()) setCurrentSheet(sheetStack_.front());
    }

    // Called after every change of `currentSheet`.
    void onChange(std::function<void(const std::optional<Sheet>&)> observer) { observers_.push_back(std::move(observer)); }

private:
    void announce() {
        for (const auto& observer : observers_) observer(currentSheet_);
    }
    std::optional<Sheet> currentSheet_;
    std::deque<Sheet> sheetStack_;
    std::vector<std::function<void(const std::optional<Sheet>&)>> observers_;
};

} // namespace ViewKit
