// Test control of the workflow area (velmora/testing_workflow.h).
#include "wkf_jobs.hpp"

#include <velmora/testing.h>

using namespace vstub;

extern "C" {

tag_t VT_create_job(const char* name, tag_t* root_task) {
    wkf::Job& job = wkf::create_job(name ? name : "");
    if (root_task) *root_task = job.root_task;
    return job.tag;
}

tag_t VT_create_sub_task(tag_t parent_task, const char* name) {
    wkf::Task* parent = wkf::find_task(parent_task);
    return parent ? wkf::create_task(*parent, name ? name : "").tag : 0;
}

void VT_attach(tag_t task, tag_t object, int type) {
    if (wkf::Task* t = wkf::find_task(task)) t->attachments.push_back({object, type});
}

int VT_attachments(tag_t task, int type, const tag_t** objects) {
    static std::vector<tag_t> slot;
    wkf::Task* t = wkf::find_task(task);
    slot = t ? wkf::attachments_of(*t, type) : std::vector<tag_t>();
    if (objects) *objects = slot.data();
    return static_cast<int>(slot.size());
}

}  // extern "C"
