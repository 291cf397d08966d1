// A handler fixture with a small BOM: a top revision with a view revision of the view type "view" that
// the user may change, children added one occurrence at a time, windows opened on it.
#pragma once
#include <velmora/asb.h>
#include <velmora/testing_structure.h>

#include <string>
#include <vector>

#include "handler_fixture.hpp"

namespace jolvtest {

class BomStructureTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        parts_.clear();
        view = VT_define_view_type("view");
        VT_set_default_view_type(view);
        top = assembly("TOP");
    }
    struct Assembly {
        VT_item_t item{};
        tag_t rev = 0, bvr = 0;
    };
    // An item with revision A and a writable view revision of "view".
    Assembly assembly(const char* id, bool writable = true) {
        Assembly a;
        a.item = item(id, "A");
        a.rev = a.item.revs[0];
        a.bvr = grant(VT_create_bvr(VT_create_bom_view(a.item.item, view), a.rev, true));
        if (writable) grant(a.bvr, "WRITE");
        return a;
    }
    // A part (no structure) of that id, made once.
    tag_t part(const std::string& id) {
        for (auto& p : parts_)
            if (p.first == id) return p.second;
        tag_t rev = item(id.c_str(), "A").revs[0];
        parts_.push_back({id, rev});
        return rev;
    }
    tag_t add(const Assembly& parent, tag_t child_rev, const char* seq, const char* quantity = "") {
        return VT_add_occurrence(parent.bvr, child_rev, seq, quantity);
    }
    // The children P.. of the top with these find numbers, e.g. {{"P1","10"},{"P2",""}}.
    std::vector<tag_t> children_of_top(std::initializer_list<std::pair<const char*, const char*>> rows) {
        std::vector<tag_t> occs;
        for (const auto& r : rows) occs.push_back(add(top, part(r.first), r.second));
        return occs;
    }
    tag_t open(tag_t* window = nullptr) { return VT_open_window(top.rev, 0, window); }
    static std::string seq(tag_t line) {
        const char* s = VT_get_prop_string(line, "bl_sequence_no");
        return s ? s : "";
    }
    static std::string id(tag_t line) {
        const char* s = VT_get_prop_string(line, "bl_item_item_id");
        return s ? s : "";
    }
    // "id:seq" of each child line, in order.
    static std::vector<std::string> shown(tag_t line) {
        std::vector<std::string> out;
        for (int i = 0; i < VT_child_line_count(line); ++i) {
            tag_t c = VT_child_line(line, i);
            out.push_back(id(c) + ":" + seq(c));
        }
        return out;
    }
    void preference(const char* name, const char* value) { VT_set_preference(name, 1, &value); }

    tag_t view = 0;
    Assembly top;

private:
    std::vector<std::pair<std::string, tag_t>> parts_;
};

}  // namespace jolvtest
