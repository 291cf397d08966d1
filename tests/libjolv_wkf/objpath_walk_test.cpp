// The walk along an object path: relation and property steps with their
// modifiers, READ checks, duplicates, depth-first order and the sources that
// find nothing.
#include <jolv_fct_dyn_prop.hpp>

#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objpath_fixture.hpp"

namespace {

using jolv::objpath::OutputObjsUsingPath;

// Checks which objects OutputObjsUsingPath returns for a path, and in which order. The fixture
// relates three folders to a start folder and grants READ on all four; walk() makes the call and
// hands the resulting array to take(), whose vector the tests compare element by element, so order
// counts as much as content. Tests build further relations, properties and privileges on top of
// this, and grant READ on the objects they create before expecting them in a result.
class PathWalk : public jolvtest::ObjectPathTest {
protected:
    void SetUp() override {
        ObjectPathTest::SetUp();
        start = VT_create_workspace_object("Folder", "start");
        for (const char* n : {"O1", "O2", "O3"}) {
            tag_t o = VT_create_workspace_object("Folder", n);
            VT_relate(start, o, "ROMB_reference");
            children.push_back(o);
        }
        grant_read({start, children[0], children[1], children[2]});
    }
    // An empty input list passes NULLTAG as the first argument and a count of 0. The return code
    // is handed over only if the caller asks for it, so a test without status checks the objects
    // alone.
    std::vector<tag_t> walk(const char* path, std::vector<tag_t> inputs, int* status = nullptr) {
        int count = 0, capacity = 0;
        tag_t* out = nullptr;
        int rc = OutputObjsUsingPath(inputs.empty() ? NULLTAG : inputs[0], static_cast<int>(inputs.size()),
                                     inputs.data(), nullptr, path, &count, &capacity, &out);
        EXPECT_GE(capacity, count);
        if (status) *status = rc;
        return take(count, out);
    }
    std::vector<tag_t> walk(const char* path, int* status = nullptr) { return walk(path, {start}, status); }

    tag_t start = NULLTAG;
    std::vector<tag_t> children;
};

TEST_F(PathWalk, ModifiersOfARelationStep) {
    const tag_t O1 = children[0], O2 = children[1], O3 = children[2];
    struct Case {
        const char* modifier;
        std::vector<tag_t> expected;
    };
    // With O1 to O3 at positions 0 to 2, a negative INDEX counts back from the last position:
    // INDEX-1 is 2 - 1 = 1, so O2, while INDEX-3 falls before the list and gives nothing, still
    // with status 0. LAST2 lists from the end, O3 then O2, but a number that covers the whole
    // list, as in LAST3 and LAST5, leaves the list order.
    const Case cases[] = {
        {"FIRST", {O1}},         {"LATEST", {O3}},        {"INDEX0", {O1}},        {"INDEX2", {O3}},
        {"INDEX-1", {O2}},       {"INDEX-2", {O1}},       {"INDEX3", {}},          {"INDEX-3", {}},
        {"MAX2", {O1, O2}},      {"LAST2", {O3, O2}},     {"LAST3", {O1, O2, O3}}, {"LAST5", {O1, O2, O3}},
        {"LAST", {O1, O2, O3}},  {"ALLMAX0", {O1, O2, O3}}, {"DEFAULT", {O1, O2, O3}},
    };
    for (const Case& c : cases) {
        std::string path = std::string("PRIM2SEC:") + c.modifier + ":ROMB_reference";
        SCOPED_TRACE(path);
        int status = -1;
        EXPECT_EQ(walk(path.c_str(), &status), c.expected);
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(count_in_log("modifier=LAST; iMaxCount=2\n"), 1);
}

TEST_F(PathWalk, ActiveFilterOnRelationStepsOnly) {
    // Only revisions get active_seq. The holder is a folder without that property and must pass
    // the ACTIVE filter, whereas revs[0] with the value 0 is dropped.
    VT_define_property("ItemRevision", "active_seq", PRV_int, false);
    tag_t spec = VT_create_workspace_object("Text", "spec");
    tag_t holder = VT_create_workspace_object("Folder", "holder");
    VT_set_prop_int(revs[0], "active_seq", 0);
    VT_set_prop_int(revs[1], "active_seq", 2);
    for (tag_t r : {revs[0], revs[1], holder}) VT_relate(r, spec, "ROMB_specification");
    grant_read({spec, holder, revs[0], revs[1]});
    EXPECT_EQ(walk("SEC2PRIM:ACTIVE:ROMB_specification", {spec}), (std::vector<tag_t>{revs[1], holder}));
    EXPECT_EQ(walk("SEC2PRIM:ROMB_specification", {spec}), (std::vector<tag_t>{revs[0], revs[1], holder}));
    // The same revs[0] that the relation step dropped comes through here: ACTIVE has no effect on
    // a REV step.
    EXPECT_EQ(walk("REV:ACTIVE", {revs[0]}), std::vector<tag_t>{revs[0]});
}

TEST_F(PathWalk, ReadPrivilegeDuplicatesAndOrder) {
    tag_t other = VT_create_workspace_object("Folder", "other");
    VT_relate(other, children[1], "ROMB_reference");
    tag_t deep = VT_create_workspace_object("Folder", "deep");
    VT_relate(children[0], deep, "ROMB_reference");
    tag_t deeper = VT_create_workspace_object("Folder", "deeper");
    VT_relate(children[1], deeper, "ROMB_reference");
    grant_read({other, deep, deeper});

    // Reached from two inputs: once, at its first position.
    EXPECT_EQ(walk("PRIM2SEC:ROMB_reference", {other, start}),
              (std::vector<tag_t>{children[1], children[0], children[2]}));
    // Two steps from two inputs: depth first.
    EXPECT_EQ(walk("PRIM2SEC:ROMB_reference->PRIM2SEC:ROMB_reference", {start, other}),
              (std::vector<tag_t>{deep, deeper}));

    // READ is checked on the objects found: the third child disappears and the other two keep
    // their order.
    VT_revoke_privilege(children[2], user, "READ");
    EXPECT_EQ(walk("PRIM2SEC:ROMB_reference"), (std::vector<tag_t>{children[0], children[1]}));
    // READ is checked on the inputs too. Two children are still readable, yet nothing is reached
    // through an unreadable start, and that counts as an empty result, not as an error.
    VT_revoke_privilege(start, user, "READ");
    int status = -1;
    EXPECT_TRUE(walk("PRIM2SEC:ROMB_reference", &status).empty());
    EXPECT_EQ(status, 0);
}

TEST_F(PathWalk, ObjectTypeOfAStepFiltersTheNextInputs) {
    // Both types get the property and both objects get a value, so only the type named after the
    // step can explain why the folder's content is absent.
    VT_define_property("Folder", "contents", PRV_tag, true);
    VT_define_property("ItemRevision", "contents", PRV_tag, true);
    tag_t spec = VT_create_workspace_object("Text", "spec");
    tag_t inRev = VT_create_workspace_object("Folder", "in revision");
    tag_t inFolder = VT_create_workspace_object("Folder", "in folder");
    VT_relate(start, revs[0], "ROMB_specification");
    VT_relate(start, children[0], "ROMB_specification");
    VT_set_prop_tags(revs[0], "contents", 1, &inRev);
    VT_set_prop_tags(children[0], "contents", 1, &inFolder);
    grant_read({spec, inRev, inFolder, revs[0]});
    EXPECT_EQ(walk("PRIM2SEC:ROMB_specification.ItemRevision->PROP:contents"), std::vector<tag_t>{inRev});
    EXPECT_EQ(walk("PRIM2SEC:ROMB_specification->PROP:contents"), (std::vector<tag_t>{inRev, inFolder}));
    EXPECT_EQ(walk("PRIM2SEC:ROMB_specification.ItemRevision"), std::vector<tag_t>{revs[0]});
    // An empty path has no step to take and returns its inputs; a null path returns nothing.
    EXPECT_EQ(walk(""), std::vector<tag_t>{start});
    EXPECT_TRUE(walk(nullptr).empty());
    EXPECT_EQ(walk("PRIM2SEC:ROMB_reference->FINALPROP:object_name"), children);
}

TEST_F(PathWalk, SourcesThatFindNothing) {
    struct Case {
        const char* path;
        const char* fail;  // a call failing with 516004, or null
    };
    const Case cases[] = {
        {"PRIM2SEC:no_such_relation", nullptr},
        {"PROP:no_such_property", nullptr},
        {"PROP:owning_user", "PRV_ask_value_tags"},
        {"REFBY:owning_user", nullptr},
        {"REL:PRIM2SEC:no_such_relation", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The property exists here, so the failure is injected into the call that reads it. The
        // walk must turn it into an empty result with status 0 and leave no entry on the error
        // stack.
        if (c.fail) VT_fail_call(c.fail, 1, 516004);
        int status = -1;
        EXPECT_TRUE(walk(c.path, &status).empty());
        EXPECT_EQ(status, 0);
        EXPECT_EQ(VT_error_count(), 0) << VT_error_code(0);
        VT_clear_failures();
    }
}

TEST_F(PathWalk, RelationObjectsAndReferencingObjects) {
    tag_t spec = VT_create_workspace_object("Text", "spec");
    tag_t rel1 = VT_relate(revs[0], spec, "ROMB_specification");
    tag_t rel2 = VT_relate(revs[1], spec, "ROMB_specification");
    tag_t own = VT_relate(start, spec, "ROMB_specification");
    // The relation objects need the grant as well, because with REL they are the results
    // themselves instead of the objects at the other end.
    grant_read({spec, rel1, rel2, own, revs[0], revs[1], revs[2], revs[3], item.item});
    EXPECT_EQ(walk("PRIM2SEC:REL:ROMB_specification"), std::vector<tag_t>{own});
    EXPECT_EQ(walk("SEC2PRIM:REL:ROMB_specification", {spec}), (std::vector<tag_t>{rel1, rel2, own}));
    EXPECT_EQ(walk("REFBY:items_tag.ItemRevision", {item.item}), revs);

    VT_set_prop_tag(revs[1], "owning_user", user);
    VT_set_prop_tag(revs[3], "owning_user", user);
    grant_read({user});
    EXPECT_EQ(walk("REFBY:owning_user.ItemRevision", {user}), (std::vector<tag_t>{revs[1], revs[3]}));
    // The walks above ran enquiries for their REFBY steps, and none may outlive its walk.
    EXPECT_EQ(VT_live_enquiry_count(), 0);
}

TEST_F(PathWalk, AReferencersEnquiryWhoseDeleteFailedIsDeletedAllTheSame) {
    grant_read({revs[0], revs[1], revs[2], revs[3], item.item});
    VT_fail_call("KDB_enquiry_delete", 1, HPA_ERR_NO_MEMORY);
    int status = 0;
    walk("REFBY:items_tag.ItemRevision", {item.item}, &status);
    VT_clear_failures();
    // The failed delete is reported to the caller, but the enquiry must be gone all the same, or
    // the walk below could not create one under the same name.
    EXPECT_EQ(status, HPA_ERR_NO_MEMORY);
    EXPECT_EQ(VT_live_enquiry_count(), 0);
    EXPECT_EQ(walk("REFBY:items_tag.ItemRevision", {item.item}), revs) << "the next enquiry takes its name";
}

}  // namespace
