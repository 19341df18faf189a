#pragma once
// The rows a Packets window shows, in display order: positions into the rows
// of the last reload, so that filtering and sorting a million rows move
// integers, not rows. A view: valid until the model shows other rows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/packets/PacketListTableRow.hpp"

namespace Corvale {

class PacketListRows {
  public:
    PacketListRows(const std::vector<PacketListTableRow>& rows, const std::vector<uint32_t>& order)
        : rows_(&rows), order_(&order) {}

    size_t size() const { return order_->size(); }
    bool empty() const { return order_->empty(); }
    const PacketListTableRow& operator[](size_t i) const { return (*rows_)[(*order_)[i]]; }
    const PacketListTableRow& front() const { return (*this)[0]; }
    const PacketListTableRow& back() const { return (*this)[size() - 1]; }

    class Iterator {
      public:
        Iterator(const PacketListRows* rows, size_t i) : rows_(rows), i_(i) {}
        const PacketListTableRow& operator*() const { return (*rows_)[i_]; }
        const PacketListTableRow* operator->() const { return &(*rows_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }

      private:
        const PacketListRows* rows_;
        size_t i_;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

  private:
    const std::vector<PacketListTableRow>* rows_;
    const std::vector<uint32_t>* order_;
};

} // namespace Corvale
