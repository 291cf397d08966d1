// The status manager's traversal: the entries of ChangeNoRek, ChangeForward and ChangeBack lead a pass
// from one object to the objects configured around it, each processed with the key's mode.
#include "jolv_statmgr.hpp"

#include "jolv_list_entries.hpp"
#include "status_locks.hpp"

#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/asb.h>
#include <velmora/elm.h>
#include <velmora/lnk.h>

#include <string>
#include <vector>

using namespace jolv::statmgr;
using jolv::HpaBlock;

namespace {

// The processed_ set already stops a return to the same section, object and mode; this limit
// bounds long chains of new objects, since each level is a real recursion.
constexpr int kMaxLevels = 64;  // nested ChangeRel levels before a branch ends

// Mode 2 takes the default branch, as would any other number, JOLV_STATMGR_CHANGEALL included;
// ProcessObject asks for 0, 1 and 2 separately.
const char* KeyOfMode(int mode) {
    switch (mode) {
        case JOLV_STATMGR_CHANGEFORFARD: return "ChangeForward";
        case JOLV_STATMGR_CHANGEBACK: return "ChangeBack";
        default: return "ChangeNoRek";
    }
}

// The entry's fields at ".", up to three.
std::vector<std::string> FieldsOf(const std::string& entry) {
    std::vector<std::string> fields;
    size_t from = 0;
    // Stops after two points, so the third field keeps the rest: "Rel.A.B.C" gives Rel, A and
    // "B.C".
    while (fields.size() < 2) {
        size_t point = entry.find('.', from);
        if (point == std::string::npos) break;
        fields.push_back(entry.substr(from, point - from));
        from = point + 1;
    }
    fields.push_back(entry.substr(from));
    // Fills up with empty strings, so FollowEntry may read fields[1] and fields[2] even for a lone
    // word such as BOM.
    fields.resize(3);
    return fields;
}

// Counts a level for as long as it lives, so the depth also drops back when ChangeRel returns
// early. Process relies on it: depth 0 marks the start object of a pass.
class Level {
public:
    explicit Level(int* depth) : depth_(depth) { ++*depth_; }
    ~Level() { --*depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

private:
    int* depth_;
};

}  // namespace

// One step of the recursion: each entry goes through FollowEntry and ProcessReached to Process,
// which calls back here for the reached object's own section. The first entry with a status other
// than 0 ends the rest.
int CJOLV_StatusManager::ChangeRel(const char* cSection, tag_t tagObj, int iRekursion, int bTestOnly,
                                   const char* pcOldPrefix) {
    const std::string section = cSection;
    const std::vector<std::string> entries =
        JOLV_ListEntries(StatusManagerValue(section, KeyOfMode(iRekursion)).c_str());
    // At the limit the branch ends with 0, so the pass goes on elsewhere. A section without
    // entries is not reported, as there is nothing to leave out.
    if (!entries.empty() && depth_ >= kMaxLevels) {
        JOLV_ERROR("CJOLV_StatusManager::ChangeRel more than %d levels below %s, not followed\n", kMaxLevels,
                   cSection);
        return 0;
    }
    Level level(&depth_);
    for (const std::string& entry : entries) {
        JOLV_TRACE("#Go from:%s to %s / %d.%d.%s\n", cSection, entry.c_str(), iRekursion, bTestOnly,
                   pcOldPrefix ? pcOldPrefix : "");
        if (int status = FollowEntry(tagObj, entry, iRekursion, bTestOnly, pcOldPrefix)) return status;
    }
    JOLV_TRACE("### Break from:%s ###\n", cSection);
    return 0;
}

// The type part becomes the end of the section name the object is processed under. The mode goes
// along: an object reached by ChangeNoRek gets its own checks and actions but follows no further
// keys.
int CJOLV_StatusManager::ProcessReached(const std::string& typePart, tag_t object, int iRekursion, int bTestOnly,
                                        const char* pcOldPrefix) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, Process(typePart.c_str(), object, iRekursion, bTestOnly, pcOldPrefix));
    return 0;
}

int CJOLV_StatusManager::FollowEntry(tag_t tagObj, const std::string& entry, int iRekursion, int bTestOnly,
                                     const char* pcOldPrefix) {
    const std::vector<std::string> fields = FieldsOf(entry);
    const std::string& word = fields[0];
    int status = 0, count = 0;
    tag_t reached = NULLTAG;
    char type[ELM_type_size + 1] = "";
    HpaBlock<tag_t> list;
    if (word == "LastItemRevision" || word == "ItemOfRev" || word == "bl_revision") {
        if (word == "LastItemRevision") JOLV_TRACED_CALL_SHORT(status, ART_ask_latest_rev(tagObj, &reached));
        if (word == "ItemOfRev") JOLV_TRACED_CALL_SHORT(status, ART_ask_item_of_rev(tagObj, &reached));
        if (word == "bl_revision") {
            int attribute = 0;
            JOLV_TRACED_CALL_SHORT(status, ASB_line_look_up_attribute("bl_revision", &attribute));
            JOLV_TRACED_CALL_SHORT(status, ASB_line_ask_attribute_tag(tagObj, attribute, &reached));
        }
        // These three words lead to a single object, whose section is named by its actual type and
        // not by the entry.
        JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(reached, type));
        return ProcessReached(type, reached, iRekursion, bTestOnly, pcOldPrefix);
    }
    if (word == "OldItemRevision") {
        tag_t item = NULLTAG;
        JOLV_TRACED_CALL_SHORT(status, ART_ask_item_of_rev(tagObj, &item));
        JOLV_TRACED_CALL_SHORT(status, ART_list_all_revs(item, &count, list.out()));
        // Takes only the revisions listed before tagObj and stops on reaching it, so the object
        // itself and the ones after it are left out.
        for (int i = 0; i < count && list[i] != tagObj; ++i) {
            JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(list[i], type));
            // The prefix is set here and handed down to whatever these revisions lead to: process
            // P and type R give section P_Old_R. CheckTestPass recognises older revisions by this
            // very text.
            if (int failed = ProcessReached(type, list[i], iRekursion, bTestOnly, "Old_")) return failed;
        }
        return 0;
    }
    if (word == "BOM" || word == "Old_BOM" || word == "ChildBomLines") {
        const bool views = word != "ChildBomLines";
        if (views) JOLV_TRACED_CALL_SHORT(status, ART_rev_list_bom_view_revs(tagObj, &count, list.out()));
        else JOLV_TRACED_CALL_SHORT(status, ASB_line_ask_child_lines(tagObj, &count, list.out()));
        for (int i = 0; i < count; ++i)
            if (int failed = ProcessReached(views ? "BOM" : "BOMLine", list[i], iRekursion, bTestOnly, pcOldPrefix))
                return failed;
        return 0;
    }
    if (word == "Rel" || word == "Old_Rel") {
        tag_t relationType = NULLTAG;
        HpaBlock<LNK_relation_t> records;
        JOLV_TRACED_CALL_SHORT(status, LNK_find_relation_type(fields[1].c_str(), &relationType));
        JOLV_TRACED_CALL_SHORT(status, LNK_list_secondary_objects(tagObj, relationType, &count, records.out()));
        for (int i = 0; i < count; ++i) {
            // The entry "Rel.Spec.*" sends every secondary to section P_Spec.* of process P,
            // whatever its type, while "Rel.Spec.Text" takes only those of type Text, to
            // P_Spec.Text.
            std::string typePart = fields[1] + ".*";
            if (fields[2] != "*") {
                ELM_ask_object_type(records[i].secondary, type);
                if (fields[2] != type) continue;
                typePart = fields[1] + "." + type;
            }
            if (int failed = ProcessReached(typePart, records[i].secondary, iRekursion, bTestOnly, pcOldPrefix))
                return failed;
        }
        return 0;
    }
    // An unknown word is only logged; with 0 returned, the remaining entries of the key are still
    // followed.
    JOLV_WARNING("CJOLV_StatusManager::ChangeRel Relation %s not supported\n", word.c_str());
    return 0;
}
