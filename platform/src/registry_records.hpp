// Side tables of the registration modules: records kept in call order with
// the C view that velmora/testing_registry.h hands to tests.
#pragma once
#include "store.hpp"

#include <deque>
#include <string>

namespace vstub {

inline std::string text_of(const char* s) { return s ? std::string(s) : std::string(); }

// Records keep their texts; the deque keeps every record (and so every view) in place.
// A reset releases what the callers handed over with each record (Record::release).
template <class Record> class RecordList {
public:
    RecordList() {
        on_reset([this] {
            for (auto& r : rows_) r.release();
            rows_.clear();
        });
    }
    Record& add(Record r) {
        rows_.push_back(std::move(r));
        rows_.back().fill_view();
        return rows_.back();
    }
    int count() const { return static_cast<int>(rows_.size()); }
    const typename Record::View* view(int index) const {
        if (index < 0 || index >= count()) return nullptr;
        return &rows_[static_cast<size_t>(index)].view;
    }
    std::deque<Record>& rows() { return rows_; }

private:
    std::deque<Record> rows_;
};

}  // namespace vstub
