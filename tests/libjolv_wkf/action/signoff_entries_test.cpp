// The config entries of the signoff data handler and the values they give per source.
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/testing.h>
#include <velmora/vl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jolv_signoff_entries.hpp"
#include "signoff_fixture.hpp"

namespace {

// The results of one AddConfigEntry call, copied into owned values so that a row can be compared
// field by field. The rows below fill it by position, so the order of these members must stay as
// it is.
struct Entry {
    int result, kind;
    std::string input;  // "<none>" for none
    bool reference;
    std::vector<std::string> fields;
};

// Calls AddConfigEntry once with start values that the expected results differ from, then copies
// what it hands out and releases it: the input with HPA_free, the field list with VL_free_strings.
// A rejected entry comes back the same way, with its result code in e.result.
Entry add_entry(const char* name, const char* value) {
    int count = 0, kind = -1, fields = 0;
    char* input = nullptr;
    // Starts as true so that a row expecting false passes only if the call really writes the flag.
    bool reference = true;
    char** list = nullptr;
    Entry e;
    e.result = AddConfigEntry(name, value, &count, &kind, &input, &reference, &fields, &list);
    // The count must be 1 for the rejected person rows too, whose result is 1, so a failing entry
    // still takes up a place in the arrays.
    EXPECT_EQ(count, 1) << name << "=" << value << ": the entry is counted";
    e.kind = kind;
    // A null input must stay apart from an empty one: "date=When" gives "" while "person=|Phone"
    // gives no input at all.
    e.input = input ? input : "<none>";
    e.reference = reference;
    for (int i = 0; i < fields; ++i) e.fields.push_back(list[i]);
    HPA_free(input);
    VL_free_strings(list);
    return e;
}

using Fields = std::vector<std::string>;

class SignoffEntries : public jolvtest::ObjectsTest {};

TEST_F(SignoffEntries, FieldArgumentsAsEntries) {
    // The text before the bar becomes the input and the text after it the field list, split at
    // semicolons and trimmed, so "a; b" gives "a" and "b". Without a bar the kind brings its own
    // input, such as "user_id" for a name or "" for a date. The inputs "ref" and "Tag" switch the
    // reference flag on. A person entry needs a known attribute in the right case: "PA10" is
    // taken, "pa1" gives result 1. An unknown name such as "mode" gives kind 0 with result 0.
    struct Row {
        const char *name, *value;
        Entry want;
    } rows[] = {
        {"name", "Approver1;Approver2;Approver3", {0, 1, "user_id", false, {"Approver1", "Approver2", "Approver3"}}},
        {"group", "ref|OwningGroupRef", {0, 3, "ref", true, {"OwningGroupRef"}}},
        {"name", "x|Approver", {0, 1, "x", false, {"Approver"}}},
        {"USER", "Tag|Approver", {0, 1, "Tag", true, {"Approver"}}},
        {"date", "%Y|When", {0, 2, "%Y", false, {"When"}}},
        {"date", "When", {0, 2, "", false, {"When"}}},
        {"role", "Role", {0, 4, "role", false, {"Role"}}},
        {"person", "pa1|Phone", {1, 6, "<none>", false, {"Phone"}}},
        {"person", "|Phone", {1, 6, "<none>", false, {"Phone"}}},
        {"person", "user_name|FullName", {0, 6, "user_name", false, {"FullName"}}},
        {"person", "PA10|Mobile", {0, 6, "PA10", false, {"Mobile"}}},
        {"name", "a; b", {0, 1, "user_id", false, {"a", "b"}}},
        {"signoff", "Tag|C", {0, 5, "Tag", true, {"C"}}},
        {"signoff", "C", {0, 5, "comments", false, {"C"}}},
        {"mode", "x|y", {0, 0, "x", false, {"y"}}},
    };
    for (const Row& r : rows) {
        Entry got = add_entry(r.name, r.value);
        // Names the row in each failure message, since the loop goes on after a failed EXPECT.
        std::string where = std::string(r.name) + "=" + r.value;
        EXPECT_EQ(got.result, r.want.result) << where;
        EXPECT_EQ(got.kind, r.want.kind) << where;
        EXPECT_EQ(got.input, r.want.input) << where;
        EXPECT_EQ(got.reference, r.want.reference) << where;
        EXPECT_EQ(got.fields, r.want.fields) << where;
    }
}

// The entries are a date "D" and the users "a" and "b". The override has to pass over the date,
// change the first user entry and leave the second as it was.
TEST_F(SignoffEntries, PersonAttributeTurnsOnlyTheFirstUserEntryIntoAPersonEntry) {
    SignoffConfigEntries entries;
    // The arrays must exist before the calls below take addresses inside them, hence ASSERT. The
    // test picks the index itself, while AddConfigEntry counts in entries.count.
    ASSERT_EQ(AllocConfigEntries(3, &entries), 0);
    EXPECT_EQ(AddConfigEntry("date", "D", &entries.count, &entries.kinds[0], &entries.inputs[0],
                             &entries.referenceFlags[0], &entries.outputCounts[0], &entries.outputLists[0]), 0);
    for (int i = 1; i < 3; ++i)
        AddConfigEntry("name", i == 1 ? "a" : "b", &entries.count, &entries.kinds[i], &entries.inputs[i],
                       &entries.referenceFlags[i], &entries.outputCounts[i], &entries.outputLists[i]);
    // Entry 1 changes its kind and swaps the input "user_id" for "PA3". Its output list stays, so
    // the phone or other attribute would go to the same field "a".
    ApplyPersonOverride("PA3", &entries);

    EXPECT_EQ(entries.kinds[0], kSignoffEntryDate);
    EXPECT_EQ(entries.kinds[1], kSignoffEntryPerson);
    EXPECT_STREQ(entries.inputs[1], "PA3");
    EXPECT_STREQ(entries.outputLists[1][0], "a");
    EXPECT_EQ(entries.kinds[2], kSignoffEntryUser);
    EXPECT_STREQ(entries.inputs[2], "user_id");
    FreeConfigEntries(&entries);
}

// Feeds ComputeEntryValues with parallel arrays in which index i is one source, and turns its raw
// outputs into comparable vectors.
class EntryValues : public jolvtest::SignoffTest {
protected:
    // The values of one entry for the sources (texts "<none>" for none) and the references.
    std::vector<std::string> values(int kind, const char* input, bool reference, std::vector<tag_t>* refs = nullptr,
                                    bool with_signoffs = true) {
        // The number of users sets the length for every array, so a test that changes one vector
        // must keep the others equally long.
        int n = static_cast<int>(users.size());
        std::vector<char*> texts(users.size());
        std::vector<tag_t> got_refs(users.size());
        // A null signoff array stands for sources that carry no signoffs, as the target-based ones
        // do.
        EXPECT_EQ(ComputeEntryValues(kind, input, reference, n, users.data(), groups.data(), roles.data(),
                                     with_signoffs ? signoffs.data() : nullptr, dates.data(), texts.data(),
                                     got_refs.data()),
                  0);
        std::vector<std::string> out;
        for (char* t : texts) {
            out.push_back(t ? t : "<none>");
            HPA_free(t);
        }
        if (refs) *refs = got_refs;
        return out;
    }
    // Source 0: anna with group, role, a signoff and a date; source 1: bert with nothing else;
    // source 2: no user at all.
    void SetUp() override {
        // Must run first, since it creates the users and the root task used below.
        SignoffTest::SetUp();
        tag_t task = VT_create_sub_task(root, "t");
        // The helper already decides the signoff with the text "ok". The next call decides it
        // again with "looks good", so that the comment read later can be told from the helper's
        // default.
        the_signoff = signoff(task, "anna", "dba", 89, 3);
        VT_set_signoff_decision(the_signoff, 89, "looks good", date_on(3));
        // Source 2 lacks a user but has a group and a date, so an empty text for it shows that the
        // missing user alone is enough to leave it out.
        users = {anna, bert, NULLTAG};
        groups = {group("dba"), NULLTAG, group("qa")};
        roles = {role("designer"), NULLTAG, NULLTAG};
        signoffs = {the_signoff, NULLTAG, NULLTAG};
        dates = {date_on(3), date_on(4), date_on(5)};
        const char* attrs[] = {"p1", "p2", "+49 30 1234"};
        VT_set_person("anna", "Anna Smith", 3, attrs);
        // The baseline is taken again here, so that blocks allocated for the objects above do not
        // count as left over by the test.
        live_ = VT_live_hpa_blocks();
    }
    std::vector<tag_t> users, groups, roles, signoffs;
    std::vector<date_s> dates;
    tag_t the_signoff = NULLTAG;
};

TEST_F(EntryValues, TextsAndReferencesByKind) {
    std::vector<tag_t> refs;
    EXPECT_EQ(values(kSignoffEntryUser, "user_id", false, &refs), (Fields{"anna", "bert", "<none>"}));
    EXPECT_EQ(refs, (std::vector<tag_t>{anna, bert, NULLTAG})) << "a source without user has no reference";

    EXPECT_EQ(values(kSignoffEntryDate, "%Y", false), (Fields{"2024", "2024", "<none>"}));
    // Two conversions for three sources: the one without a user is not formatted, although it has
    // a date.
    EXPECT_EQ(VT_call_count("DTX_date_to_string"), 2);
    // An empty format takes the other conversion function, with date and time. The month in date_s
    // counts from 0, so month 2 of date_on prints as 03.
    EXPECT_EQ(values(kSignoffEntryDate, "", false), (Fields{"2024-03-03 08:30:00", "2024-03-04 08:30:00", "<none>"}));
    EXPECT_EQ(VT_call_count("QDK_date_to_string"), 2);

    // Source 1 has a user but no group, so its text is missing while its reference falls back to
    // bert. Source 2 gets neither, in spite of its group "qa".
    EXPECT_EQ(values(kSignoffEntryGroup, "ref", true, &refs), (Fields{"dba", "<none>", "<none>"}));
    EXPECT_EQ(refs, (std::vector<tag_t>{group("dba"), bert, NULLTAG})) << "no group: the user";
    EXPECT_EQ(values(kSignoffEntryRole, "role", false, &refs), (Fields{"designer", "<none>", "<none>"}));
    EXPECT_EQ(refs[0], role("designer"));

    // "PA3" is the third attribute set for anna, index 2 of attrs. No person is set for bert,
    // which gives no text and no error.
    EXPECT_EQ(values(kSignoffEntryPerson, "PA3", false), (Fields{"+49 30 1234", "<none>", "<none>"}));
    EXPECT_EQ(values(kSignoffEntryPerson, "user_name", false), (Fields{"Anna Smith", "<none>", "<none>"}));

    EXPECT_EQ(values(kSignoffEntrySignoff, "comments", false, &refs), (Fields{"looks good", "<none>", "<none>"}));
    EXPECT_EQ(refs[0], the_signoff);
    // The same entry without the signoff array: the comment is gone and the reference for source 0
    // falls back from the signoff to anna.
    EXPECT_EQ(values(kSignoffEntrySignoff, "comments", false, &refs, false), (Fields{"<none>", "<none>", "<none>"}))
        << "target-based sources carry no signoffs";
    EXPECT_EQ(refs[0], anna);
}

TEST_F(EntryValues, FailingQueryEndsTheValuesWithItsStatus) {
    // The second call is the one for bert, source 1, so exactly one text is complete when the
    // error comes.
    VT_fail_call("URG_ask_user_identifier2", 2, 515001);
    std::vector<char*> texts(3);
    std::vector<tag_t> refs(3);
    EXPECT_EQ(ComputeEntryValues(kSignoffEntryUser, "user_id", false, 3, users.data(), groups.data(), roles.data(),
                                 signoffs.data(), dates.data(), texts.data(), refs.data()),
              515001);
    EXPECT_STREQ(texts[0], "anna");
    EXPECT_EQ(texts[1], nullptr);
    // The text made before the failure still belongs to the caller and has to be freed in spite of
    // the status.
    for (char* t : texts) HPA_free(t);
}

}  // namespace
