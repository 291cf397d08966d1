// The signoff data handler JOLV-AH-storeSignoffData: fields filled from signoffs, owners and
// modifiers by value type, cleared again, mapped per item type, its arguments and destinations.
#include <jolv/jolv_ah_signoff.h>

#include <jolv/jolv_profile.h>

#include <velmora/dsk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handler_fixture.hpp"
#include "jolv_store_signoffs.hpp"

namespace {

// Text of error 22115, compared as a whole, so a change of the tab or the line breaks in the
// handler's message must be made here too.
constexpr const char* kStoreError = "JOLV-AH-store-signoff-data\n\tAn error occurred while storing date/user\n";

// Runs the handler on the master form of a revision and reads the fields back. The tests define
// their own fields and attach the target themselves, because the kind and number of targets
// differ.
class StoreSignoffData : public jolvtest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        rev = item("4711", "A").revs[0];
        form = rev_master();
    }
    // The master form of the revision in rev, or NULLTAG when it has none. It reads the member, so
    // rev has to be set before this is called.
    tag_t rev_master() {
        tag_t f = NULLTAG;
        const tag_t* related = nullptr;
        int n = VT_secondary_objects(rev, "ROMB_master_form", &related);
        if (n > 0) f = related[0];
        return f;
    }
    // Adds a single-valued field to a form type. It can be called after SetUp, when the form
    // already exists.
    static void field(const char* name, int type = PRV_string, const char* form_type = "ItemRevision Master") {
        VT_define_property(form_type, name, type, false);
    }
    // A decided signoff on the root task of a new user in a group of its own.
    tag_t signer(const char* id, int day) {
        // A group for each user, such as "g_u1", so that the member found by user and group cannot
        // be mixed up with another signer's.
        std::string group = std::string("g_") + id;
        VT_add_user(id, nullptr, nullptr, false, group.c_str());
        tag_t s = VT_add_signoff(root, VT_group_member(id, group.c_str()), SIGNOFF_GROUPMEMBER);
        // Month 4 is May, since date_s counts months from 0; the date of day 1 is later read as
        // "2024-05-01 09:00:00".
        VT_set_signoff_decision(s, 89, "ok", date_s{2024, 4, static_cast<unsigned char>(day), 9, 0, 0});
        return s;
    }
    // Signer i is the user "u<i>" and decides on day i, so both a name and a day in a field tell
    // which signoff was written there.
    void signers(int n) {
        for (int i = 1; i <= n; ++i) signer(("u" + std::to_string(i)).c_str(), i);
    }
    // The display text of a field on the form, or on another object if one is given. A call that
    // returns no text gives "<fails>", so a field that cannot be read is not taken for an empty
    // one.
    std::string value(const char* field_name, tag_t object = NULLTAG) {
        char* text = nullptr;
        PRV_UIF_ask_value(object ? object : form, field_name, &text);
        std::string out = text ? text : "<fails>";
        HPA_free(text);
        return out;
    }
    void set(const char* field_name, const char* text) { VT_set_prop_string(form, field_name, text); }

    tag_t rev = NULLTAG, form = NULLTAG;
};

// Users fill the fields in the order listed and pass over those that hold a value. With "x" in
// Approver1, u1 and u2 go to the second and third field and u3 finds no place.
TEST_F(StoreSignoffData, SignoffUsersGoIntoTheNextFreeFields) {
    struct Row {
        const char* what;
        std::vector<const char*> filled;  // Approver1-3 before
        std::vector<const char*> args;
        std::vector<std::string> want;
        // One save for each field written, so a run that finds every field filled must save
        // nothing.
        long saves;
    } rows[] = {
        {"all empty", {"", "", ""}, {"-name=Approver1;Approver2;Approver3", "-dest=irm"}, {"u1", "u2", "u3"}, 3},
        {"first filled", {"x", "", ""}, {"-name=Approver1;Approver2;Approver3", "-dest=irm"}, {"x", "u1", "u2"}, 2},
        {"all filled", {"x", "y", "z"}, {"-name=Approver1;Approver2;Approver3"}, {"x", "y", "z"}, 0},
        {"overwrite one field", {"x", "", ""}, {"-name=Approver1", "-overwrite"}, {"u1", "", ""}, 1},
    };
    for (const char* f : {"Approver1", "Approver2", "Approver3"}) field(f);
    attach(rev);
    signers(3);
    for (const Row& r : rows) {
        // The rows share one form, so the three fields are set anew each time; the values of the
        // row before would otherwise count as filled.
        for (int i = 0; i < 3; ++i) set(("Approver" + std::to_string(i + 1)).c_str(), r.filled[i]);
        // Reset after the fields are prepared, so that the saves counted below are those of the
        // handler alone.
        VT_reset_call_counts();
        jolvtest::ArgList list(r.args);
        EXPECT_EQ(JOLV_AH_store_signoff_data({root, kCompleteAction, list.get()}), 0) << r.what;
        EXPECT_EQ((std::vector<std::string>{value("Approver1"), value("Approver2"), value("Approver3")}), r.want)
            << r.what;
        EXPECT_EQ(VT_call_count("PRV_save_with_extensions"), r.saves) << r.what;
    }
    EXPECT_EQ(VT_error_count(), 0);
}

// Third stays empty to tell the last filled field from the last one listed: -mode=delete has to
// clear Second and keep First. No signoffs are needed for either mode.
TEST_F(StoreSignoffData, DeleteClearsTheLastFilledFieldAndDeleteAllEveryFilledOne) {
    for (const char* f : {"First", "Second", "Third"}) field(f);
    attach(rev);
    // Each mode changes the form, so the start values are set inside the loop.
    for (const char* mode : {"-mode=delete", "-mode=delete_all"}) {
        set("First", "a");
        set("Second", "b");
        set("Third", "");
        EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=First;Second;Third", mode}), 0);
        bool all = std::string(mode) == "-mode=delete_all";
        EXPECT_EQ(value("First"), all ? "" : "a") << mode;
        EXPECT_EQ(value("Second"), "") << mode;
    }
}

// Runs the handler against one field type after another on the same form with eight signers, more
// than the bounded list takes.
TEST_F(StoreSignoffData, ValueTypesOfTheFields) {
    VT_define_bounded_list("ItemRevision Master", "List", PRV_string, 5);
    VT_define_property("ItemRevision Master", "Rel", PPY_typed_relation, true);
    VT_define_property("ItemRevision Master", "IntList", PRV_int, true);
    field("After");
    field("When", PRV_date);
    field("Ref", PRV_tag);
    attach(rev);
    signers(8);
    const char* before[] = {"x", "y"};
    VT_set_prop_strings(form, "List", 2, before);

    // The maximum of 5 limits the names added in this run, not the total: "x" and "y" stay and
    // five of the eight users follow, seven values in the end.
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=List"}), 0);
    EXPECT_EQ(value("List"), "x,y,u1,u2,u3,u4,u5");

    tag_t u2 = NULLTAG;
    URG_find_user("u2", &u2);
    // A relation field that already holds u2 must not get it twice. It ends with 8 objects, u2 in
    // front and the other seven users after it.
    VT_set_prop_tags(form, "Rel", 1, &u2);
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=ref|Rel"}), 0);
    const tag_t* rel = nullptr;
    int n = VT_get_prop_tags(form, "Rel", &rel);
    ASSERT_EQ(n, 8);
    EXPECT_EQ(rel[0], u2);
    for (int i = 1; i < n; ++i) EXPECT_NE(rel[i], u2) << "held once";

    // Two fields are listed, so two of the eight signoffs are offered. Both meet the integer array
    // first and are refused with a log line each, and neither moves on to After; the call still
    // returns 0.
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=IntList;After"}), 0);
    EXPECT_EQ(count_in_log("5 is unsupported value type for arrays\n"), 2) << "one per source offered";
    EXPECT_EQ(value("After"), "");

    // A single date field that is empty counts as free and takes the date of the first signoff,
    // day 1.
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=When"}), 0);
    EXPECT_EQ(value("When"), "2024-05-01 09:00:00");

    const tag_t* ref = nullptr;
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=ref|Ref"}), 0);
    EXPECT_EQ(VT_get_prop_tags(form, "Ref", &ref), 0) << "a scalar reference counts as filled: nothing written";
    // The same call with -overwrite gets past the filled check and stores u1, the first of the
    // eight users.
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=ref|Ref", "-overwrite"}), 0);
    tag_t u1 = NULLTAG;
    URG_find_user("u1", &u1);
    ASSERT_EQ(VT_get_prop_tags(form, "Ref", &ref), 1);
    EXPECT_EQ(ref[0], u1);
}

// Date arrays take the sources' dates after the dates they hold (or in their place with -overwrite), at
// most as many as the field's maximum; reference arrays take the sources' users after the objects they
// hold, a user held already included (only relation fields pass over what they hold); a scalar reference
// field is written without the reference flag too.
TEST_F(StoreSignoffData, DateArraysReferenceArraysAndReferences) {
    // The first field has no bound and shows appending and replacing; "Two" holds fewer values
    // than there are signers.
    VT_define_property("ItemRevision Master", "Dates", PRV_date, true);
    VT_define_bounded_list("ItemRevision Master", "Two", PRV_date, 2);
    VT_define_property("ItemRevision Master", "Refs", PRV_tag, true);
    field("Ref", PRV_tag);
    attach(rev);
    signers(3);
    auto user_of = [](const char* id) {
        tag_t u = NULLTAG;
        URG_find_user(id, &u);
        return u;
    };
    // Reduces the dates to their days, which is enough because signer i decides on day i. The
    // array handed out is freed here.
    auto days = [this](const char* name) {
        int n = 0;
        date_s* dates = nullptr;
        EXPECT_EQ(PRV_ask_value_dates(form, name, &n, &dates), 0) << name;
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(dates[i].day);
        HPA_free(dates);
        return out;
    };
    // Copies the held objects, so that a later handler run cannot change the vector that is
    // compared.
    auto tags = [this](const char* name) {
        const tag_t* held = nullptr;
        int n = VT_get_prop_tags(form, name, &held);
        return std::vector<tag_t>(held, held + n);
    };
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=Dates"}), 0);
    EXPECT_EQ(days("Dates"), (std::vector<int>{1, 2, 3}));
    // The second run adds the same three dates again: a date array does not look for duplicates.
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=Dates"}), 0);
    EXPECT_EQ(days("Dates"), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    // With -overwrite the six dates held so far are replaced, not extended, which leaves three.
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=Dates", "-overwrite"}), 0);
    EXPECT_EQ(days("Dates"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=Two"}), 0);
    EXPECT_EQ(days("Two"), (std::vector<int>{1, 2})) << "a maximum below the sources";

    const tag_t u2 = user_of("u2");
    VT_set_prop_tags(form, "Refs", 1, &u2);
    // In contrast to the relation field in the test above, u2 is added although it is held
    // already, which gives u2, u1, u2, u3.
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=Refs"}), 0);
    EXPECT_EQ(tags("Refs"), (std::vector<tag_t>{u2, user_of("u1"), u2, user_of("u3")}));

    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=Ref"}), 0);
    EXPECT_EQ(tags("Ref"), std::vector<tag_t>{}) << "filled even when empty";
    // Written without "ref|" in the name: the type of the field is enough for the user object to
    // be stored.
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=Ref", "-overwrite"}), 0);
    EXPECT_EQ(tags("Ref"), std::vector<tag_t>{user_of("u1")});
    EXPECT_EQ(VT_error_count(), 0);
}

// Each -mode word takes its own source: for the target revision B of 4712 (A owned by ua, B by ub and last
// changed by um) in a job owned by uj with the decided signoff of u1. A field that already holds a value is
// written again only by -mode=ownerfirstrev, which sets the overwrite itself, or with -overwrite.
TEST_F(StoreSignoffData, EachModeWordTakesItsSource) {
    // A different user for each source, so that the name in the field shows which one was read.
    for (const char* id : {"ua", "ub", "um", "uj"}) VT_add_user(id, nullptr, nullptr, false, "dba");
    auto user_of = [](const char* id) {
        tag_t u = NULLTAG;
        URG_find_user(id, &u);
        return u;
    };
    VT_item_t two = item("4712", "A,B");
    VT_set_prop_tag(two.revs[0], "owning_user", user_of("ua"));
    VT_set_prop_tag(two.revs[1], "owning_user", user_of("ub"));
    VT_set_prop_tag(two.revs[1], "last_mod_user", user_of("um"));
    // The job would otherwise belong to the user who created it and could not be told from other
    // sources by name.
    VT_set_prop_tag(job, "owning_user", user_of("uj"));
    signers(1);
    field("Approver");
    // First rev, then form, because rev_master reads rev. B is the target here, so "ownerfirstrev"
    // has to find A by itself.
    rev = two.revs[1];
    form = rev_master();
    attach(rev);
    // The defaults stand for an empty field and a call without -overwrite, so the short rows test
    // just the mode word.
    struct Case {
        const char* mode;
        const char* written;
        const char* before = "";  // the field's value before the call
        const char* overwrite = nullptr;
    } cases[] = {
        {nullptr, "u1"},  {"-mode=signoff", "u1"},   {"-mode=jobowner", "uj"},      {"-mode=owner", "ub"},
        {"-mode=OWNER", "ub"}, {"-mode=ownerfirstrev", "ua"}, {"-mode=modifier", "um"},
        {"-mode=ownerfirstrev", "ua", "old"},
        {"-mode=OwnerFirstRev", "ua", "old"},
        {"-mode=owner", "old", "old"},
        {"-mode=modifier", "old", "old"},
        {"-mode=owner", "ub", "old", "-overwrite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode ? c.mode : "no -mode") + " over \"" + c.before + "\"");
        set("Approver", c.before);
        std::vector<const char*> args = {"-name=Approver", "-dest=irm"};
        // Null means that the argument is left out, which is a case of its own and not an empty
        // mode.
        if (c.mode) args.push_back(c.mode);
        if (c.overwrite) args.push_back(c.overwrite);
        jolvtest::ArgList list(args);
        EXPECT_EQ(JOLV_AH_store_signoff_data({root, kCompleteAction, list.get()}), 0);
        EXPECT_EQ(value("Approver"), c.written);
    }
}

// The preference name is made of the field, an underscore and the item type, here "Approver_Part",
// and its value names the field to write instead.
TEST_F(StoreSignoffData, FieldMappedPerItemTypeAndTooLongPreferenceName) {
    VT_item_t part = VT_build_item("Part", "P-1", "p", "A");
    tag_t part_form = NULLTAG;
    const tag_t* related = nullptr;
    if (VT_secondary_objects(part.revs[0], "ROMB_master_form", &related) > 0) part_form = related[0];
    VT_attach(root, part.revs[0], WKF_target_attachment);
    // Both fields exist on the form, so an empty Approver shows that the mapping replaced the name
    // and not that the field was missing.
    field("Approver", PRV_string, "Part Revision Master");
    field("part_approver", PRV_string, "Part Revision Master");
    const char* mapped[] = {"part_approver"};
    VT_set_preference("Approver_Part", 1, mapped);
    signers(1);

    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=Approver"}), 0);
    EXPECT_EQ(value("part_approver", part_form), "u1");
    EXPECT_EQ(value("Approver", part_form), "");

    // 1020 characters plus "_Part" make 1025, one more than the 1024 allowed, while the field name
    // alone would still fit.
    std::string long_field(1020, 'f');
    char* result = nullptr;
    // Called directly first, to see the status 1, the null result and a single log line before the
    // handler adds its own.
    EXPECT_EQ(ask_handler_pref("Part", long_field.c_str(), &result), 1);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(count_in_log("exceeds 1024 characters"), 1);
    std::string arg = "-name=" + long_field;
    // The handler passes on the status 1 and puts one error, 22115 with its general text, on the
    // error stack.
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {arg.c_str()}), 1);
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), 22115);
    EXPECT_STREQ(VT_error_text(0), kStoreError);
}

TEST_F(StoreSignoffData, ArgumentsAndTheirErrors) {
    field("Approver");
    signers(1);
    // A row gives the arguments and the action, then the status, the error codes in the order
    // stored, and a piece of the log. An empty piece means that the log is not compared.
    struct Row {
        std::vector<const char*> args;
        int action;
        int status;
        std::vector<int> codes;
        const char* line;
    } rows[] = {
        {{"-name=Approver"}, 1, 0, {}, ""},
        {{}, kCompleteAction, 33032, {33032, 22115}, "ERROR: No arguments supplied to handler \"JOLV-AH-store-signoff-data\"!"},
        {{"-name=Approver", "-person=PA11"}, kCompleteAction, 33020, {33020, 22115},
         "ERROR: Invalid argument to handler \"JOLV-AH-store-signoff-data\": \"person\"\n"},
        {{"-mode=owners", "-name=Approver"}, kCompleteAction, 33020, {33020, 22115},
         "ERROR: Invalid argument to handler \"JOLV-AH-store-signoff-data\": \"mode\"\n"},
        {{"-name=Approver", "-dest=ir"}, kCompleteAction, 33020, {33020, 22115},
         "\"-dest=ir\" (maybe destination type doesn't exist)\n"},
        {{"-name=Approver"}, 2, 33020, {33020},
         "ERROR: mode is signoff and the action is not in the complete for perform-signoffs -> this is not allowed \n"},
        {{"-name=Approver", "-mode=JobOwner"}, kCompleteAction, 0, {}, ""},
        {{"-name=Approver", "-level=nowhere"}, 2, 0, {}, ""},
    };
    for (const Row& r : rows) {
        // Errors, signoffs and field values of the last row must be gone. The order below matters:
        // the user logs in before the job is created, and job, root, rev and form get new tags
        // because the old ones no longer stand for anything.
        VT_reset();  // keeps classes and types; the fixture's objects are rebuilt
        VT_define_standard_model();
        VT_add_user("anna", nullptr, nullptr, false, "dba");
        VT_login("anna", nullptr);
        job = VT_create_job("job", &root);
        rev = item("4711", "A").revs[0];
        form = rev_master();
        field("Approver");
        attach(rev);
        signers(1);
        jolvtest::ArgList list(r.args);
        std::string where = r.args.empty() ? "no arguments" : r.args.back();
        // Called directly, because the action is part of the row.
        EXPECT_EQ(JOLV_AH_store_signoff_data({root, r.action, list.get()}), r.status) << where;
        std::vector<int> codes;
        for (int i = 0; i < VT_error_count(); ++i) codes.push_back(VT_error_code(i));
        EXPECT_EQ(codes, r.codes) << where;
        if (*r.line) {
            EXPECT_GE(count_in_log(r.line), 1) << where;
        }
        // Both statuses for wrong or absent arguments also bring the usage text into the log,
        // recognised by its line on -person.
        if (r.status == 33020 || r.status == 33032) {
            EXPECT_GE(count_in_log("       -person=[PA1|PA2|"), 1) << where;
        }
        // Holds for each row, the ones with status 0 included.
        EXPECT_EQ(value("Approver"), "") << where << ": nothing written";
    }
    // Has to come after the loop: VT_reset keeps the types, so with "ir" defined earlier the row
    // that expects "-dest=ir" to be refused would fail.
    VT_define_type("ir", "Form", "Form");
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=Approver", "-dest=ir"}), 0) << "a type ir exists";
}

// A dataset and a revision are attached together, so that each destination has one target it fits
// and one it must pass over. The bypass state is checked on success and on failure.
TEST_F(StoreSignoffData, DestinationsAndTheApplicationBypass) {
    JOLV_SetDisableLocPrefCache(true);  // the dataset-type list is then not kept for the process
    const char* fields[] = {"a", "b"};
    // This form type and the dataset's named reference "NQPART-ATTR" belong together: the handler
    // reaches the form through the reference.
    VT_define_form_type("NQPartAttr", 2, fields, nullptr);
    const char* refs[] = {"NQPART-ATTR"};
    VT_define_dataset_type("PartData", nullptr, 0, 1, refs);
    const char* listed[] = {"PartData"};
    // The preference lists the dataset types the handler deals with, here the one of "d1".
    VT_set_preference("JOLV_Store_Signoff_Dataset_List", 1, listed);
    tag_t data = dataset("d1", "PartData");
    VT_set_prop_tag(data, "owning_user", user);
    VT_set_prop_tag(rev, "owning_user", user);
    attach(data);
    attach(rev);
    // The revision's form gets the same field names, so a value that went to the wrong target
    // would be visible there.
    field("a");
    field("b");
    const char* attrs[] = {"p1", "p2", "phone"};
    VT_set_person("anna", "Anna", 3, attrs);

    // Run with the bypass off and on, since the handler has to put back the state it found and not
    // simply switch it off.
    for (bool before : {false, true}) {
        VT_set_application_bypass(before);
        EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-name=a", "-mode=owner", "-dest=NQPartAttr"}), 0);
        EXPECT_EQ(VT_application_bypass(), before);
    }
    // The dataset had no such form before the runs above, so finding one shows that the handler
    // created and attached it.
    tag_t nq = NULLTAG;
    int ref_type = 0;
    ASSERT_EQ(DSK_ask_dataset_named_ref(data, "NQPART-ATTR", &ref_type, &nq), 0);
    EXPECT_EQ(value("a", nq), "anna");
    EXPECT_EQ(value("a"), "") << "NQPartAttr on a revision finds nothing";

    signers(2);
    const char* one[] = {"", "", "phone 1"};
    const char* two[] = {"", "", "phone 2"};
    VT_set_person("u1", "U One", 3, one);
    VT_set_person("u2", "U Two", 3, two);
    // The argument -person is given twice and the later PA3 counts: the second attribute is empty
    // for both users, so "phone 1" and "phone 2" can come only from the third. The destination is
    // accepted in capitals.
    EXPECT_EQ(run_action(JOLV_AH_store_signoff_data, {"-person=PA2", "-name=a;b", "-person=PA3", "-dest=IRM"}), 0);
    EXPECT_EQ(value("a"), "phone 1");
    EXPECT_EQ(value("b"), "phone 2");
    EXPECT_EQ(value("b", nq), "") << "IRM on a dataset finds nothing";

    // A dataset without a named form is needed, as "d1" already has one and would not reach the
    // call that is made to fail.
    tag_t other = dataset("d2", "PartData");
    attach(other);
    for (bool before : {false, true}) {
        VT_set_application_bypass(before);
        // Set in each round, because it concerns the next call only. As the first round fails to
        // attach a form, the second has to try again and meets the error too.
        VT_fail_call("DSK_add_dataset_named_ref", 1, 9037);
        EXPECT_NE(run_action(JOLV_AH_store_signoff_data, {"-name=b", "-mode=owner", "-dest=NQPartAttr"}), 0);
        EXPECT_EQ(VT_application_bypass(), before) << "after a failed named-reference form";
    }
}

// Goes by way of the registered handler name instead of calling the function directly, so the
// binding of the name to the function and the passing of the arguments are covered as well.
TEST_F(StoreSignoffData, RunsThroughTheServer) {
    field("Approver");
    attach(rev);
    signers(1);
    bind_action("JOLV-AH-storeSignoffData", "JOLV_AH_store_signoff_data");
    EXPECT_EQ(call_action("JOLV-AH-storeSignoffData", {"-name=Approver"}), 0);
    EXPECT_EQ(value("Approver"), "u1");
}

}  // namespace
