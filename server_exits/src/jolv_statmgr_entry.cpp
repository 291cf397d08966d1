// The status manager's entry points: JOLV_StatusManager_ManageStatus for server code and the user
// service JOLV_StatusManager for clients; ManageStatus gates the object type and runs the three passes.
#include "jolv_statmgr.hpp"

#include "service_frame.hpp"
#include "status_locks.hpp"

#include <jolv/jolv_application_bypass.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_se.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/grd.h>
#include <velmora/knd.h>
#include <velmora/uax.h>
#include <velmora/vl.h>

#include <string>

using namespace jolv::statmgr;
using jolv::HpaBlock;

namespace {

// Whether the type named is the object's own type or one of its parent types (without regard to case).
int TypeOfObject(tag_t object, const char* typeName, bool* matches, std::string* ownType) {
    *matches = false;
    int status = 0;
    tag_t type = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, KND_ask_object_type(object, &type));
    for (bool own = true; type != NULLTAG; own = false) {
        HpaBlock<char> name;
        JOLV_TRACED_CALL_SHORT(status, KND_ask_name2(type, name.out()));
        const char* text = name.get() ? name.get() : "";
        if (own) *ownType = text;
        if (jolv::iequals(text, typeName)) {
            *matches = true;
            return 0;
        }
        JOLV_TRACED_CALL_SHORT(status, KND_ask_parent_type(type, &type));
    }
    return 0;
}

}  // namespace

int CJOLV_StatusManager::ManageStatus(tag_t tagObj, const char* cObjType) {
    const char* type = cObjType ? cObjType : "";
    int status = 0;
    bool matches = false;
    std::string ownType;
    JOLV_TRACED_CALL_SHORT(status, TypeOfObject(tagObj, type, &matches, &ownType));
    // Decision D-SE-062: a type that is neither the object's nor a parent of it is refused before [SelectELO].
    if (!matches) {
        JOLV_WARNING("CJOLV_StatusManager::ManageStatus Type:%s does not match object type %s\n", type,
                     ownType.c_str());
        return kTypeNotSelected;
    }
    if (GetStatusManagerIniInt("SelectELO", type, 0) != 1) {
        JOLV_WARNING("CJOLV_StatusManager::ManageStatus selected Type:%s not configurated\n", type);
        return kTypeNotSelected;
    }
    m_bActive = 1;
    JOLV_DEBUG("########## Process Test #############\n");
    JOLV_TRACED_CALL_SHORT(status, Process(type, tagObj, JOLV_STATMGR_CHANGEALL, kPassTest, ""));
    JOLV_DEBUG("########## Process Attribute #############\n");
    // Decision D-SE-110: the bypass the attribute pass runs under is switched off also when that pass unwinds
    jolv::ApplicationBypass bypass;
    JOLV_TRACED_CALL_SHORT(status, GRD__set_application_bypass(true));
    bypass.taken();
    int attribute = Process(type, tagObj, JOLV_STATMGR_CHANGEALL, kPassAttribute, "");
    int off = 0;
    JOLV_TRACED_CALL(off, GRD__set_application_bypass(false));
    bypass.given_back();
    JOLV_TRACED_CALL_SHORT(status, attribute);
    if (off != 0) return off;
    JOLV_DEBUG("########## Process Actions #############\n");
    JOLV_TRACED_CALL_SHORT(status, Process(type, tagObj, JOLV_STATMGR_CHANGEALL, kPassAction, ""));
    return 0;
}

JOLV_TOOLKIT_DOOR(int JOLV_StatusManager_ManageStatus(tag_t tagObj, const char* cObjType, const char* cProcessName)) {
    CJOLV_StatusManager manager(cProcessName);
    return manager.ManageStatus(tagObj, cObjType);
} JOLV_TOOLKIT_END_STATUS

JOLV_SERVICE_DOOR(int JOLV_StatusManager(void* return_value)) {
    HpaBlock<char> processName, objectType;
    tag_t object = NULLTAG;
    int status = 0;
    JOLV_TRACED_CALL(status, UAX_get_string_argument(processName.out()));
    if (status == 0) JOLV_TRACED_CALL(status, UAX_get_string_argument(objectType.out()));
    if (status == 0) JOLV_TRACED_CALL(status, UAX_get_tag_argument(&object));
    const char* process = processName.get() ? processName.get() : "";
    const char* type = objectType.get() ? objectType.get() : "";
    JOLV_TRACE("JOLV_StatusManager set %s  on %s:%d\n", process, type, static_cast<int>(object));
    if (status == 0) status = JOLV_StatusManager_ManageStatus(object, type, process);
    jolv_se::store_int(return_value, status);
    return 0;
} JOLV_SERVICE_END
