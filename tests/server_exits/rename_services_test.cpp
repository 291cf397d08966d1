// The rename services as a client reaches them through the server (bound in libsvhooks.ini): their
// arguments, replicas, the item-id registry around the rename and the rename settings' lifecycle.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rename.h>

#include <velmora/dgn.h>
#include <velmora/nrg.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/uax.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rename_fixture.hpp"
#include "service_fixture.hpp"

namespace {

using namespace jolvtest;

// Calls the two rename services through the server's service interface and checks the stored item,
// the registry, the error stack and the log afterwards. SetUp writes the service bindings, loads
// the library and runs its registration exits before it creates the item ABC-100 with revisions A
// and B. The tests go through rename or extended, which both end in call, where arguments are
// queued and the status is compared with the result slot. Preferences and rename settings have to
// be in place before the service call that should see them. Settings kept in the process can
// outlive a call, which the last two tests examine.
class RenameServices : public RenameTest {
protected:
    void SetUp() override {
        RenameTest::SetUp();
        setenv("JOLV_CONFIG", dir_.path().c_str(), 1);
        // Has to be written, and JOLV_CONFIG set, before the registration exits run, since the
        // services are bound from this file. The type lists give the order in which rename and
        // extended queue their arguments.
        write_file(dir_.file("libsvhooks.ini"),
                   service_sections({{"JOLV_ReNameItem", "JOLV_ReNameItem",
                                      {"UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_TAG_TYPE"},
                                      "UAX_INT_TYPE"},
                                     {"JOLV_ReNameItemExtended", "JOLV_ReNameItemExtended",
                                      {"UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE",
                                       "UAX_TAG_TYPE", "UAX_TAG_TYPE", "UAX_INT_TYPE"},
                                      "UAX_INT_TYPE"}}));
        void* library = VLH_load_library("libjolv");
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(VLH_register_callbacks(library), 0);
        ASSERT_EQ(VLH_run_registration_exits(), 0) << log();
        ASSERT_NE(VT_find_service("JOLV_ReNameItem"), nullptr);
        DGN_clear_errors();  // what the start-up left
        abc = item("A,B");
        VT_set_prop_string(abc.item, "object_desc", "old bracket");
        drawing = object("Text", "ABC-100 drawing");
        VT_relate(abc.revs[0], drawing, "ROMB_specification");
        VT_define_site(7, "hub");
        rename_settings({"ChangeRevisionDescription=0"});  // the site's rename settings
        // Read after everything above has allocated, so the set-up's own blocks are not taken for
        // blocks added by a test.
        live_ = VT_live_hpa_blocks();
    }
    // The status, checked to be what the result slot holds too.
    static int call(const char* service, const std::vector<ServiceArgument>& arguments) {
        queue_arguments(arguments);
        ResultSlot slot;
        ServiceResult r = slot.read(VLH_call_service(service, slot.get()), UAX_INT_TYPE);
        EXPECT_TRUE(r.written) << service;
        EXPECT_EQ(r.value, r.status) << service << ": the slot holds the status";
        return r.status;
    }
    // The defaults pass empty texts, not null; with an empty name the item ends up named by its
    // new id.
    int rename(const char* newId, const char* name = "", const char* desc = "") {
        return call("JOLV_ReNameItem", {text_arg(newId), text_arg(name), text_arg(desc), tag_arg(abc.item)});
    }
    // Name and description are fixed, so a test varies only the ids, the action and the revision;
    // the default index 1 is revision B.
    int extended(const char* newId, const char* newRevId, int action, int rev = 1) {
        return call("JOLV_ReNameItemExtended", {text_arg(newId), text_arg(newRevId), text_arg("Clamp"),
                                                text_arg("clamp desc"), tag_arg(abc.item), tag_arg(abc.revs[rev]),
                                                int_arg(action)});
    }
    static void prefs(std::vector<std::pair<const char*, const char*>> rows) {
        for (auto& [name, value] : rows) {
            const char* values[] = {value};
            VT_set_preference(name, 1, values);
        }
    }
    static void rename_settings(std::vector<const char*> rows) {
        VT_set_preference("JOLV_ItemRename", static_cast<int>(rows.size()), rows.data());
    }
    // The registry in use at the site hub, with the old id ABC-100 registered there.
    static void registry(const char* alwaysRegister = "false") {
        prefs({{"ITEM_id_registry", "true"},
               {"ITEM_id_registry_site", "hub"},
               {"ITEM_id_always_register_on_creation", alwaysRegister}});
        NRG_register_item_id("ABC-100", 7);
    }
    // Asks through NRG_is_item_id_registered, so a test that counts those calls must read the
    // count before using this helper.
    static bool registered(const char* id) {
        int answer = 0;
        NRG_is_item_id_registered(id, &answer, 7);
        return answer == 1;
    }
    std::string item_id() const { return VT_get_saved_prop_string(abc.item, "item_id"); }
    std::string rev_id(int i) const { return VT_get_saved_prop_string(abc.revs[i], "item_revision_id"); }
    // A null description becomes a visible text, because a std::string must not be built from a
    // null pointer.
    std::string desc(tag_t object) const {
        const char* d = VT_get_saved_prop_string(object, "object_desc");
        return d ? d : "<null>";
    }
    // The number of workflows the item is in.
    static int workflows(tag_t item) {
        int n = 0;
        tag_t* stages = nullptr;
        PRV_ask_value_tags(item, "process_stage_list", &n, &stages);
        // The list belongs to the caller and is freed here, so that counting workflows does not
        // change the number of live blocks.
        HPA_free(stages);
        return n;
    }
    static std::string converted(const char* key) {
        char value[1025] = "";
        JOLV_GetIniString("JOLV_ItemRename", key, value, "<none>");
        return value;
    }
    VT_item_t abc{};
    tag_t drawing = 0;
};

TEST_F(RenameServices, WholeItemServiceReadsItsArgumentsInOrderAndStoresTheStatus) {
    ASSERT_EQ(rename("XYZ-200", "Bolt", "M6 bolt"), 0) << log();
    EXPECT_EQ(item_id(), "XYZ-200");
    EXPECT_EQ(name_of(abc.item), "Bolt");
    EXPECT_EQ(desc(abc.item), "M6 bolt");
    // Only the id part of the name changes: "ABC-100 drawing" keeps its ending.
    EXPECT_EQ(name_of(drawing), "XYZ-200 drawing");
    EXPECT_EQ(count_in_log("JOLV_ReNameItem  Id=XYZ-200:" + std::to_string(abc.item) + "\n"), 1);
    EXPECT_EQ(count_in_log("JOLV_ReNameItem  Name=Bolt\n"), 1);
    EXPECT_EQ(count_in_log("JOLV_ReNameItem  Desc=M6 bolt\n"), 1);

    // Both malformed calls must fail on their arguments before anything is renamed: one has a tag
    // where a string is due, the other lacks the fourth argument.
    EXPECT_EQ(call("JOLV_ReNameItem", {tag_arg(abc.item), text_arg("QQQ-1"), text_arg(""), text_arg("")}),
              UAX_ERR_WRONG_ARGUMENT_TYPE)
        << "the item where the new id belongs";
    EXPECT_EQ(call("JOLV_ReNameItem", {text_arg("QQQ-1"), text_arg(""), text_arg("")}), UAX_ERR_NO_MORE_ARGUMENTS);
    EXPECT_EQ(item_id(), "XYZ-200");

    // A second item takes the id first, so the refusal comes from the clash of ids and not from
    // the registry.
    VT_item_t other = item("A", "OTHER-1", "Other");
    EXPECT_EQ(rename("OTHER-1"), 1) << "an id another item carries";
    EXPECT_EQ(item_id(), "XYZ-200");
    (void)other;
}

// Without a new name the item is named by its new id, and so is every object named like the item under
// the modes that give it the item's new name (2 to 4), never the empty text.
TEST_F(RenameServices, EmptyNewNameNamesTheItemAndWhatIsNamedLikeItByTheNewId) {
    // Without the cache the rows below are converted at this call, even if an earlier service call
    // in the process kept other settings.
    JOLV_SetDisableLocPrefCache(true);
    VT_define_form_type("Sheet", 0, nullptr, nullptr);
    rename_settings({"ChangeObjectName.Item.ROMB_reference.Text=2", "ChangeObjectName.Item.ROMB_specification.Text=3",
                     "ChangeObjectName.Item.ROMB_reference.Sheet=4"});
    // All three carry the item's old name, Bracket, and hang on the item itself; relation and type
    // together select the row, and so the mode, for each.
    tag_t dataset = object("Text", "Bracket");
    tag_t mode3_text = object("Text", "Bracket");
    tag_t form = object("Sheet", "Bracket");
    VT_relate(abc.item, dataset, "ROMB_reference");
    VT_relate(abc.item, mode3_text, "ROMB_specification");
    VT_relate(abc.item, form, "ROMB_reference");
    ASSERT_EQ(rename("XYZ-200", ""), 0) << log();
    EXPECT_EQ(item_id(), "XYZ-200");
    EXPECT_EQ(name_of(abc.item), "XYZ-200");
    EXPECT_EQ(name_of(dataset), "XYZ-200") << "mode 2";
    EXPECT_EQ(name_of(mode3_text), "XYZ-200") << "mode 3";
    EXPECT_EQ(name_of(form), "XYZ-200") << "mode 4";
    for (int i = 0; i < abc.rev_count; ++i) EXPECT_EQ(name_of(abc.revs[i]), "XYZ-200");
    EXPECT_EQ(name_of(drawing), "XYZ-200 drawing") << "the substitution as before";
}

// The action is a sum of flags, as the rows show: 7 is 3 + 4, and the 4 turns the test pass into a
// performing one; 7 is also 5 + 2, and the 2 brings in the item besides the revision.
TEST_F(RenameServices, ExtendedServiceRunsOnePassWithTheClientsAction) {
    struct Case {
        int action;
        const char* itemId;  // afterwards
        const char* revB;
        const char* itemName;
    };
    const Case cases[] = {
        {3, "ABC-100", "B", "Bracket"},  // a test pass changes nothing
        {5, "ABC-100", "C", "Bracket"},  // without the item flag only the revision
        {7, "XYZ-200", "D", "Clamp"},
    };
    // The rows run on the same item without a reset: B survives the test pass, becomes C in the
    // second row and D in the third. The second row can ask for C again because the first one
    // stored nothing.
    const char* newRevs[] = {"C", "C", "D"};
    for (size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        ASSERT_EQ(extended("XYZ-200", newRevs[i], c.action), 0) << c.action << log();
        EXPECT_EQ(item_id(), c.itemId) << c.action;
        EXPECT_EQ(rev_id(1), c.revB) << c.action;
        EXPECT_EQ(name_of(abc.item), c.itemName) << c.action;
    }
    EXPECT_EQ(name_of(abc.revs[1]), "Clamp");
    EXPECT_EQ(count_in_log("RenameItemExtended  RevId=D:" + std::to_string(abc.revs[1]) + "\n"), 1);
    // Three calls, three lines: the arguments are logged in the test pass too.
    EXPECT_EQ(count_in_log("RenameItemExtended  Desc=clamp desc\n"), 3);
}

// The registry is switched on and holds the old id, so a count of 0 queries shows that ownership
// is decided first. The refusal leaves exactly one entry on the error stack.
TEST_F(RenameServices, ReplicaIsRefusedBeforeTheRegistry) {
    registry();
    VT_define_site(1, "here");
    VT_define_site(9, "there");
    VT_set_owning_site(abc.item, 9);
    VT_reset_call_counts();
    EXPECT_EQ(rename("XYZ-200"), jolv::rn::kNotModifiable);
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), jolv::rn::kNotModifiable);
    EXPECT_EQ(count_in_log("JOLV_ReNameItem: Replica not modifiable\n"), 1);
    EXPECT_EQ(count_in_log("JOLV_ReNameItem  Old Id=ABC-100:" + std::to_string(abc.item) +
                           " is a Replica - not modifiable\n"),
              1);
    EXPECT_EQ(VT_call_count("NRG_is_item_id_registered"), 0);
    EXPECT_EQ(item_id(), "ABC-100");
}

// The unregistering step runs even though the rename was refused. What keeps ABC-100 registered is
// its own test whether an item still carries the id, so that test must stay in front of the
// removal.
TEST_F(RenameServices, EmptyNewIdRunsTheRegistryCheckThenRefusesWithoutAStackEntry) {
    registry();
    VT_reset_call_counts();
    EXPECT_EQ(rename(""), jolv::rn::kNoItemId);
    EXPECT_EQ(count_in_log("ITEM_id_registry=true\n"), 1) << "the check ran first";
    EXPECT_EQ(count_in_log("ABC-100 is registered=true (1)\n"), 2) << "by the check and the unregistering";
    EXPECT_EQ(count_in_log("CJOLV_ReName::RenameIdOK no ItemId\n"), 1);
    for (int i = 0; i < VT_error_count(); ++i)
        EXPECT_NE(VT_error_code(i), jolv::rn::kNoItemId) << "919320 is not pushed";
    EXPECT_EQ(count_in_log("ABC-100 still exists in DB, so do not unregister\n"), 1);
    EXPECT_TRUE(registered("ABC-100"));
}

TEST_F(RenameServices, RegistryAroundASuccessfulRename) {
    registry();
    ASSERT_EQ(rename("XYZ-200"), 0) << log();
    EXPECT_FALSE(registered("ABC-100")) << "mode 0: the old id leaves the registry";
    EXPECT_FALSE(registered("XYZ-200")) << "ITEM_id_always_register_on_creation false";

    // The item's current id, XYZ-200, is not registered at this point, so the refusal can only
    // come from the new id. The id at fault is the text of the last error entry.
    NRG_register_item_id("NEW-1", 7);
    EXPECT_EQ(rename("NEW-1"), NRG_id_registered);
    EXPECT_EQ(item_id(), "XYZ-200");
    ASSERT_GE(VT_error_count(), 1);
    EXPECT_STREQ(VT_error_text(VT_error_count() - 1), "NEW-1");
}

// The new id is registered only by a perform pass with the item flag that renamed the item.
TEST_F(RenameServices, NewIdIsRegisteredOnlyAfterASuccessfulRename) {
    registry("true");
    // Its name contains the old id, so the rename has to change it; checking the form out is
    // therefore enough to stop the whole rename.
    tag_t form = object("Form", "ABC-100 form");
    VT_relate(abc.revs[1], form, "ROMB_specification");

    // Clears the registering of ABC-100 done by registry, so that the counts below belong to the
    // services.
    VT_reset_call_counts();
    ASSERT_EQ(extended("XYZ-200", "C", 3), 0);
    EXPECT_FALSE(registered("XYZ-200")) << "a test pass";

    VT_set_checked_out(form, true);
    EXPECT_EQ(rename("XYZ-200"), jolv::rn::kNotModifiable) << log();
    EXPECT_FALSE(registered("XYZ-200")) << "refused in the test pass";
    EXPECT_EQ(item_id(), "ABC-100");
    VT_set_checked_out(form, false);
    // Covers both attempts so far, the test pass and the refused rename.
    EXPECT_EQ(VT_call_count("NRG_register_item_id"), 0);

    ASSERT_EQ(rename("XYZ-200"), 0) << log();
    EXPECT_TRUE(registered("XYZ-200"));
    EXPECT_EQ(VT_call_count("NRG_register_item_id"), 1);
    EXPECT_EQ(count_in_log("ITEM_id_always_register_on_creation set to true, so register new id\n"), 1);

    // The two calls together add one registering, from 1 to 2, which comes from the perform pass.
    // XYZ-200 was registered by the rename before, so this also shows an id entered by one rename
    // being removed by the next.
    ASSERT_EQ(extended("XYZ-300", "C", 3), 0) << "the client's test pass";
    ASSERT_EQ(extended("XYZ-300", "C", 7), 0) << "and its perform pass" << log();
    EXPECT_EQ(item_id(), "XYZ-300");
    EXPECT_TRUE(registered("XYZ-300"));
    EXPECT_FALSE(registered("XYZ-200")) << "the old id unregistered";
    EXPECT_EQ(VT_call_count("NRG_register_item_id"), 2);
}

TEST_F(RenameServices, RegisteringWithTheRegistryDownFollowsItsSetting) {
    registry("true");
    // Set after registry has entered ABC-100, since from here on every registering fails, in both
    // renames below.
    VT_fail_from("NRG_register_item_id", 1, NRG_registry_not_available);
    prefs({{"ITEM_id_allow_if_registry_down", "false"}});
    // A status other than 0 does not mean that nothing changed: registering comes after the
    // rename, so the item already has its new id when this error is returned.
    EXPECT_EQ(rename("XYZ-200"), NRG_registry_not_available);
    EXPECT_EQ(item_id(), "XYZ-200") << "renamed by then";
    prefs({{"ITEM_id_allow_if_registry_down", "true"}});
    EXPECT_EQ(rename("XYZ-201"), 0);
    EXPECT_EQ(count_in_log("IIR_registry_not_available set to true, so continue without error\n"), 1);
}

// CTest runs each of the following in a process of its own: the services' settings-loaded flags and
// the profile live for the process.
TEST_F(RenameServices, CachedSettingsAreConvertedOncePerProcess) {
    VT_define_process_template("ItemFlow", nullptr);
    VT_define_process_template("OtherFlow", nullptr);
    // Gives SaveOldId a property to write to, so a missing effect later is not due to a missing
    // property.
    VT_define_property("Item", "old_id", PRV_string, false);
    rename_settings({"StartWorkflowItem=ItemFlow"});
    VT_item_t first = item("A", "H-1", "Handler");
    ASSERT_EQ(JOLV_HandlerReName(first.item, "H-2", "", ""), 0);
    EXPECT_EQ(workflows(first.item), 0) << "the plain call alone sees the defaults";

    ASSERT_EQ(rename("XYZ-200"), 0) << log();
    EXPECT_EQ(workflows(abc.item), 1);
    EXPECT_EQ(converted("StartWorkflowItem"), "ItemFlow") << "kept in the profile";

    rename_settings({"StartWorkflowItem=OtherFlow", "SaveOldId=item.old_id"});
    // Both services are called after the change, so neither of them may convert the preference
    // again.
    ASSERT_EQ(extended("XYZ-201", "C", 7), 0) << log();
    ASSERT_EQ(rename("XYZ-202"), 0);
    EXPECT_EQ(converted("StartWorkflowItem"), "ItemFlow") << "a later change is not seen";
    EXPECT_EQ(converted("SaveOldId"), "<none>");

    // The handler loads no settings itself; it gets ItemFlow from the profile that the services
    // filled, where the same call at the start of the test found nothing.
    VT_item_t second = item("A", "H-3", "Handler");
    ASSERT_EQ(JOLV_HandlerReName(second.item, "H-4", "", ""), 0);
    EXPECT_EQ(workflows(second.item), 1) << "after a service, the service's settings";
}

// Each service call goes through convert, use and free. A plain handler call between two service
// calls therefore finds an empty profile, the opposite of the cached case.
TEST_F(RenameServices, UncachedSettingsAreConvertedAtEveryCallAndFreedAtItsEnd) {
    JOLV_SetDisableLocPrefCache(true);
    VT_define_process_template("ItemFlow", nullptr);
    rename_settings({"StartWorkflowItem=ItemFlow"});
    ASSERT_EQ(rename("XYZ-200"), 0) << log();
    EXPECT_EQ(workflows(abc.item), 1);
    EXPECT_EQ(converted("StartWorkflowItem"), "<none>") << "the profile freed at the end";

    VT_item_t other = item("A", "H-1", "Handler");
    ASSERT_EQ(JOLV_HandlerReName(other.item, "H-2", "", ""), 0);
    EXPECT_EQ(workflows(other.item), 0) << "the plain call sees the defaults again";

    VT_define_property("Item", "old_id", PRV_string, false);
    rename_settings({"SaveOldId=item.old_id"});
    ASSERT_EQ(extended("XYZ-201", "C", 7), 0) << log();
    // The rename went from XYZ-200 to XYZ-201, so the saved old id is XYZ-200.
    EXPECT_STREQ(VT_get_saved_prop_string(abc.item, "old_id"), "XYZ-200") << "the new rows at the next call";
    // The 1 is the workflow started by the first rename; had the StartWorkflowItem row survived
    // the first call, the second rename would have applied it again.
    EXPECT_EQ(workflows(abc.item), 1) << "no workflow from the old rows";
}

}  // namespace
