// The client calls keep no platform block when an allocation fails anywhere in the call: each row's
// service is called on a world built anew with its arguments queued, with every allocation of the call
// failing in turn (allocation_sweep.hpp).
#include <jolv/jolv_se.h>

#include <velmora/dgn.h>
#include <velmora/testing.h>
#include <velmora/testing_session.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "allocation_sweep.hpp"
#include "service_fixture.hpp"

namespace {

using jolvtest::tag_arg;
using jolvtest::tags_arg;
using jolvtest::text_arg;

// anna logged in; A/1/B is related to a folder by ROMB_specification, and item B/2 has a revision of its
// own; the copy rules, read at every call.
struct World {
    tag_t item = NULLTAG, rev = NULLTAG, other = NULLTAG;
    void build() {
        VT_reset();
        VT_define_standard_model();
        VT_add_group("dba");
        VT_add_user("anna", "Anna", "pw", false, "dba");
        VT_login("anna", nullptr);
        VT_item_t built = VT_build_item("Item", "A/1", "Part", "B");
        item = built.item;
        rev = built.revs[0];
        VT_set_prop_string(item, "object_desc", "item text");
        VT_relate(rev, VT_create_workspace_object("Folder", "s1"), "ROMB_specification");
        other = VT_build_item("Item", "B/2", "Target", "B").item;
        setenv("JOLV_DISABLE_COPYATTR_CACHE", "1", 1);
        rows("JOLV_CopyAttributes_ELO", {"Item;object_desc", "ItemRevision;object_desc", "Item;"});
        rows("JOLV_CopyAttributes_Form", {"ItemRevision Master;object_desc"});
        rows("JOLV_CopyAttributes_Relation", {"Item;revision_list;ItemRevision"});
    }
    static void rows(const char* preference, std::vector<const char*> values) {
        VT_set_preference(preference, static_cast<int>(values.size()), values.data());
    }
};

TEST(PlatformBlocks, NoClientCallKeepsABlockWhereverAnAllocationFails) {
    struct Row {
        const char* what;
        RSV_service_function_t service;
        std::function<std::vector<jolvtest::ServiceArgument>(const World&)> arguments;
    };
    const Row rows[] = {
        {"dispatcher request", JOLV_SrvCallDispatcherFromVantix,
         [](const World& w) {
             return std::vector<jolvtest::ServiceArgument>{
                 text_arg("DEMO"), text_arg("pdfconvert"), text_arg("convert"), text_arg("5"), text_arg("high"),
                 text_arg("12-Mar-2014 15:30:00"), text_arg("13-Mar-2014 10:00:00"),
                 text_arg("PRIM2SEC:ROMB_specification"), text_arg("a|b"), tags_arg({w.rev, w.rev})};
         }},
        {"copy attributes", JOLV_CopyAttr,
         [](const World& w) {
             return std::vector<jolvtest::ServiceArgument>{tag_arg(w.item), tags_arg({w.other})};
         }},
    };
    for (const Row& row : rows) {
        World w;
        const std::string faults = jolvtest::platform_blocks_kept(
            [&] {
                w.build();
                jolvtest::queue_arguments(row.arguments(w));
            },
            [&] {
                jolvtest::ResultSlot slot;
                row.service(slot.get());
                VT_clear_service_arguments();
                DGN_clear_errors();
            });
        EXPECT_EQ(faults, "") << row.what;
    }
}

}  // namespace
