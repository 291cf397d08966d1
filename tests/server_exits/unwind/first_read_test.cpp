// What the user services keep from their first call of the process, met short of memory: for every N, the
// N-th allocation of the first call fails (the stand-in's counted too), and the call after it, an ordinary
// one, must answer as a clean first call does. The attribute copy's rule lists (decision D-SE-574) and the
// rename services' settings (D-SE-575); each N in a process of its own, as both are read once per process.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_se.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_services.h>
#include <velmora/testing_session.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "allocation_sweep.hpp"
#include "failing_allocation.hpp"
#include "forked_run.hpp"
#include "test_env.hpp"

namespace {

using jolvtest::FailingAllocation;

void preference(const char* name, std::vector<const char*> rows) {
    VT_set_preference(name, static_cast<int>(rows.size()), rows.data());
}

std::string text_of(tag_t object, const char* property) {
    const char* text = VT_get_saved_prop_string(object, property);
    return text ? text : "";
}

// A service called as the server calls it, with the client's arguments queued; its status.
int call_service(int (*service)(void*)) {
    int result = -1;
    int status = service(&result);
    VT_clear_service_arguments();
    return status;
}

// The attribute copy: the source item's form "x" (related by ROMB_reference) gives its description to the
// destination's form "x". The relation row of that rule is followed by a good row, so a rule kept without its
// relation type, or lost, copies nothing while the read answers 0. The rules are read at the first call of the
// process and kept; the swept call reads them again (JOLV_DISABLE_COPYATTR_CACHE set), the one after it is
// an ordinary call again.
struct CopyWorld {
    tag_t source = NULLTAG, target = NULLTAG, targetForm = NULLTAG;
};
CopyWorld g_copy;

void copy_world() {
    VT_define_form_type("F", 0, nullptr, nullptr);
    preference("JOLV_CopyAttributes_ELO", {"F;object_desc"});
    preference("JOLV_CopyAttributes_Form", {});
    preference("JOLV_CopyAttributes_Relation", {"Item;ROMB_reference;F", "Item;revision_list;ItemRevision"});
    VT_item_t source = VT_build_item("Item", "S-1", "s", "A");
    VT_item_t target = VT_build_item("Item", "D-1", "d", "A");
    tag_t sourceForm = VT_create_workspace_object("F", "x");
    VT_set_prop_string(sourceForm, "object_desc", "from the source");
    g_copy = {source.item, target.item, VT_create_workspace_object("F", "x")};
    VT_relate(source.item, sourceForm, "ROMB_reference");
    VT_relate(target.item, g_copy.targetForm, "ROMB_reference");
}

void queue_copy() {
    VT_queue_tag_argument(g_copy.source);
    VT_queue_tag_array_argument(1, &g_copy.target);
}

// The world after a first clean copy, the rules to be read again by the next call.
void copied_world() {
    copy_world();
    queue_copy();
    call_service(JOLV_CopyAttr);
    setenv("JOLV_DISABLE_COPYATTR_CACHE", "1", 1);
}

// The copy once more onto a cleared destination: "<status> <the destination form's description>".
std::string copied_again() {
    unsetenv("JOLV_DISABLE_COPYATTR_CACHE");
    VT_set_prop_string(g_copy.targetForm, "object_desc", "");
    queue_copy();
    const int status = call_service(JOLV_CopyAttr);
    return std::to_string(status) + " " + text_of(g_copy.targetForm, "object_desc");
}

// The rename: the setting SaveOldId=item.x keeps the old id in the item's "x". The first call names no item
// (it converts the settings and renames nothing), the second renames ABC-100.
tag_t g_renamed = NULLTAG;

void rename_world() {
    VT_add_group("dba");
    tag_t user = VT_add_user("anna", "Anna", "pw", false, "dba");
    VT_login("anna", nullptr);
    VT_item_t built = VT_build_item("Item", "ABC-100", "Bracket", "A");
    VT_define_property("Item", "x", PRV_string, false);
    for (tag_t t : {built.item, built.item_master, built.revs[0], built.rev_masters[0]})
        VT_grant_privilege(t, user, "WRITE");
    preference("JOLV_ItemRename", {"SaveOldId=item.x"});
    g_renamed = built.item;
}

void queue_rename(tag_t item) {
    for (const char* text : {"XYZ-200", "", ""}) VT_queue_string_argument(text);
    VT_queue_tag_argument(item);
}

void queue_no_item() { queue_rename(NULLTAG); }

// "<status> <the item's x>".
std::string renamed() {
    queue_rename(g_renamed);
    const int status = call_service(JOLV_ReNameItem);
    return std::to_string(status) + " " + text_of(g_renamed, "x");
}

struct FirstCall {
    const char* what;
    void (*world)();
    void (*arguments)();    // queued for the first call
    int (*service)(void*);  // the first call
    std::string (*answer)();
    const char* expected;
};

// In a process of its own: the world, the call with its nth allocation failing (0: none), then the answer.
std::string answer_after_first(const FirstCall& first, long nth) {
    VT_reset();
    VT_define_standard_model();
    JOLV_SetDisableLocPrefCache(false);
    first.world();
    first.arguments();
    int result = 0;
    FailingAllocation::arm(nth);
    first.service(&result);
    FailingAllocation::disarm();
    VT_clear_service_arguments();
    DGN_clear_errors();
    return first.answer();
}

TEST(FirstServiceCall, TheCallAfterAFailedFirstCallAnswersAsACleanOne) {
    jolvtest::TempDir dir;
    jolvtest::use_own_directories(dir);
    const FirstCall calls[] = {
        {"the attribute copy's rules read again", copied_world, queue_copy, JOLV_CopyAttr, copied_again,
         "0 from the source"},
        {"the rename settings", rename_world, queue_no_item, JOLV_ReNameItem, renamed, "0 ABC-100"},
    };
    for (const FirstCall& call : calls) {
        SCOPED_TRACE(call.what);
        EXPECT_EQ(jolvtest::in_own_processes([&](long nth) { return answer_after_first(call, nth); },
                                             [&](const std::string& said) {
                                                 return said == call.expected ? std::string() : said;
                                             },
                                             21),
                  "")
            << "the first call must make more than 20 allocations to fail";
    }
}

// A row check whose platform call answers 2002 (a lookup short of memory) fails the whole read, also when a
// good row follows: the call copies nothing and answers it, and the next call reads the rules again. Before,
// the rule stayed without its relation type for the process and the read answered 0.
TEST(FirstServiceCall, ARuleCheckShortOfMemoryFailsTheReadAndTheNextCallReadsAgain) {
    jolvtest::TempDir dir;
    jolvtest::use_own_directories(dir);
    const char* const lookups[] = {"LNK_find_relation_type", "KND_find_type", "KND_ask_property_by_name"};
    for (const char* lookup : lookups) {
        SCOPED_TRACE(lookup);
        const std::string said = jolvtest::forked_run([&] {
            VT_reset();
            VT_define_standard_model();
            copy_world();
            VT_fail_call(lookup, 1, HPA_ERR_NO_MEMORY);
            const std::string first = copied_again();
            DGN_clear_errors();
            return first + ", then " + copied_again();
        });
        EXPECT_EQ(said, "2002 , then 0 from the source");
    }
}

}  // namespace
