#pragma once
// One page of a paged answer of the remote research database: the page's
// records and its paging figures. The system's own requests never ask for
// pages; the form is kept for the service's interface.

#include <cstdint>
#include <vector>

#include "remote-model/KeyedRecord.hpp"

namespace HaldenModels {

struct PageMetadata {
    int64_t page = 0;
    int64_t per = 0;
    int64_t total = 0;

    // The number of pages, total / per rounded up; 0 when per is not positive
    // or total is negative (no division by zero, no overflow at the extremes).
    constexpr int64_t pageCount() const {
        if (per <= 0 || total <= 0) return 0;
        return total / per + (total % per != 0 ? 1 : 0);
    }

    static constexpr auto fields() {
        return std::tuple(field("page", &PageMetadata::page), field("per", &PageMetadata::per),
                          field("total", &PageMetadata::total));
    }
};

template <typename Item> struct PageDTO {
    std::vector<Item> items;
    PageMetadata metadata;

    static constexpr auto fields() {
        return std::tuple(field("items", &PageDTO::items), field("metadata", &PageDTO::metadata));
    }
};

} // namespace HaldenModels

// Compiled once, in remote-model/KeyedRecord.cpp.
extern template struct HaldenModels::RecordCoder<HaldenModels::PageMetadata>;
