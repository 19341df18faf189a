#pragma once
// A pop-up picker of an instrument editor dialog over a list of labelled
// values: it shows the item whose value equals the bound value (no item when
// none does) and writes the value of the item the user chooses. Reloading
// never writes.
//
//   auto* picker = new ChoicePicker<SignalType>({{"Charge Collection", SignalType::collection}}, binding);
//   picker->reload();

#include <QComboBox>

#include <functional>
#include <utility>
#include <vector>

#include "viewkit/bindings/Binding.hpp"

namespace InstrumentsUI {

template <typename T> struct Choice {
    QString label;
    T value;
};

template <typename T> class ChoicePicker : public QComboBox {
  public:
    // `choices` is asked again on every reload (lists that follow the model).
    ChoicePicker(std::function<std::vector<Choice<T>>()> choices, ViewKit::Binding<T> binding, QWidget* parent = nullptr)
        : QComboBox(parent), choices_(std::move(choices)), binding_(std::move(binding)) {
        QObject::connect(this, &QComboBox::activated, this, [this](int index) {
            if (index >= 0 && size_t(index) < shown_.size()) binding_.set(shown_[size_t(index)].value);
        });
        reload();
    }
    ChoicePicker(std::vector<Choice<T>> choices, ViewKit::Binding<T> binding, QWidget* parent = nullptr)
        : ChoicePicker([choices] { return choices; }, std::move(binding), parent) {}

    const std::vector<Choice<T>>& choices() const { return shown_; }
    QStringList labels() const {
        QStringList list;
        for (const auto& c : shown_) list << c.label;
        return list;
    }

    void reload() {
        const QSignalBlocker blocker(this);
        shown_ = choices_();
        clear();
        for (const auto& c : shown_) addItem(c.label);
        const T current = binding_.get();
        int selected = -1;
        for (size_t i = 0; i < shown_.size(); ++i)
            if (shown_[i].value == current) {
                selected = int(i);
                break;
            }
        setCurrentIndex(selected);
    }

    // Chooses the item with this label, as the user does.
    bool choose(const QString& label) {
        for (size_t i = 0; i < shown_.size(); ++i)
            if (shown_[i].label == label) {
                setCurrentIndex(int(i));
                emit activated(int(i));
                return true;
            }
        return false;
    }

  private:
    std::function<std::vector<Choice<T>>()> choices_;
    ViewKit::Binding<T> binding_;
    std::vector<Choice<T>> shown_;
};

} // namespace InstrumentsUI
