// KDB: the printable text of a tag (its persistent id) and the tag a text stands for.
#include "object_model.hpp"
#include "session.hpp"

#include <velmora/kdb.h>

#include <string>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int KDB_tag_to_string(tag_t tag, char** text) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!text) return fail(kInvalidArgument);
    *text = nullptr;
    if (tag > store().next_tag) return fail(515146);
    *text = hpa_strdup(uid_of(tag));
    return *text ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int KDB_string_to_tag(const char* text, tag_t* tag) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!text || !tag) return fail(kInvalidArgument);
    *tag = NULLTAG;
    const std::string wanted(text);
    for (const auto& entry : store().objects)
        if (!entry.second.deleted && uid_of(entry.first) == wanted) {
            *tag = entry.first;
            break;
        }
    return 0;
} VL_CALL_STATUS

}  // extern "C"
