// CJOLV_Status1: one named, dated release status, shared by every object it is set on.
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_se_status.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dtx.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/stu.h>

#include <cstring>
#include <string>

#include "status_locks.hpp"

namespace {

const char kNone[] = "none";
const char kEmptyState[] = "JOLV_UNDEF_OR_EMPTY_STATE_DEF";
const char kLongState[] = "JOLV_TO_LONG_STATE_DEF";

date_s midnight_of(int year, int month, int day) {
    date_s d{};
    d.year = static_cast<short>(year);
    d.month = static_cast<unsigned char>(month);
    d.day = static_cast<unsigned char>(day);
    return d;
}

}  // namespace

CJOLV_Status1::CJOLV_Status1(const char* state) {
    JOLV_GetTime(&_dateRelease);
    _iInitStatus = Init(state);
}

// The date is the text up to its first blank: a time behind it is not read. A date the parse rejects
// makes no status object (it would be dated 1 February 1970) and leaves the status unusable.
CJOLV_Status1::CJOLV_Status1(const char* state, const char* pcRelState) {
    const std::string text = pcRelState ? pcRelState : "";
    const std::string date = text.substr(0, text.find_first_of(" \t"));
    int month = 1, day = 1, year = 1970, hour = 0, minute = 0, second = 0;
    int rc = 0;
    JOLV_TRACED_CALL(rc, DTX_string_to_date(date.c_str(), "%d.%m.%Y", &month, &day, &year, &hour, &minute, &second));
    _dateRelease = midnight_of(year, month, day);
    if (rc == 0) {
        _iInitStatus = Init(state);
        return;
    }
    JOLV_ERROR("CJOLV_Status1 invalid date:%s\n", text.c_str());
    jolv::copy_bounded(_cState, sizeof _cState, state && std::strlen(state) <= JOLV_STATUS_NAME_SIZE ? state : "");
    _iInitStatus = rc;
}

CJOLV_Status1::CJOLV_Status1(const char* state, const date_s* date) {
    if (date) _dateRelease = *date;
    _iInitStatus = Init(state);
}

CJOLV_Status1::~CJOLV_Status1() {
    if (_tagRelState) DelRelTagOnNotReferenze(_tagRelState);
}

// Decision D-SE-050: never half-made: a failing step deletes the new status object again.
int CJOLV_Status1::Init(const char* state) {
    _tagRelState = 0;
    if (!state || !*state) {
        jolv::copy_bounded(_cState, sizeof _cState, kEmptyState);
        JOLV_WARNING("CJOLV_Status1::Init empty Status\n");
        return 0;
    }
    if (std::strlen(state) > JOLV_STATUS_NAME_SIZE) {
        jolv::copy_bounded(_cState, sizeof _cState, kLongState);
        JOLV_ERROR("CJOLV_Status1::Init Status to long:%s\n", state);
        return 0;
    }
    jolv::copy_bounded(_cState, sizeof _cState, state);
    tag_t name_attribute = 0;
    int rc = 0;
    JOLV_TRACED_CALL_SHORT(rc, KDB_attr_id_of_attr("WorkspaceObject", "release_status_list", &_tagReleaseStatusAttribute));
    JOLV_TRACED_CALL_SHORT(rc, KDB_attr_id_of_attr("ReleaseStatus", "name", &name_attribute));
    JOLV_TRACED_CALL_SHORT(rc, KDB_attr_id_of_attr("WorkspaceObject", "date_released", &_tagReleaseDateAttribute));
    if (std::strcmp(_cState, kNone) == 0) return 0;
    JOLV_TRACED_CALL_SHORT(rc, STU_create_release_status("Release Status", &_tagRelState));
    rc = NameAndDate(name_attribute);
    if (rc == 0) return 0;
    // Never half-made: a status object still named "Release Status" or without its date goes again.
    JOLV_ERROR("CJOLV_Status1::Init Status %s not made (%d)\n", _cState, rc);
    jolv_se::delete_if_unreferenced(_tagRelState);
    _tagRelState = 0;
    return rc;
}

// Init's steps on the new status object: its name and date, saved and released.
int CJOLV_Status1::NameAndDate(tag_t nameAttribute) {
    int rc = 0;
    JOLV_TRACED_CALL_SHORT(rc, KDB_set_attr_string(1, &_tagRelState, nameAttribute, _cState));
    JOLV_TRACED_CALL_SHORT(rc, KDB_set_attr_date(1, &_tagRelState, _tagReleaseDateAttribute, _dateRelease));
    JOLV_TRACED_CALL_SHORT(rc, KDB_save_instances(1, &_tagRelState, false));
    JOLV_TRACED_CALL_SHORT(rc, KDB_refresh_instances_any_class(1, &_tagRelState, KDB_no_lock));
    return 0;
}

// Not modifiable: the log lines of both checks, and 919401 so that no caller takes the status as set.
// Any other failure of taking the old statuses off ends Set before the new one is appended; an old status
// object that is off the object but cannot be deleted is left for a later clean-up, and Set goes on.
int CJOLV_Status1::Set(tag_t tagObj) {
    if (_iInitStatus != 0) {
        JOLV_ERROR("CJOLV_Status1::Set Status %s not made (%d)\n", _cState, _iInitStatus);
        return _iInitStatus;
    }
    if (std::strcmp(_cState, kNone) == 0) return DelAllState(tagObj);
    if (!_tagRelState) {
        JOLV_WARNING("CJOLV_Status1::Set _tagRelState==NULLTAG (not init)\n");
        return 0;
    }
    int left = 0;
    int rc = RemoveStates(tagObj, _tagRelState, &left);
    // Decision D-SE-640: a status object left unreferenced (its deletion refused) never costs the object its status.
    if (rc != 0 && rc != JOLV_STATUS_NOT_MODIFIABLE) return rc;
    logical modifiable = false;
    JOLV_TRACED_CALL_SHORT(rc, PRV_ask_if_modifiable(tagObj, &modifiable));
    if (!modifiable) {
        JOLV_ERROR("CJOLV_Status1::Set Object not modifiable\n");
        return JOLV_STATUS_NOT_MODIFIABLE;
    }
    jolv_se::KdbLock lock(tagObj);
    JOLV_TRACED_CALL_SHORT(rc, KDB_refresh_instances_any_class(1, &tagObj, KDB_modify_lock));
    lock.taken();
    JOLV_TRACED_CALL_SHORT(rc, KDB_append_attr_tags(1, &tagObj, _tagReleaseStatusAttribute, 1, &_tagRelState));
    JOLV_TRACED_CALL_SHORT(rc, KDB_set_attr_date(1, &tagObj, _tagReleaseDateAttribute, _dateRelease));
    JOLV_TRACED_CALL_SHORT(rc, KDB_save_instances(1, &tagObj, false));
    lock.given_back();
    JOLV_TRACED_CALL_SHORT(rc, KDB_refresh_instances_any_class(1, &tagObj, KDB_no_lock));
    return 0;
}

int CJOLV_Status1::DelAllState(tag_t tagObj) {
    if (_iInitStatus != 0) return _iInitStatus;
    int left = 0;
    const int rc = RemoveStates(tagObj, 0, &left);
    return rc != 0 ? rc : left;
}

// The entries of the status objects that can be loaded are removed by value wherever they stand
// (unloadable ones stay); the spared status is taken off but never deleted. The result is the first
// failure of taking them off. Every other loaded status is then offered for deletion: one that cannot be
// deleted is logged and left, and the first such failure goes to *left.
int CJOLV_Status1::RemoveStates(tag_t tagObj, tag_t spare, int* left) {
    int rc = 0;
    int n = 0;
    JOLV_TRACED_CALL_SHORT(rc, KDB_refresh_instances_any_class(1, &tagObj, KDB_no_lock));
    JOLV_TRACED_CALL_SHORT(rc, KDB_length_of_attr(tagObj, _tagReleaseStatusAttribute, &n));
    if (n == 0) return 0;
    logical modifiable = false;
    JOLV_TRACED_CALL_SHORT(rc, PRV_ask_if_modifiable(tagObj, &modifiable));
    if (!modifiable) {
        JOLV_ERROR("CJOLV_Status1::DelAllState Object not modifiable\n");
        return JOLV_STATUS_NOT_MODIFIABLE;
    }
    jolv::HpaBlock<tag_t> tags, loaded;
    jolv::HpaBlock<logical> nulls, empties;
    int m = 0;
    JOLV_TRACED_CALL_SHORT(rc, KDB_ask_attr_tags(tagObj, _tagReleaseStatusAttribute, 0, n, tags.out(), nulls.out(),
                                                 empties.out()));
    JOLV_TRACED_CALL_SHORT(rc, KDB_load_instances_possible(n, tags.get(), &m, loaded.out()));
    jolv_se::KdbLock lock(tagObj);
    JOLV_TRACED_CALL_SHORT(rc, KDB_refresh_instances_any_class(1, &tagObj, KDB_modify_lock));
    lock.taken();
    for (int i = 0; i < m; ++i) {
        int index = -1;
        JOLV_TRACED_CALL_SHORT(rc, KDB_ask_index_of_tag(tagObj, _tagReleaseStatusAttribute, loaded[i], &index));
        if (index >= 0)
            JOLV_TRACED_CALL_SHORT(rc, KDB_remove_from_attr(1, &tagObj, _tagReleaseStatusAttribute, index, 1));
    }
    JOLV_TRACED_CALL_SHORT(rc, KDB_set_attr_null(1, &tagObj, _tagReleaseDateAttribute));
    JOLV_TRACED_CALL_SHORT(rc, KDB_save_instances(1, &tagObj, false));
    lock.given_back();
    JOLV_TRACED_CALL_SHORT(rc, KDB_refresh_instances_any_class(1, &tagObj, KDB_no_lock));
    for (int i = 0; i < m; ++i) {
        const int deleted = loaded[i] != spare ? DelRelTagOnNotReferenze(loaded[i]) : 0;
        if (deleted == 0) continue;
        JOLV_WARNING("CJOLV_Status1::DelAllState status object %u left for a later clean-up (%d)\n", loaded[i], deleted);
        if (*left == 0) *left = deleted;
    }
    return 0;
}

int CJOLV_Status1::DelRelTagOnNotReferenze(tag_t tagState) { return jolv_se::delete_if_unreferenced(tagState); }

namespace jolv_se {

// The status object is locked before its deletion: a saved object is deleted only under this session's lock.
int delete_if_unreferenced(tag_t status) {
    int rc = 0;
    int n_instances = 0, n_classes = 0;
    jolv::HpaBlock<tag_t> instances, classes;
    jolv::HpaBlock<int> levels, where, class_levels, class_where;
    JOLV_TRACED_CALL_SHORT(rc, KDB_referencers_of_instance(status, 1, KDB_in_ds_and_db, &n_instances, instances.out(),
                                                           levels.out(), where.out(), &n_classes, classes.out(),
                                                           class_levels.out(), class_where.out()));
    if (n_instances != 0) return 0;
    JOLV_TRACE("Delete StausObject\n");
    KdbLock lock(status);
    JOLV_TRACED_CALL_SHORT(rc, KDB_refresh_instances_any_class(1, &status, KDB_modify_lock));
    lock.taken();
    JOLV_TRACED_CALL_SHORT(rc, KDB_delete_instances(1, &status));
    lock.given_back();
    return 0;
}

}  // namespace jolv_se
