// JOLV-AH-deleteDataset and JOLV-AH-deleteObject: the secondary objects of the job's targets, chosen by
// relation and type, are deleted for good, or (datasets) stripped of the objects of one named reference.
#include <jolv/jolv_delete_handlers.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/grd.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jolv_delete_object.hpp"
#include "jolv_ah_handler_args.hpp"

#undef JOLV_FILE
// Deletes objects found beneath the targets of a workflow job, or removes and deletes what a
// dataset holds under one named reference. Both handlers go through DeleteObjectsUnderTargets,
// which reads the Settings, builds a Run and visits target by target and secondary by secondary.
// Each secondary has to match the type and pass the privilege check before it is locked. The Run
// shares the list of targets and the root task's lock between these steps. The first nonzero
// status ends the whole run, and deletions made by then stand.
#define JOLV_FILE "jolv_ah_delete_dataset"

namespace {

using jolv::code::kNoDeletePrivilege;
using jolv::code::kInvalidArgument;
using jolv::code::kMissingArgument;

struct Settings {
    std::string objectType, reference, primaryType;
    bool referenceMode = false, justUnderTarget = false, ensureTaskCheckedOut = false;
    tag_t relationType = NULLTAG;
};

// What one run works on and what it locked.
struct Run {
    explicit Run(const Settings& s) : settings(s) {}
    const Settings& settings;
    tag_t root = NULLTAG;
    std::vector<tag_t> targets;
    // rootLockTried is set before the attempt and so remembers a failed one too; rootLocked tells
    // whether it succeeded.
    bool rootLocked = false, rootLockTried = false;
    // Decision D-WKF-201: every lock the handler takes is held by an owner, given back also when the run unwinds
    jolv::ObjectLock rootLock;  // the root task's, given back when the run ends (not with -ensure_task_checked_out)
};

int unknown_name(const char* format, const char* name) {
    JOLV_ERROR(format, name);
    DGN_store_error(DGN_severity_error, kInvalidArgument);
    return kInvalidArgument;
}

int store_argument(Settings& s, int index, const char* name, const char* value) {
    int status = 0;
    // Both spellings work for both handlers, and a later one overwrites an earlier one.
    if (value && (jolv::iequals(name, "dataset_type") || jolv::iequals(name, "object_type"))) {
        s.objectType = value;
        JOLV_TRACE("Argument (%d): Value = [%s]\n", index, value);
    } else if (value && jolv::iequals(name, "reference")) {
        s.reference = value;
        s.referenceMode = true;
    } else if (value && jolv::iequals(name, "relation")) {
        // Cleared first so that a repeated argument with an unknown relation cannot keep the
        // earlier type. The lookup's own code is not returned; a NULLTAG result decides.
        s.relationType = NULLTAG;
        JOLV_TRACED_CALL(status, LNK_find_relation_type(value, &s.relationType));
        if (s.relationType == NULLTAG) return unknown_name("Cant find relation %s\n", value);
    } else if (value && jolv::iequals(name, "primary_object")) {
        s.primaryType = value;
        // The tag only proves that the type exists; later tests go by the name.
        tag_t type = NULLTAG;
        JOLV_TRACED_CALL(status, KND_find_type(value, nullptr, &type));
        if (type == NULLTAG) return unknown_name("Cant find type %s\n", value);
    } else if (jolv::iequals(name, "just_under_target")) {
        // Only the name counts for this switch and the next, so just_under_target=false turns it
        // on as well.
        s.justUnderTarget = true;
    } else if (jolv::iequals(name, "ensure_task_checked_out")) {
        s.ensureTaskCheckedOut = true;
    }
    return 0;
}

int read_settings(const WKF_action_message_t& msg, const char* handlerName, jolv::ah::HandlerArguments* arguments,
                  Settings* s) {
    int status = jolv::ah::read_handler_arguments(msg, arguments);
    if (status != 0) return status;
    JOLV_TRACE("Number of AH arguments = [%d]\n", arguments->count);
    // No return here: with no arguments objectType stays empty, and the check after the loop sets
    // the failing status.
    if (arguments->count == 0) {
        JOLV_ERROR("No arguments supplied to handler \"%s\"!", handlerName);
        JOLV_ERROR("Usage: -dataset_type= [-reference=] [-relation=] [-primary_object=] [-just_under_target] "
                   "[-ensure_task_checked_out]\n");
        DGN_store_error(DGN_severity_error, kMissingArgument);
    }
    int index = 0;
    status = jolv::ah::for_each_argument(
        *arguments, [s, &index](const char* name, const char* value) { return store_argument(*s, index++, name, value); },
        jolv::ah::TracedValue::AsGiven);
    if (status == 0 && s->objectType.empty()) {
        JOLV_ERROR("Missing required argument for handler <%s>\n", handlerName);
        JOLV_ERROR("Usage: -object_type=|-dataset_type= [-reference=] [-relation=] [-primary_object=]\n");
        DGN_store_error(DGN_severity_error, kMissingArgument);
        status = kMissingArgument;
    }
    if (s->primaryType.empty()) s->primaryType = "ItemRevision";
    return status;
}

bool still_exists(tag_t object) {
    // A failed query counts as gone, too.
    bool exists = false;
    return KDB_instance_exists(object, &exists) == 0 && exists;
}

// Locks the object, deletes it with what refers to it, and gives the lock back when it stays.
// Decision D-WKF-108: the object is locked before its deletion and its lock given back when it still exists.
int delete_locked(tag_t object, bool isDataset, tag_t primary) {
    int status = 0;
    jolv::ObjectLock lock;
    lock.hold(object);
    JOLV_TRACED_CALL(status, PRV_lock(object));
    if (status == 0) status = delete_object(object, isDataset, primary);
    // When the object is gone, the owner is told so and has no lock left to return at the end of
    // the scope.
    if (!still_exists(object)) lock.given_back();
    return status;
}

// Named-reference mode: the dataset loses the objects of the reference, each deleted for good.
int strip_reference(const Run& run, tag_t object, bool isDataset) {
    int status = 0;
    // Any other object passes through unchanged with status 0.
    if (isDataset) {
        JOLV_TRACE("Have to look for Named-Ref(s)");
        const char* reference = run.settings.reference.c_str();
        int count = 0;
        jolv::HpaBlock<tag_t> referenced;  // freed also when a deletion unwinds
        JOLV_TRACED_CALL(status, DSK_ask_all_dataset_named_refs(object, reference, &count, referenced.out()));
        JOLV_TRACE("iRefFound <%d>\n", count);
        for (int i = 0; status == 0 && i < count; ++i) {
            // The order matters: the dataset first drops the reference and is saved, and only then
            // is the object deleted, so the saved dataset no longer names it. If the second of
            // three fails, the first is already gone and the third is untouched.
            JOLV_TRACED_CALL(status, DSK_remove_dataset_named_ref_by_tag(object, reference, referenced[i]));
            if (status == 0) JOLV_TRACED_CALL(status, DSK_save_myself(object));
            if (status == 0) status = delete_locked(referenced[i], false, NULLTAG);
        }
    }
    return status;
}

// The root task is locked (once per run) before a target of the job is deleted, so that it leaves the
// job within that deletion; the lock is given back at the end of the run.
int lock_root_once(Run& run) {
    // A repeated call returns 0 even after a failed first try; that failure was already returned
    // and ends the run.
    if (run.rootLockTried) return 0;
    run.rootLockTried = true;
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_lock(run.root));
    run.rootLocked = status == 0;
    // With ensure_task_checked_out no owner takes the lock, so it is not given back when the run
    // ends.
    if (run.rootLocked && !run.settings.ensureTaskCheckedOut) run.rootLock.hold(run.root);
    return status;
}

int delete_secondary(Run& run, tag_t target, tag_t object, bool isDataset) {
    JOLV_TRACE("No Named-Ref specified: delete dataset/object");
    int status = 0;
    // The root task matters only when the object is itself a target; others are deleted without
    // locking it here.
    if (std::find(run.targets.begin(), run.targets.end(), object) != run.targets.end()) status = lock_root_once(run);
    tag_t victim = object;
    // For a dataset the attached object and the one to delete can be different tags, so the lock
    // taken by handle_secondary does not necessarily cover the victim; delete_locked takes its
    // own.
    if (status == 0 && isDataset) JOLV_TRACED_CALL(status, DSK_ask_dataset(object, &victim));
    if (status == 0) status = delete_locked(victim, isDataset, run.settings.justUnderTarget ? target : NULLTAG);
    return status;
}

int may_delete(tag_t object, bool* isDataset) {
    int status = 0;
    logical granted = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, "Dataset", isDataset));
    if (status == 0) JOLV_TRACED_CALL(status, GRD_check_privilege(object, "DELETE", &granted));
    // Every other outcome, including a failed class test or privilege query, is reported as a
    // missing privilege; the original code does not reach the caller.
    if (status == 0 && granted) return 0;
    JOLV_ERROR("User can't delete. No privilege\n");
    DGN_store_error(DGN_severity_error, kNoDeletePrivilege);
    return kNoDeletePrivilege;
}

int handle_secondary(Run& run, tag_t target, tag_t object) {
    int status = 0;
    bool matches = false, isDataset = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(object, run.settings.objectType.c_str(), &matches, true));
    if (status != 0 || !matches) return status;
    JOLV_TRACE("Matches given object type");
    // The privilege is checked before the lock, so an object the user may not delete is not
    // locked.
    status = may_delete(object, &isDataset);
    if (status == 0) JOLV_TRACED_CALL(status, PRV_lock(object));
    if (status != 0) return status;
    jolv::ObjectLock lock;  // given back when the object stays
    lock.hold(object);
    // The existence test below is left out here, since this mode deletes the referenced objects
    // and not the dataset, whose lock the owner gives back.
    if (run.settings.referenceMode) return strip_reference(run, object, isDataset);
    status = delete_secondary(run, target, object, isDataset);
    if (!still_exists(object)) lock.given_back();
    return status;
}

int handle_target(Run& run, tag_t target) {
    int status = 0;
    bool exists = false, matches = false;
    JOLV_TRACED_CALL(status, KDB_instance_exists(target, &exists));
    // The target list was copied at the start, so an earlier target's handling may have deleted
    // this one as its secondary. That is no failure, and the run goes on.
    if (status == 0 && !exists) {
        JOLV_TRACE("target no longer exists - may already have been deleted\n");
        return 0;
    }
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(target, run.settings.primaryType.c_str(), &matches, true));
    if (status != 0 || !matches) return status;
    JOLV_TRACE("Target is %s or subtype, so go on...\n", run.settings.primaryType.c_str());
    int count = 0;
    jolv::HpaBlock<tag_t> secondaries;  // freed also when a secondary's handling unwinds
    JOLV_TRACED_CALL(status, LNK_list_secondary_objects_only(target, run.settings.relationType, &count, secondaries.out()));
    JOLV_TRACE("iSecondaryCount <%d>\n", count);
    for (int i = 0; status == 0 && i < count; ++i) status = handle_secondary(run, target, secondaries[i]);
    return status;
}

int delete_under_targets(Run& run, tag_t task) {
    int status = 0, count = 0;
    jolv::HpaBlock<tag_t> targets;  // freed also when the list's copying unwinds
    JOLV_TRACED_CALL(status, WKF_ask_root_task(task, &run.root));
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_attachments(run.root, WKF_target_attachment, &count, targets.out()));
    JOLV_TRACE("The job has %d targets\n", count);
    // Copied into the Run because delete_secondary searches the whole list while the loop below
    // walks it.
    if (targets) run.targets.assign(targets.get(), targets.get() + count);
    targets.reset();
    for (size_t i = 0; status == 0 && i < run.targets.size(); ++i) status = handle_target(run, run.targets[i]);
    return status;
}

}  // namespace

int DeleteObjectsUnderTargets(WKF_action_message_t msg, const char* handlerName) {
    jolv::ah::HandlerArguments arguments;
    Settings settings;
    int status = read_settings(msg, handlerName, &arguments, &settings);
    if (status != 0) return status;
    // Keeps a reference to settings, so it is built after them and destroyed before them; its end
    // gives back the root task's lock if the Run holds it.
    Run run(settings);
    return delete_under_targets(run, msg.task);
}

// Differs from the object handler only in the name shown in messages.
JOLV_ACTION_HANDLER(JOLV_AH_delete_dataset, msg) {
    return DeleteObjectsUnderTargets(msg, "JOLV-AH-deleteDataset");
}

JOLV_ACTION_HANDLER(JOLV_AH_delete_object, msg) {
    return DeleteObjectsUnderTargets(msg, "JOLV-AH-deleteObject");
}
