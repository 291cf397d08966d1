// The workflow lookup of the post-actions short of memory: wherever an allocation fails, it finds the
// workflow or answers 2002 with 2002 on the error stack (the rows read at every call, their fields split).
#include <jolv/jolv_profile.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>

#include <gtest/gtest.h>

#include <string>

#include "allocation_sweep.hpp"
#include "workflow_start.hpp"

namespace {

// A revision, logged in, with a row before the one that names the workflow of the revision.
tag_t build_revision() {
    VT_reset();
    VT_define_standard_model();
    VT_add_group("dba");
    VT_add_user("anna", "Anna", "pw", false, "dba");
    VT_login("anna", nullptr);
    JOLV_SetDisableLocPrefCache(true);
    const char* rows[] = {"Folder;Other-Workflow-Name", "ItemRevision;Release-Workflow-Name;New"};
    VT_set_preference("JOLV_WORKFLOWS_BY_TYPE", 2, rows);
    return VT_build_item("Item", "A/1", "Part", "B").revs[0];
}

// Whether the last entry of the error stack is 2002.
bool no_memory_on_stack() {
    int count = 0;
    const int* severities = nullptr;
    const int* codes = nullptr;
    const char** texts = nullptr;
    DGN_ask_errors(&count, &severities, &codes, &texts);
    return count > 0 && codes[count - 1] == HPA_ERR_NO_MEMORY;
}

TEST(WorkflowLookupMemory, FindsTheWorkflowOrAnswersNoMemoryOnTheStack) {
    tag_t revision = NULLTAG;
    int rc = 0;
    std::string workflow;
    const std::string faults = jolvtest::at_every_allocation(
        [&] {
            revision = build_revision();
            DGN_clear_errors();
        },
        [&] {
            char* found = nullptr;
            rc = GetWorkflowBasedOnType(revision, &found, "new");
            workflow = found ? found : "";
            HPA_free(found);
        },
        [&]() -> std::string {
            if (rc == 0 && workflow == "Release-Workflow-Name") return "";
            if (rc == HPA_ERR_NO_MEMORY && no_memory_on_stack()) return "";
            return "answered " + std::to_string(rc) + " with the workflow \"" + workflow + "\"" +
                   (no_memory_on_stack() ? "" : ", 2002 not on the stack");
        });
    JOLV_SetDisableLocPrefCache(false);
    EXPECT_EQ(faults, "");
}

}  // namespace
