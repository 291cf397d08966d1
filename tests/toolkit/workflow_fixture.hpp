// A job on the stand-in with its root task, a logged-in user and the trace in a
// log of its own; every HPA block handed out must be released.
#pragma once
#include <velmora/testing.h>
#include <velmora/urg.h>

#include "objects_fixture.hpp"

namespace jolvtest {

class WorkflowTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        VT_add_group("dba");
        VT_add_role("designer");
        VT_add_user("anna", "Anna", "pw", false, "dba");
        VT_set_user_role("anna", "designer");
        VT_login("anna", nullptr);
        job = VT_create_job("job", &root);
        live_ = VT_live_hpa_blocks();
    }
    // A task of the type and state under the parent.
    tag_t task(tag_t parent, const char* name, int type, int state = 1) {
        tag_t t = VT_create_sub_task(parent, name);
        VT_set_task_type(t, type);
        VT_set_task_state(t, state);
        return t;
    }
    static tag_t current_groupmember() {
        tag_t member = NULLTAG;
        URG_ask_current_groupmember(&member);
        return member;
    }
    tag_t job = NULLTAG, root = NULLTAG;
};

}  // namespace jolvtest
