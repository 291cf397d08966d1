// Method actions and canned methods from numbered sections of libuxhooks.ini.
#include "dynreg.hpp"

#include <jolv/jolv_ini.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/cko.h>
#include <velmora/hks.h>
#include <velmora/hpa.h>

#include <cstring>
#include <vector>

namespace {

// Buffer lengths count the terminator, so a whole ObjType list is read up to 299 characters,
// however many names it holds.
const unsigned kObjTypeBuffer = 300;
const size_t kTypeNameLength = 100;
const unsigned kShortBuffer = 100;
const unsigned kNameBuffer = 255;
const unsigned kTemplateBuffer = 4096;

// Pairs a word of the ini file with the platform's action number; the two tables below differ
// because "pre_condition" is accepted only in canned sections.
struct Kind {
    const char* word;
    int number;
};
// Kinds of "Methode", compared without regard to case.
const Kind kActionKinds[] = {{"post", HKS_post_action}, {"pre", HKS_pre_action}};
const Kind kCannedKinds[] = {
    {"post", HKS_CM_post_action}, {"pre", HKS_CM_pre_action}, {"pre_condition", HKS_CM_pre_condition}};

// Writes number only on a match; on false it stays as it was, so callers must skip the section
// instead of using it. N is deduced from the table passed in.
template <size_t N> bool kind_of(const std::string& word, const Kind (&kinds)[N], int* number) {
    for (const Kind& k : kinds) {
        if (jolv::iequals(word.c_str(), k.word)) {
            *number = k.number;
            return true;
        }
    }
    return false;
}

// The type names of an ObjType list separated by ";", each cut to 100 characters; empty names are skipped.
std::vector<std::string> type_names(const std::string& list) {
    std::vector<std::string> names;
    size_t start = 0;
    // For "A;B" (size 3) the passes start at 0 and 2, and start becomes 4, which ends the loop. An
    // empty list takes one pass, yields one empty name and so gives an empty result.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(start, end - start);
        name = jolv::cut_text(name, kTypeNameLength);
        // Decision D-EN-007: an empty name (";;", a trailing ";") is skipped.
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    return names;
}

// The values of one canned section, shared by the calls for each of its types. kind has no value
// until kind_of has matched, so nothing may read it before that check.
struct CannedSection {
    std::string section, name, message, methode, user_data_template, mandatory_template, query_detail;
    int kind;
};

int add_canned_method(const CannedSection& s, const std::string& type) {
    JOLV_DEBUG("DynRegRegisterCannedMethode: cFName=%s\n", s.name.c_str());
    JOLV_DEBUG("                             cObjType=%s\n", type.c_str());
    JOLV_DEBUG("                             cMethode=%s\n", s.methode.c_str());
    JOLV_DEBUG("                             cMessage=%s\n", s.message.c_str());
    JOLV_DEBUG("                             cUserDataTemplate=%s\n", s.user_data_template.c_str());
    JOLV_DEBUG("                             cMandatoryTemplate=%s\n", s.mandatory_template.c_str());
    JOLV_DEBUG("                             cUserDataQueryDetail=%s\n", s.query_detail.c_str());
    int rc = 0;
    // The method names its function by s.name instead of a pointer, so the function has to be
    // registered under that name first.
    JOLV_TRACED_CALL_SHORT(rc, HKS_CM_add_method(type.c_str(), s.message.c_str(), s.kind, s.name.c_str(),
                                                 s.user_data_template.c_str(), s.mandatory_template.c_str(),
                                                 s.query_detail.c_str()));
    return 0;
}

}  // namespace

// Adds the function as an action to an existing method, or registers it as the method itself when
// there is none; kind is used only in the first case. Failures are logged and the answer is 0
// either way, so one bad type does not stop the others.
int DynRegMeth(const char* type, const char* property, const char* message, int kind, HKS_function_t function) {
    // A null or empty property means the method belongs to the type itself; a section without
    // AttrName arrives here as "".
    bool on_property = property && *property;
    const char* point = on_property ? "." : "";
    const char* prop = on_property ? property : "";
    HKS_method_t method = HKS_NULL_METHOD;
    int rc = on_property ? HKS_find_prop_method(type, property, message, &method)
                         : HKS_find_method(type, message, &method);
    if (rc != 0) {
        JOLV_ERROR("DynRegMeth: Cant find Message %s for Type %s%s%s ret:%d\n", message, type, point, prop, rc);
        return 0;
    }
    // The lookup has succeeded here, so a null method means that none exists yet, not that the
    // search failed.
    if (method != HKS_NULL_METHOD) {
        rc = HKS_add_action(method, kind, function, nullptr);
        if (rc != 0) JOLV_ERROR("DynRegMethode: HKS_add_action ret:%d\n", rc);
    } else {
        JOLV_DEBUG("DynRegMeth: Cant find Mess:%s Type:%s%s%s ret:%d TRY ADD\n", message, type, point, prop, rc);
        rc = on_property ? HKS_register_prop_method(type, property, message, function, nullptr, &method)
                         : HKS_register_method(type, message, function, nullptr, &method);
        if (rc != 0) JOLV_ERROR("DynRegMeth: HKS_register_method ret:%d\n", rc);
    }
    // rc now holds the result of whichever branch ran, adding or registering.
    if (rc == 0) JOLV_DEBUG("DynRegMeth: %s\t\t%s\n", type, message);
    return 0;
}

// Sections are numbered from 1 without gaps: the first one with no ObjType ends the list, so with
// sections 1, 2 and 4 the last is not read. Other missing values skip just their own section.
int DynRegRegisterMethods() {
    const char* ini = DynRegUserExitsIniPath();
    // A missing key reads as 0; only the value 1 runs the initialisation, and it comes before the
    // first section is bound.
    if (JOLV_GetPrivateProfileInt("Method", "PreInit_CKOModule", 0, ini) == 1) {
        int rc = 0;
        JOLV_TRACED_CALL_SHORT(rc, CKO_init_module());
    }
    for (int n = 1;; ++n) {
        std::string section = DynRegNumbered("HKS_add_action_", n);
        // settings: HKS_add_action_<n> ObjType
        std::string obj_types = DynRegIniValue(section.c_str(), "ObjType", kObjTypeBuffer, ini);
        if (obj_types.empty()) break;
        // settings: HKS_add_action_<n> AttrName
        std::string attr = DynRegIniValue(section.c_str(), "AttrName", kShortBuffer, ini);
        // Loads the module and calls its JOLV_Version, so this happens even for a section dropped
        // below for its Message or Methode.
        DynRegFunction function = DynRegFindFunction(section.c_str(), ini);
        if (!function) continue;
        // settings: HKS_add_action_<n> Message
        std::string message = DynRegIniValue(section.c_str(), "Message", kShortBuffer, ini);
        if (message.empty()) continue;
        int kind = 0;
        // settings: HKS_add_action_<n> Methode
        if (!kind_of(DynRegIniValue(section.c_str(), "Methode", kShortBuffer, ini), kActionKinds, &kind)) continue;
        // With ObjType "A;B" and Methode "pre" this makes two calls that share the function,
        // message and kind.
        for (const std::string& type : type_names(obj_types))
            DynRegMeth(type.c_str(), attr.c_str(), message.c_str(), kind, reinterpret_cast<HKS_function_t>(function));
    }
    return 0;
}

// Works in two steps per section: the function is registered once under its Name, then one method
// is added for each type. It ends at the first empty ObjType or at a failing status.
int DynRegRegisterCannedMethode() {
    const char* ini = DynRegUserExitsIniPath();
    for (int n = 1;; ++n) {
        // Created anew in each pass, so no value carries over from the previous section; the
        // section pointer below stays valid as long as s.section is unchanged.
        CannedSection s;
        s.section = DynRegNumbered("CannedHKS_add_action_", n);
        const char* section = s.section.c_str();
        // settings: CannedHKS_add_action_<n> ObjType
        std::string obj_types = DynRegIniValue(section, "ObjType", kObjTypeBuffer, ini);
        if (obj_types.empty()) return 0;
        // settings: CannedHKS_add_action_<n> Name
        s.name = DynRegIniValue(section, "Name", kNameBuffer, ini);
        if (s.name.empty()) {
            JOLV_WARNING("Missing [%s].name\n", section);
            continue;
        }
        DynRegFunction function = DynRegFindFunction(section, ini);
        // Leaves before the name is copied, so there is no block to release yet.
        if (!function) continue;
        // The platform keeps the name of a registered canned function; a refused one is ours to free.
        char* name = JOLV_CopyString(s.name.c_str());
        // Decision D-EN-008: a name the platform refuses is freed; it is handed over only on success.
        DynRegReleaseUnlessKept name_owner([name] { HPA_free(name); });
        int rc = 0;
        JOLV_TRACED_CALL_SHORT(rc, HKS_CM_register_function(name, reinterpret_cast<HKS_function_t>(function)));
        // Has to follow the registration: from here the destructor no longer frees the block, even
        // when a later check leaves the pass early.
        name_owner.keep();
        // settings: CannedHKS_add_action_<n> Message
        s.message = DynRegIniValue(section, "Message", kShortBuffer, ini);
        // The function is already registered by now; an empty Message or unknown Methode only
        // means that no method is added for it.
        if (s.message.empty()) continue;
        // settings: CannedHKS_add_action_<n> Methode
        s.methode = DynRegIniValue(section, "Methode", kShortBuffer, ini);
        if (!kind_of(s.methode, kCannedKinds, &s.kind)) continue;
        // settings: CannedHKS_add_action_<n> UserDataTemplate
        s.user_data_template = DynRegIniValue(section, "UserDataTemplate", kTemplateBuffer, ini);
        // settings: CannedHKS_add_action_<n> MandatoryTemplate
        s.mandatory_template = DynRegIniValue(section, "MandatoryTemplate", kTemplateBuffer, ini);
        // settings: CannedHKS_add_action_<n> UserDataQueryDetail
        s.query_detail = DynRegIniValue(section, "UserDataQueryDetail", kTemplateBuffer, ini);
        for (const std::string& type : type_names(obj_types)) {
            rc = add_canned_method(s, type);
            // Unlike the method actions, a nonzero status here ends the whole run, leaving out the
            // remaining types and sections.
            if (rc != 0) return rc;
        }
    }
}
