// The cut-relation handler: relations of one type from the job's attachments to their secondaries deleted.
#include <jolv/jolv_ah_cut_relation.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/lnk.h>
#include <velmora/qdk.h>
#include <velmora/wkf.h>

#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jolv_ah_handler_args.hpp"
#include "jolv_path_rows.hpp"

#undef JOLV_FILE
// Deletes relations of one type between the objects attached to a workflow job and their secondary
// objects; the objects themselves stay. The arguments fill a Settings, after which just the
// attachment lists that are needed are fetched. One list supplies the primaries, and the other or
// the same one can restrict the secondaries to attached objects. cut_relations_of then works
// through each primary, and the first nonzero status ends the run.
#define JOLV_FILE "jolv_ah_cut_relation"

namespace {

using jolv::code::kMissingArgument;
// Means that secondaries need not be attached to the job; this relies on both attachment constants
// being nonzero.
constexpr int kNone = 0;

struct Settings {
    tag_t relationType = NULLTAG;
    std::string primaryType, secondaryType;
    int primaryKind = WKF_target_attachment;
    int secondaryKind = kNone;
};

void apply_argument(const char* name, const char* value, Settings* s, int* status) {
    if (!value) return;
    if (jolv::iequals(name, "relation")) {
        JOLV_TRACED_CALL(*status, LNK_find_relation_type(value, &s->relationType));
    } else if (jolv::iequals(name, "primary_type")) {
        // An empty value leaves the type unrestricted, because of_type accepts everything for an
        // empty name.
        if (*value) s->primaryType = value;
    } else if (jolv::iequals(name, "secondary_type")) {
        if (*value) s->secondaryType = value;
    } else if (jolv::iequals(name, "primary")) {
        // Any word other than "reference" selects the targets, whereas an unknown word for
        // secondary leaves its kind as it was.
        s->primaryKind = jolv::iequals(value, "reference") ? WKF_reference_attachment : WKF_target_attachment;
    } else if (jolv::iequals(name, "secondary")) {
        if (jolv::iequals(value, "target")) s->secondaryKind = WKF_target_attachment;
        if (jolv::iequals(value, "reference")) s->secondaryKind = WKF_reference_attachment;
    }
}

int read_arguments(const WKF_action_message_t& msg, tag_t* root, Settings* s) {
    jolv::ah::HandlerArguments arguments;
    int status = jolv::ah::read_each_argument(msg, &arguments, [s](const char* name, const char* value) {
        int result = 0;
        apply_argument(name, value, s, &result);
        return result;
    });
    *root = arguments.root;
    return status;
}

std::vector<tag_t> attachments_of(tag_t root, int kind, int* status) {
    int count = 0;
    jolv::HpaBlock<tag_t> objects;  // freed also when the copy unwinds
    // Skipped after an earlier failure; an empty list therefore says nothing unless *status is 0.
    if (*status == 0) JOLV_TRACED_CALL(*status, WKF_ask_attachments(root, kind, &count, objects.out()));
    std::vector<tag_t> out;
    if (*status == 0 && objects) out.assign(objects.get(), objects.get() + count);
    return out;
}

bool of_type(tag_t object, const std::string& type, int* status) {
    if (type.empty()) return true;
    bool answer = false;
    JOLV_TRACED_CALL(*status, JOLV_isObjectOfTypeExt(object, type.c_str(), &answer, true));
    return *status == 0 && answer;
}

int load_without_lock(tag_t object) {
    logical loaded = false;
    int status = 0;
    JOLV_TRACED_CALL(status, KDB_is_loaded(object, &loaded));
    // Only an object not yet loaded is loaded, so one already in memory is left as it is.
    if (status == 0 && !loaded) JOLV_TRACED_CALL(status, KDB_load_instances_any_class(1, &object, KDB_no_lock));
    return status;
}

// Deletes the primary's relations of the type whose secondaries pass the settings.
int cut_relations_of(tag_t primary, const Settings& s, const std::vector<tag_t>* attached) {
    int status = load_without_lock(primary);
    // A primary of another type returns 0 and the run goes on; a failed test returns its code.
    if (status != 0 || !of_type(primary, s.primaryType, &status)) return status;
    int count = 0;
    jolv::HpaBlock<LNK_relation_t> records;
    // The list is complete before the first deletion, so deleting does not disturb the loop.
    JOLV_TRACED_CALL(status, LNK_list_secondary_objects(primary, s.relationType, &count, records.out()));
    for (int i = 0; status == 0 && i < count; ++i) {
        tag_t secondary = records[i].secondary;
        // After a failed test the continue leads to the loop's own status check, which ends it.
        if (!of_type(secondary, s.secondaryType, &status)) continue;
        // A null list means no restriction, an empty one excludes every secondary.
        if (attached && std::find(attached->begin(), attached->end(), secondary) == attached->end()) continue;
        JOLV_TRACED_CALL(status, LNK_delete_relation(records[i].relation));
    }
    return status;
}

}  // namespace

JOLV_ACTION_HANDLER_OWN_TRACE(JOLV_AH_CutRelation, msg) {
    JOLV_FUNCTION_TRACE("JOLV_AH_CutRelation");
    Settings s;
    tag_t root = NULLTAG;
    int status = read_arguments(msg, &root, &s);
    // Without this check a run with no relation argument would go on to the deletion with NULLTAG
    // as its type.
    if (status == 0 && s.relationType == NULLTAG) {
        DGN_store_error(DGN_severity_error, kMissingArgument);
        JOLV_ERROR("JOLV-AH-cutRelation: missing required argument (%s)\n", "-relation");
        JOLV_FUNCTION_EXIT();
        return kMissingArgument;
    }
    std::vector<tag_t> targets, references;
    // With primary=target and secondary=reference both lists are fetched; with the defaults only
    // the targets are.
    auto wanted = [&](int kind) { return s.primaryKind == kind || s.secondaryKind == kind; };
    if (status == 0 && wanted(WKF_target_attachment)) targets = attachments_of(root, WKF_target_attachment, &status);
    if (status == 0 && wanted(WKF_reference_attachment))
        references = attachments_of(root, WKF_reference_attachment, &status);
    const std::vector<tag_t>& primaries = s.primaryKind == WKF_reference_attachment ? references : targets;
    const std::vector<tag_t>* attached = s.secondaryKind == WKF_target_attachment      ? &targets
                                         : s.secondaryKind == WKF_reference_attachment ? &references
                                                                                       : nullptr;
    // Relations already deleted are not restored when a later primary fails.
    for (size_t i = 0; status == 0 && i < primaries.size(); ++i) status = cut_relations_of(primaries[i], s, attached);
    JOLV_FUNCTION_EXIT();
    return status;
}
