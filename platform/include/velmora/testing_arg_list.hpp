// Test control, C++: a handler's argument list as the platform hands it over, string entries that
// point into texts the list owns. Tests and the stand-in server build handler messages with it.
#pragma once
#include <velmora/kdb.h>
#include <velmora/vl.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace vtest {

class ArgList {
public:
    template <class Texts>
    explicit ArgList(const Texts& texts) : texts_(std::begin(texts), std::end(texts)) { build(); }
    ArgList(std::initializer_list<const char*> texts) : texts_(texts.begin(), texts.end()) { build(); }
    ArgList(const ArgList&) = delete;
    ArgList& operator=(const ArgList&) = delete;
    VL_argument_list_s* get() { return &list_; }

private:
    void build() {
        for (std::string& t : texts_) {
            VL_argument_t entry{};
            entry.type = KDB_string;
            entry.array_size = 1;
            entry.val_union.str_value = &t[0];
            entries_.push_back(entry);
        }
        list_.position = 0;
        list_.count = static_cast<int>(entries_.size());
        list_.entries = entries_.data();
    }
    std::vector<std::string> texts_;
    std::vector<VL_argument_t> entries_;
    VL_argument_list_s list_{};
};

}  // namespace vtest
