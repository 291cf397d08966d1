// JOLV-AH-createSnapshot: a snapshot folder of the structure of each target view revision, added to the
// job's targets and related from the revision at the top of the structure.
#include <jolv/jolv_bom_handlers.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_occurrences.h>
#include <jolv/jolv_owned_handles.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/asb.h>
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/occ.h>
#include <velmora/prv.h>
#include <velmora/rvr.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "jolv_ah_handler_args.hpp"

#undef JOLV_FILE
#define JOLV_FILE "jolv_ah_create_snapshot"

namespace {

constexpr size_t kNameMax = 128;
constexpr size_t kDescriptionMax = 240;
constexpr const char* kNamePrefix = "Snapshot ";
constexpr const char* kViewNameKeyword = "$VIEWNAME";

struct Settings {
    std::string ruleName, name, description, relationName, viewTypeName;
    bool viewTypeGiven = false;
    tag_t viewType = NULLTAG, relationType = NULLTAG;
};

int store_argument(Settings& s, const char* name, const char* value) {
    bool given = value && *value;
    if (vl_strcasecmp(name, "ViewType") == 0 || vl_strcasecmp(name, "view_type") == 0) {
        s.viewTypeGiven = true;
        s.viewTypeName = value ? value : "";
    } else if (!given) {
        return 0;
    } else if (vl_strcasecmp(name, "RevRule") == 0) {
        s.ruleName = value;
    } else if (vl_strcasecmp(name, "SnapshotName") == 0) {
        s.name = jolv::cut_text(value, kNameMax);
    } else if (vl_strcasecmp(name, "SnapshotDescription") == 0) {
        s.description = jolv::cut_text(value, kDescriptionMax);
    } else if (vl_strcasecmp(name, "Relation") == 0) {
        s.relationName = value;
    }
    return 0;
}

// The wanted view type: the named one, else the default one, else "view".
int find_view_type(Settings& s) {
    int status = 0;
    if (!s.viewTypeName.empty()) {
        JOLV_TRACED_CALL(status, OCC_find_view_type(s.viewTypeName.c_str(), &s.viewType));
        return status;
    }
    JOLV_TRACED_CALL(status, OCC_ask_default_view_type(&s.viewType));
    if (status == 0 && s.viewType == NULLTAG) JOLV_TRACED_CALL(status, OCC_find_view_type("view", &s.viewType));
    return status;
}

// The folder's name and description for a view revision of that name.
void snapshot_texts(const Settings& s, const std::string& viewName, std::string* name, std::string* description) {
    if (s.name.empty()) {
        *name = kNamePrefix + jolv::cut_text(viewName, kNameMax - std::strlen(kNamePrefix));
    } else {
        *name = jolv::iequals(s.name.c_str(), kViewNameKeyword) ? jolv::cut_text(viewName, kNameMax) : s.name;
    }
    *description = s.description == kViewNameKeyword ? jolv::cut_text(viewName, kDescriptionMax) : s.description;
}

// Opens the window on the view revision, finds its top revision and makes the snapshot folder.
int make_snapshot(const Settings& s, tag_t bvr, const std::string& name, const std::string& description,
                  tag_t* window, tag_t* topRevision, tag_t* folder) {
    int status = 0;
    JOLV_TRACED_CALL(status, ASB_create_window(window));
    if (status == 0 && !s.ruleName.empty()) {
        tag_t rule = NULLTAG;
        JOLV_TRACED_CALL(status, RVR_find(s.ruleName.c_str(), &rule));
        if (status == 0 && rule != NULLTAG) JOLV_TRACED_CALL(status, ASB_set_window_config_rule(*window, rule));
    }
    tag_t topLine = NULLTAG;
    if (status == 0) JOLV_TRACED_CALL(status, ASB_set_window_top_line_bvr(*window, bvr, &topLine));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_tag(topLine, "bl_revision", topRevision));
    if (status == 0)
        JOLV_TRACED_CALL(status, ASB_create_snapshot(*window, name.c_str(), description.c_str(), folder));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(*folder));
    return status;
}

int relate(const Settings& s, tag_t topRevision, tag_t folder) {
    int status = 0;
    tag_t relation = NULLTAG;
    // Decision D-WKF-216: the relation's lock is given back on every path, also when the save unwinds.
    jolv::ObjectLock relationLock(&relation);
    JOLV_TRACED_CALL(status, LNK_create_relation(topRevision, folder, s.relationType, NULLTAG, &relation));
    if (relation != NULLTAG && status == 0) JOLV_TRACED_CALL(status, LNK_save_relation(relation));
    return status;
}

int snapshot_target(const Settings& s, tag_t root, tag_t target) {
    int status = 0;
    bool isBvr = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(target, "PSBOMViewRevision", &isBvr));
    if (status != 0 || !isBvr) return status;
    if (s.viewTypeGiven) {
        bool matches = false;
        JOLV_TRACED_CALL(status, JOLV_IsViewOfType(target, s.viewType, &matches));
        if (status != 0) return status;
        if (!matches) {
            JOLV_TRACE("This bvr will be ignored (no view type match) \n");
            return 0;
        }
    }
    // Decision D-WKF-216: the view name is held by an owner, freed also when the snapshot's texts unwind.
    jolv::HpaText viewName;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(target, "object_name", viewName.out()));
    if (status != 0) return status;
    std::string name, description;
    snapshot_texts(s, viewName.c_str(), &name, &description);
    viewName.reset();
    JOLV_TRACE("fName=%s, fDesc=%s, szSnapshotName=%s\n", s.name.c_str(), description.c_str(), name.c_str());

    tag_t topRevision = NULLTAG, folder = NULLTAG;
    {
        jolv::OwnedWindow window;  // closed on every path, also when the snapshot unwinds
        // Decision D-WKF-216: the new folder's lock is given back on every path, also when its save unwinds.
        jolv::ObjectLock folderLock(&folder);
        status = make_snapshot(s, target, name, description, &window.tag, &topRevision, &folder);
    }
    if (status != 0) return status;
    int type = WKF_target_attachment;
    JOLV_TRACED_CALL(status, WKF_add_attachments(root, 1, &folder, &type));
    if (status == 0 && s.relationType != NULLTAG) status = relate(s, topRevision, folder);
    return status;
}

int create_snapshots(WKF_action_message_t& msg) {
    jolv::ah::HandlerArguments arguments;
    Settings s;
    int status = jolv::ah::read_each_argument(
        msg, &arguments, [&s](const char* name, const char* value) { return store_argument(s, name, value); });
    if (status != 0) return status;
    if (s.relationName.empty()) s.relationName = "ROMB_reference";
    JOLV_TRACED_CALL(status, LNK_find_relation_type(s.relationName.c_str(), &s.relationType));
    if (status != 0) return status;

    if (s.viewTypeGiven && (status = find_view_type(s)) != 0) return status;
    return jolv::ah::for_each_target(arguments.root, true,
                                     [&](tag_t target) { return snapshot_target(s, arguments.root, target); });
}

}  // namespace

JOLV_ACTION_HANDLER(JOLV_AH_create_snapshot, msg) {
    return create_snapshots(msg);
}
