// Release-list lines that name the objects related to an item revision.
#include <jolv/jolv_clone_lists.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>

#include <cstdio>
#include <cstring>

namespace {

// The column text of prefix and id string has room for 100 characters.
constexpr size_t kInfoSize = 101;

// The release-list line with the text in the "Torvik Info" column, every other column empty; without
// its line end, which the platform writes.
void relation_line(const char* info, char (&line)[512]) {
    std::snprintf(line, sizeof line, JOLV_RELEASE_LIST_LINE_FORMAT, "", "", "", "", "", "", "", "", info, "");
    line[std::strcspn(line, "\n")] = '\0';
}

bool compose_info(const char* prefix, const char* id, char (&info)[kInfoSize]) {
    int n = std::snprintf(info, sizeof info, "%s%s", prefix, id);
    if (n >= 0 && static_cast<size_t>(n) < sizeof info) return true;
    JOLV_ERROR("Prefix and id <%s%s> do not fit in %d characters\n", prefix, id, static_cast<int>(kInfoSize - 1));
    return false;
}

// Writes the line of one related object: the platform status, or 1 when its text does not fit.
int write_object_line(tag_t object, const char* prefix, FXR_text_file_t file) {
    int status = 0;
    jolv::HpaText id;
    JOLV_TRACED_CALL(status, ELM_ask_object_id_string(object, &id.slot()));
    if (status == 0) {
        char info[kInfoSize];
        char line[512];
        if (!compose_info(prefix, id.c_str(), info)) {
            status = 1;
        } else {
            relation_line(info, line);
            JOLV_TRACED_CALL(status, FXR_write_file_line(file, line));
        }
    }
    return status;
}

}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_write_info_about_relation(tag_t item_revision, const char* relation_type, const char* prefix,
                                   FXR_text_file_t* file)) {
    JOLV_FUNCTION_TRACE(__func__);
    if (!file) {
        JOLV_ERROR("No text file given for the relation lines\n");
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_write_info_about_relation");
        return 1;
    }
    int status = 0;
    tag_t type = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, LNK_find_relation_type(relation_type, &type));
    if (type == NULLTAG) {
        JOLV_WARNING("Relation type <%s> unknown: no related objects\n", relation_type ? relation_type : "");
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    int count = 0;
    jolv::HpaBlock<tag_t> objects;
    JOLV_TRACED_CALL(status, LNK_list_secondary_objects_only(item_revision, type, &count, &objects.slot()));
    for (int i = 0; status == 0 && i < count; ++i) status = write_object_line(objects[i], prefix ? prefix : "", *file);
    if (status != 0) JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_write_info_about_relation");
    else JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
