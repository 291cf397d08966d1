// The argument reader every workflow handler calls first.
//
// Returns the handler's arguments (-name=value texts) completed by the values of the
// preference that args_from_pref names and by arguments built from attributes of the
// attachment of the type that args_from_type names (args_from_att: which attachments,
// args_from_attrs: one rule "name attribute[;value attribute]" or
// "PREFIX:argument name[;value attribute]" each). The generic arguments are consumed
// unless lKeepInternalArgs is set. The keyword parser is set up for the task.
//
// The caller owns the array and its texts, held by a jolv::HandlerArgumentList from the
// call on (the one way the list is given back). Without arguments the array stays null. On a
// failure the arguments collected so far are handed out with the status.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>
#include <velmora/hpa.h>
#include <velmora/vl.h>

JOLV_API int GetArgumentsFromPrefAndWorkflow(tag_t tCurTask, tag_t* p_tRootTask, VL_argument_list_s* arguments,
                                             int* count, char*** list, const char* szArgFromPrefAlias = nullptr,
                                             bool lKeepInternalArgs = false,
                                             const char* szArgFromPref = "args_from_pref",
                                             const char* szArgFromObjType = "args_from_type",
                                             const char* szArgFromObjAtt = "args_from_att",
                                             const char* szArgFromAttrs = "args_from_attrs");

namespace jolv {

// The argument list as GetArgumentsFromPrefAndWorkflow hands it out, filled through &count and &list and
// freed with the owner on every return and when the reading unwinds: a list that holds texts by
// VL_free_strings, one without texts by HPA_free on the array.
// Decision D-TK-580: the one owner of the list; every caller holds it with this.
struct HandlerArgumentList {
    int count = 0;
    char** list = nullptr;
    HandlerArgumentList() = default;
    HandlerArgumentList(const HandlerArgumentList&) = delete;
    HandlerArgumentList& operator=(const HandlerArgumentList&) = delete;
    ~HandlerArgumentList() { clear(); }
    void clear() {
        if (list && count > 0 && list[0]) {
            VL_free_strings(list);
        } else {
            HPA_free(list);
        }
        count = 0;
        list = nullptr;
    }
};

}  // namespace jolv
