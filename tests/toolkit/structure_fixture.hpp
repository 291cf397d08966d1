// A fixture for the structure tests: traces into a private log file, a clean stand-in with its schema,
// and small readers of lines and objects.
#pragma once
#include <jolv/jolv_bom.h>

#include <velmora/asb.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.hpp"

namespace jolvtest {

class StructureTest : public ::testing::Test {
protected:
    LogCapture capture{1, 9, 9};  // every trace into the file, nothing on the console

    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), 0); }

    // The lines below the line, in order.
    static std::vector<tag_t> children(tag_t line) {
        std::vector<tag_t> out;
        for (int i = 0; i < VT_child_line_count(line); ++i) out.push_back(VT_child_line(line, i));
        return out;
    }
    static std::string seq(tag_t line) {
        const char* s = VT_get_prop_string(line, "bl_sequence_no");
        return s ? s : "";
    }
    static std::vector<std::string> seqs(const std::vector<tag_t>& lines) {
        std::vector<std::string> out;
        for (tag_t l : lines) out.push_back(seq(l));
        return out;
    }
    static tag_t tag_of(tag_t obj, const char* prop) {
        const tag_t* values = nullptr;
        return VT_get_prop_tags(obj, prop, &values) > 0 ? values[0] : 0;
    }
    static int tag_count(tag_t obj, const char* prop) { return VT_get_prop_tags(obj, prop, nullptr); }
    static tag_t item_of(tag_t revision) { return tag_of(revision, "items_tag"); }
    // A window on the structure of the nodes (precise), its top line.
    static tag_t window_on(const VT_StructureNode* nodes, int count, tag_t* revisions = nullptr) {
        return VT_open_window(VT_build_structure(nodes, count, true, revisions), 0, nullptr);
    }
};

}  // namespace jolvtest
