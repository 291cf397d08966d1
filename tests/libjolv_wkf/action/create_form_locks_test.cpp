// The create-form handler gives back every lock it holds: the target's and that of the relation it made
// (a new relation is locked for its maker), whether the relation's save worked or not.
#include <jolv/jolv_ah_create_form.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/lnk.h>
#include <velmora/testing.h>

#include <vector>

#include "handler_fixture.hpp"

namespace {

using jolvtest::HandlerTest;

class CreateFormLocksTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        VT_define_form_type("Sheet", 0, nullptr, nullptr);
        VT_define_type("ROMB_reference", "Relation", "Relation");
    }
    // The relations the target holds to its forms by ROMB_reference.
    std::vector<tag_t> relations_of_target() {
        tag_t type = NULLTAG;
        LNK_find_relation_type("ROMB_reference", &type);
        int n = 0;
        LNK_relation_t* found = nullptr;
        LNK_list_secondary_objects(target, type, &n, &found);
        std::vector<tag_t> out;
        for (int i = 0; i < n; ++i) out.push_back(found[i].relation);
        HPA_free(found);
        return out;
    }
    static int lock_of(tag_t object) {
        int lock = -1;
        return KDB_ask_instance_lock(object, &lock) == 0 ? lock : -1;
    }
    tag_t target = 0;
};

TEST_F(CreateFormLocksTest, TheNewRelationIsGivenBackSavedOrNot) {
    struct Case {
        const char* failing;  // a call made to fail once, or none
        int status;
    };
    for (const Case& c : {Case{nullptr, 0}, Case{"LNK_save_relation", 515001}}) {
        SCOPED_TRACE(c.failing ? c.failing : "clean");
        job = VT_create_job(c.failing ? c.failing : "clean", &root);
        target = item(c.failing ? "A200" : "A100", "A").revs[0];
        attach(target);
        if (c.failing) VT_fail_call(c.failing, 1, c.status);
        EXPECT_EQ(run_action(JOLV_AH_create_form, {"-form_type=Sheet"}), c.status);
        std::vector<tag_t> relations = relations_of_target();
        ASSERT_EQ(relations.size(), 1u);
        EXPECT_EQ(lock_of(relations[0]), KDB_no_lock) << "the relation's lock is given back";
        EXPECT_EQ(lock_of(target), KDB_no_lock);
    }
}

}  // namespace
