// The project folders property: among the projects of the object's project_list, the one an
// attribute of the object names (by default item_id) or a pattern matches, and the workspace objects
// of the configured types in that project, the object itself left out. The configuration is read
// once per process (at every call while the local preference cache is disabled).
#include <jolv/jolv_enquiry_id.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_patterns.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_project_folders.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dtx.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/pjt.h>
#include <velmora/prv.h>
#include <velmora/urg.h>

#include <regex.h>

#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

#include "jolv_rtp_frame.hpp"
#include "jolv_rtp_project_folders.hpp"

namespace {

constexpr const char* JOLV_PREF_PROJFOLDERS = "JOLV_PROJ_FOLDERS";
constexpr const char* JOLV_PREF_PROJMATCHER = "JOLV_PROJ_MATCHER";
constexpr const char* kDefaultMatcher = "ATTR:item_id";
constexpr const char* kAttributePrefix = "ATTR:";
constexpr size_t kAttributePrefixLength = 5;
constexpr const char* kEnquiryClass = "WorkspaceObject";

// The configuration of the process: the matcher and the rows (property name, object type).
struct Configuration {
    bool loaded = false;
    char* matcher = nullptr;
    bool attributeMode = false;
    char** names = nullptr;
    char** types = nullptr;
    int rows = 0;
};
Configuration g_config;

void drop_configuration() {
    jolv::free_text_array(g_config.rows, g_config.names);
    jolv::free_text_array(g_config.rows, g_config.types);
    HPA_free(g_config.matcher);
    g_config = Configuration{};
}

// Attribute mode for "ATTR:<attribute>" (any case); else the whole matcher is a pattern.
void read_matcher_mode() {
    const char* m = g_config.matcher;
    if (!m || std::strlen(m) <= kAttributePrefixLength || !jolv::istarts_with(m, kAttributePrefix))
        return;
    char* attribute = JOLV_CopyString(m + kAttributePrefixLength);
    if (!attribute) return;
    HPA_free(g_config.matcher);
    g_config.matcher = attribute;
    g_config.attributeMode = true;
}

// Copies words 1 and 2 of every value of two or more words into the rows; the split's status.
int fill_rows(int count, char** values) {
    int status = 0;
    for (int i = 0; i < count && status == 0; ++i) {
        if (!values[i]) continue;
        int n = 0;
        char** words = nullptr;
        JOLV_TRACED_CALL(status, JOLV_splitItemString(values[i], ";", &n, &words));
        if (status == 0 && n >= 2) {
            g_config.names[g_config.rows] = JOLV_CopyString(words[0]);
            g_config.types[g_config.rows] = JOLV_CopyString(words[1]);
            if (g_config.names[g_config.rows] && g_config.types[g_config.rows]) {
                ++g_config.rows;
            } else {
                HPA_free(g_config.names[g_config.rows]);
                HPA_free(g_config.types[g_config.rows]);
                g_config.names[g_config.rows] = g_config.types[g_config.rows] = nullptr;
            }
        }
        jolv::free_text_array(n, words);
    }
    return status;
}

// Reads the configuration; the status of the read or split that failed (the rows then stay empty).
int load_configuration() {
    g_config.loaded = true;
    int count = 0;
    char** values = nullptr;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(JOLV_PREF_PROJFOLDERS, &count, &values));
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue(JOLV_PREF_PROJMATCHER, &g_config.matcher,
                                                                      kDefaultMatcher));
    read_matcher_mode();
    if (count > 0) {
        g_config.names = static_cast<char**>(HPA_alloc(sizeof(char*) * static_cast<size_t>(count)));
        g_config.types = static_cast<char**>(HPA_alloc(sizeof(char*) * static_cast<size_t>(count)));
        if (g_config.names && g_config.types) {
            std::memset(g_config.names, 0, sizeof(char*) * static_cast<size_t>(count));
            std::memset(g_config.types, 0, sizeof(char*) * static_cast<size_t>(count));
            if (status == 0) status = fill_rows(count, values);
        }
    }
    jolv::free_text_array(count, values);
    return status;
}

// Whether the project's id is the one the matcher asks for; the status of the platform calls.
int project_matches(tag_t object, tag_t project, const regex_t* pattern, bool* matched) {
    *matched = false;
    char id[PJT_id_size + 1] = "";
    int status = 0;
    JOLV_TRACED_CALL(status, PJT_ask_id(project, id));
    if (status != 0) return status;
    id[PJT_id_size] = '\0';
    if (g_config.attributeMode) {
        jolv::HpaText value;
        JOLV_TRACED_CALL(status, PRV_ask_value_string(object, g_config.matcher, &value.slot()));
        *matched = status == 0 && value.get() && jolv::iequals(value.get(), id);
        if (*matched) JOLV_TRACE("Matched project %s = <%s>.\n", id, value.get());
    } else if (pattern && MatchPattern(*pattern, id)) {
        *matched = true;
        JOLV_TRACE("Matched project %s = <%s>.\n", id, g_config.matcher);
    }
    return status;
}

// The first project of the object's project_list that matches (0: none); the status of the first failure.
int choose_project(tag_t object, tag_t* chosen) {
    *chosen = NULLTAG;
    int count = 0;
    jolv::HpaBlock<tag_t> projects;
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_value_tags(object, "project_list", &count, &projects.slot()));
    // Decision D-RTP-015: compiled once per call, freed on every path; one that does not compile matches nothing.
    regex_t pattern;
    bool compiled = status == 0 && count > 0 && !g_config.attributeMode && g_config.matcher &&
                    regcomp(&pattern, g_config.matcher, REG_EXTENDED) == 0;
    for (int i = 0; i < count && status == 0 && *chosen == NULLTAG; ++i) {
        bool matched = false;
        status = project_matches(object, projects[i], compiled ? &pattern : nullptr, &matched);
        if (matched) *chosen = projects[i];
    }
    if (compiled) regfree(&pattern);
    return status;
}

// Appends each found object that the result does not hold yet (there is room); false when memory for
// the index of the held objects is refused (the objects appended so far stay).
bool append_new(int count, const tag_t* found, std::unordered_set<tag_t>* held, tag_t* result, int* held_count) {
    try {
        for (int i = 0; i < count; ++i)
            if (held->insert(found[i]).second) result[(*held_count)++] = found[i];
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The objects of the rows of the property in the project, each once, into the outputs; `held` beside the
// result answers whether it holds an object already.
void collect(const char* property, tag_t object, tag_t project, jolv::rtp::TagArrayOutput out) {
    int capacity = 0, held_count = 0;
    jolv::HpaBlock<tag_t> result;
    std::unordered_set<tag_t> held;
    for (int r = 0; r < g_config.rows; ++r) {
        if (std::strcmp(g_config.names[r], property) != 0) continue;
        int count = 0;
        jolv::HpaBlock<tag_t> found;
        int status =
            jolv::rtp::GetMatchingObjectsInProject(project, g_config.types[r], &count, &found.slot(), 1, &object);
        tag_t* grown = nullptr;
        if (status == 0 && count > 0) {
            size_t room = static_cast<size_t>(capacity) + static_cast<size_t>(count);
            grown = static_cast<tag_t*>(result.get() ? HPA_realloc(result.get(), sizeof(tag_t) * room)
                                                     : HPA_alloc(sizeof(tag_t) * room));
            if (grown) {
                result.release();  // HPA_realloc took the block the grown one replaces
                result.reset(grown);
                capacity = static_cast<int>(room);
            }
        }
        bool appended = grown && append_new(count, found.get(), &held, result.get(), &held_count);
        if (status != 0 || (count > 0 && !appended)) break;
    }
    if (held_count == 0) result.reset();
    if (out.count) *out.count = held_count;
    if (out.tags) *out.tags = result.release();
}

// Steps of a live enquiry: its selection and expressions, the run and the rows not excluded.
// Decision D-RTP-014: the enquiry is deleted on every path once it was created.
int run_enquiry(const char* id, tag_t project, const char* typeName, int* count, tag_t** objects, int excludeCount,
                const tag_t* excluded) {
    int status = 0;
    JOLV_TRACE("Add our (%s) attributes to be returned... \n", kEnquiryClass);
    const char* puid[] = {KDB_enquiry_puid};
    JOLV_TRACED_CALL(status, KDB_enquiry_add_select_attrs(id, kEnquiryClass, 1, puid));
    if (status == 0)
        JOLV_TRACED_CALL(status, KDB_enquiry_set_tag_expr(id, "WHERE_PROJ", kEnquiryClass, "project_list",
                                                          KDB_enquiry_equal, project));
    if (status == 0)
        JOLV_TRACED_CALL(status, KDB_enquiry_set_string_expr(id, "WHERE_TYPE", kEnquiryClass, "object_type",
                                                             KDB_enquiry_equal, typeName));
    if (status == 0)
        JOLV_TRACED_CALL(status, KDB_enquiry_set_expr(id, "WHERE", "WHERE_PROJ", KDB_enquiry_and, "WHERE_TYPE"));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_enquiry_set_where_expr(id, "WHERE"));
    if (status != 0) return status;
    JOLV_TRACE("execute the query...\n");
    int rows = 0, columns = 0;
    jolv::HpaBlock<tag_t*> report;  // one block
    JOLV_TRACED_CALL(status, KDB_enquiry_execute(id, &rows, &columns, &report.slot()));
    JOLV_TRACE("query returned %d results; %d attributes\n", rows, columns);
    if (status == 0 && rows > 0) {
        *objects = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * static_cast<size_t>(rows)));
        if (!*objects) status = HPA_ERR_NO_MEMORY;
        for (int r = 0; *objects && r < rows; ++r) {
            bool skip = false;
            for (int e = 0; excluded && e < excludeCount; ++e) skip = skip || report[r][0] == excluded[e];
            if (!skip) (*objects)[(*count)++] = report[r][0];
        }
    }
    return status;
}

}  // namespace

namespace jolv {
namespace rtp {

int GetMatchingObjectsInProject(tag_t project, const char* typeName, int* count, tag_t** objects, int excludeCount,
                                const tag_t* excluded) {
    JOLV_FUNCTION_TRACE("GetMatchingObjectsInProject");
    *count = 0;
    *objects = nullptr;
    std::string id;
    int status = jolv::project_folder_enquiry_id(&id);
    if (status == 0) {
        JOLV_TRACE("KDB_enquiry_create...szEnqId=%s \n", id.c_str());
        JOLV_TRACED_CALL(status, KDB_enquiry_create(id.c_str()));
        if (status == 0) {
            // Deleted also when the enquiry's run unwinds; on a return, by the traced call below.
            struct UnwoundEnquiry {
                const char* id;
                ~UnwoundEnquiry() {
                    if (id) KDB_enquiry_delete(id);
                }
            } unwound{id.c_str()};
            try {
                status = run_enquiry(id.c_str(), project, typeName, count, objects, excludeCount, excluded);
            } catch (...) {
                HPA_free(*objects);  // the list made before the failure, then the enquiry deleted by the holder
                *objects = nullptr;
                *count = 0;
                throw;
            }
            unwound.id = nullptr;
            int deleted = 0;
            JOLV_TRACED_CALL(deleted, KDB_enquiry_delete(id.c_str()));
            // Decision D-RTP-571: a deletion that failed is tried once more, quietly: an enquiry left live keeps
            // its name (the user and the second), and the next call's enquiry of that name could not be made
            if (deleted != 0) KDB_enquiry_delete(id.c_str());
            if (status == 0) status = deleted;
        }
    }
    if (status != 0 || *count == 0) {
        HPA_free(*objects);
        *objects = nullptr;
        *count = 0;
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

}  // namespace rtp
}  // namespace jolv

JOLV_PROPERTY_DOOR(int JOLV_RTP_ProjectFolders(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_ProjectFolders");
    jolv::rtp::TagArrayOutput out = jolv::rtp::TagArrayOutputs(args);
    int status = g_config.loaded ? 0 : load_configuration();
    tag_t project = NULLTAG;
    if (status == 0) status = choose_project(m->object_tag, &project);
    if (status == 0 && project != NULLTAG) collect(m->prop_name ? m->prop_name : "", m->object_tag, project, out);
    if (JOLV_IsLocPrefCacheDisabled()) drop_configuration();
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_PROPERTY_END
