// One project per item: the item is assigned to the project whose id is its item id; an item in no
// project yet gets that project created (named and described like the item), activated and given the
// current group member as its team.
#include <jolv/jolv_ue_actions.h>

#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/pjt.h>
#include <velmora/prv.h>

#include <string>

#include "message_arguments.hpp"

namespace {

// What the action reads of the item; texts not read stay empty, the project count 0.
struct ItemFacts {
    std::string id, name, description;
    bool id_read = false;
    int projects = 0;
};

std::string take_text(char* text) {
    // Decision D-UE-090: the text's block is held before the copy that can throw
    const jolv::HpaText held(text);
    return held.c_str();
}

// The reads stop at the first failure, whose entry is removed from the error stack.
ItemFacts read_item(tag_t item) {
    ItemFacts f;
    int status = 0;
    char* text = nullptr;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(item, "item_id", &text));
    f.id = take_text(text);
    f.id_read = status == 0;
    text = nullptr;
    if (status == 0) {
        JOLV_TRACED_CALL(status, PRV_ask_value_string(item, "object_name", &text));
        f.name = take_text(text);
        text = nullptr;
    }
    if (status == 0) {
        JOLV_TRACED_CALL(status, PRV_ask_value_string(item, "object_desc", &text));
        f.description = take_text(text);
    }
    if (status == 0) {
        jolv::HpaBlock<tag_t> projects;
        JOLV_TRACED_CALL(status, PRV_ask_value_tags(item, "project_list", &f.projects, &projects.slot()));
        if (status != 0) f.projects = 0;
    }
    if (status != 0) DGN_clear_last_error(0);
    return f;
}

// Locks the new project, activates it, makes the current group member its team and saves it; the lock
// is given back whatever happened.
int set_up_project(tag_t project) {
    int status = 0;
    // Decision D-UE-090: the project's lock is held by an owner, given back also when a step unwinds
    jolv::ObjectLock lock(project);
    lock.taken();
    JOLV_TRACED_CALL(status, PRV_refresh(project, KDB_modify_lock));
    if (status == 0) JOLV_TRACED_CALL(status, PJT_activate_project(project, true));
    tag_t member = NULLTAG;
    if (status == 0) JOLV_TRACED_CALL(status, KDB_ask_member(&member));
    if (status == 0) JOLV_TRACED_CALL(status, PJT_assign_team(project, 1, &member, member, 1, &member));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(project));
    lock.given_back();
    PRV_refresh(project, KDB_no_lock);
    return status;
}

}  // namespace

JOLV_METHOD_ACTION_DOOR(int JOLV_UE_PrjCreate(HKS_message_s* /*message*/, va_list args)) {
    tag_t item = jolv::ue::first_object(args);
    if (item == NULLTAG) return 0;
    const ItemFacts f = read_item(item);
    if (!f.id_read || f.id.empty()) {
        JOLV_WARNING("JOLV_UE_PrjCreate: the item_id of item %u cannot be read or is empty; no project assigned\n",
                     item);
        return 0;
    }
    int status = 0;
    tag_t project = NULLTAG;
    JOLV_TRACED_CALL(status, PJT_find(f.id.c_str(), &project));
    if (project == NULLTAG) {
        if (f.projects > 0 || status != 0) return status;
        JOLV_TRACED_CALL(status, PJT_create_project(f.id.c_str(), f.name.c_str(), f.description.c_str(), &project));
        if (project == NULLTAG) return status;
        status = set_up_project(project);
    }
    if (status == 0) JOLV_TRACED_CALL(status, PJT_assign_objects(1, &project, 1, &item));
    return status;
} JOLV_METHOD_ACTION_END
