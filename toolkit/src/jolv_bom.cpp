// BOM window utilities: line attributes and the walks below a line.
#include <jolv/jolv_bom.h>

#include "bom_walk.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_arrays.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/asb.h>
#include <velmora/cko.h>
#include <velmora/elm.h>
#include <velmora/grd.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>

#include <cstring>

using jolv::bom::TagList;
using jolv::bom::walk_on;

namespace {

// Reads and writes attributes of a BOM line and walks the structure below it by asking each line
// for its children and calling itself on them. The walks gather results through the caller's
// pointers, so lists, counts, sizes and depths add up over the whole recursion and must be
// initialised before the outermost call. Where a limit is taken, walk_on decides from it and the
// shared counter whether to go further down. Most of the walks reach items and revisions through
// the two tag getters, and the collected objects go through JOLV_addElement, which keeps each only
// once.
const char* shown(const char* text) { return text ? text : "(null)"; }

// Appends the line to a list of the access check; false (with an error line) when the list is full.
bool append_line(tag_t line, tag_t* lines, int* count, int capacity) {
    // The test comes before the write: with a capacity of 2, counts 0 and 1 are accepted and 2 is
    // refused. A negative count is refused too, as it would index before the array.
    if (!lines || !count || *count < 0 || *count >= capacity) {
        JOLV_ERROR("JOLV_check_access_on_views: no room for bomline:%d: in a list of %d lines\n",
                   static_cast<int>(line), capacity);
        return false;
    }
    lines[(*count)++] = line;
    return true;
}

// Inserts the item or revision of the line when it is a valid object.
int insert_line_object(tag_t line, bool item, int* outCount, tag_t** outTags) {
    int status = 0;
    // Starts at 0 so that a lookup that delivers nothing can be told from a real object below.
    tag_t object = 0;
    if (item) status = JOLV_get_bomline_itemtag(line, &object);
    else status = JOLV_get_bomline_revtag(line, &object);
    JOLV_CONSOLE_CHECK(status);
    // A line without a valid object is no error: the status stays 0 and the export goes on to its
    // children. An item used on several lines is listed once, because the insert ignores repeats.
    if (object != 0 && KDB_is_tag_valid(object)) return JOLV_addElement(object, outCount, outTags);
    return 0;
}

// Inserts the datasets attached to the line's revision.
int insert_line_datasets(tag_t line, int* outCount, tag_t** outTags) {
    int status = 0, count = 0;
    tag_t revision = 0;
    status = JOLV_get_bomline_revtag(line, &revision);
    JOLV_CONSOLE_CHECK(status);
    // No revision means no datasets, reported as success so that the export still descends below
    // this line.
    if (revision == 0) return 0;
    jolv::HpaBlock<ART_attachment_t> attachments;
    JOLV_TRACED_CALL_SHORT(status, ART_list_all_rev_attachments(revision, &count, &attachments.slot()));
    // The class test also accepts subclasses of Dataset. The first failing test or insert ends the
    // loop, and its status then stops the whole export.
    for (int i = 0; i < count && status == 0; ++i) {
        bool is_dataset = false;
        status = JOLV_isObjectOfClass(attachments[i].object, "Dataset", &is_dataset);
        if (status == 0 && is_dataset) status = JOLV_addElement(attachments[i].object, outCount, outTags);
    }
    return status;
}

}  // namespace

JOLV_TOOLKIT_DOOR(int JOLV_getQuantity(tag_t line, char** quantity)) {
    JOLV_FUNCTION_TRACE("JOLV_getQuantity");
    // The property's status is not passed on; the function returns 0 in either case, so the return
    // value says nothing about whether a quantity was read.
    PRV_ask_value_string(line, "bl_quantity", quantity);
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_setQuantity(tag_t line, const char* quantity)) {
    JOLV_FUNCTION_TRACE("JOLV_setQuantity");
    PRV_set_value_string(line, "bl_quantity", quantity);
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_getSequenceNo(tag_t line, char** sequenceNo)) {
    JOLV_FUNCTION_TRACE("JOLV_getSequenceNo");
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(line, "bl_sequence_no", sequenceNo));
    // The text is read here whatever the call above reported, so the caller must set *sequenceNo
    // to null beforehand.
    JOLV_TRACE("seqno <%s>\n", shown(*sequenceNo));
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_setSequenceNo(tag_t line, const char* sequenceNo)) {
    JOLV_FUNCTION_TRACE("JOLV_setSequenceNo");
    PRV_set_value_string(line, "bl_sequence_no", sequenceNo);
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_get_bomline_item_and_rev(tag_t line, char** itemId, char** revId)) {
    JOLV_FUNCTION_TRACE("JOLV_get_bomline_item_and_rev");
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(line, "bl_item_item_id", itemId));
    JOLV_TRACED_CALL(status, PRV_ask_value_string(line, "bl_rev_item_revision_id", revId));
    // Both texts are read for the trace even after a failed call, so the caller must start with
    // both pointers at null.
    JOLV_TRACE("Found for BOMLine <%d> item <%s> rev <%s>\n", static_cast<int>(line), shown(*itemId), shown(*revId));
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_get_bomline_itemtag(tag_t line, tag_t* item)) {
    JOLV_FUNCTION_TRACE("JOLV_get_bomline_itemtag");
    int status = 0, attribute = 0;
    // The attribute is addressed by a numeric id that is looked up by name on each call. Unlike
    // JOLV_get_bomline_revtag, this getter returns its status.
    JOLV_TRACED_CALL_SHORT(status, ASB_line_look_up_attribute("bl_item", &attribute));
    JOLV_TRACED_CALL_SHORT(status, ASB_line_ask_attribute_tag(line, attribute, item));
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_get_bomline_revtag(tag_t line, tag_t* revision)) {
    JOLV_FUNCTION_TRACE("JOLV_get_bomline_revtag");
    int status = 0, attribute = 0;
    JOLV_TRACED_CALL(status, ASB_line_look_up_attribute("bl_revision", &attribute));
    // When the attribute is not found, *revision keeps the caller's value. As the function returns
    // 0 even then, callers preset the tag to 0 and test the tag, not the status.
    if (status == 0 && attribute != 0) JOLV_TRACED_CALL(status, ASB_line_ask_attribute_tag(line, attribute, revision));
    JOLV_TRACE("Found for BOMLine <%d> rev tag <%d>\n", static_cast<int>(line), static_cast<int>(*revision));
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_check_access_on_views(tag_t topLine, tag_t line, bool deep, int limit, int* counter,
                               tag_t* checkedOutLines, int* checkedOutCount, tag_t* deniedLines, int* deniedCount,
                               int listCapacity)) {
    // Returns 1 to abort the whole walk: when the top line's own view is checked out or not
    // writable, or when a list has no room. Lines further down with the same findings are only
    // collected, and the walk goes on.
    JOLV_FUNCTION_TRACE("JOLV_check_access_on_views");
    int status = 0;
    JOLV_TRACE("bomline:%d:\n", static_cast<int>(line));
    tag_t revision = 0;
    JOLV_get_bomline_revtag(line, &revision);
    // Without a revision there are no view revisions to check, and the children of this line are
    // not visited either.
    if (revision == 0) return 0;
    ELM_description_t rev_description = {};
    JOLV_TRACED_CALL(status, ELM_describe(revision, &rev_description));
    JOLV_TRACE("tRev  -- > name:%s:\ttype:%s: id_string:%s:\tis_reserved:%d:\n", rev_description.name,
               rev_description.type, rev_description.id_string, rev_description.is_reserved ? 1 : 0);

    tag_t view_class = 0, bvr_class = 0;
    TagList bvrs;  // the revision's view revisions, released with it
    JOLV_TRACED_CALL(status, KDB_class_id_of_class("PSBOMView", &view_class));
    JOLV_TRACED_CALL(status, KDB_class_id_of_class("PSBOMViewRevision", &bvr_class));
    JOLV_TRACED_CALL(status, ART_rev_list_bom_view_revs(revision, &bvrs.count, bvrs.lines.out()));

    for (int i = 0; i < bvrs.count; ++i) {
        tag_t bvr = bvrs.lines[i], instance_class = 0;
        ELM_description_t description = {};
        ELM_describe(bvr, &description);
        JOLV_TRACE("bvr[%d]:%d: --> name:%s: type:%s: id_string:%s:\n", i, static_cast<int>(bvr), description.name,
                   description.type, description.id_string);
        JOLV_TRACED_CALL(status, KDB_class_of_instance(bvr, &instance_class));
        JOLV_TRACE("inst_class_id: %d:\n", static_cast<int>(instance_class));
        // Class ids are compared for equality, so an instance of a subclass of the two is passed
        // over. An earlier failure left in status skips the entry as well.
        if (status != 0 || instance_class == 0 || (instance_class != view_class && instance_class != bvr_class))
            continue;
        JOLV_TRACE("BOM view ot BOMView Revision found\n");
        JOLV_TRACE("of_bvrs[%d]:%d:\n", i, static_cast<int>(bvr));

        bool checked_out = false;
        JOLV_TRACED_CALL(status, CKO_is_checked_out(bvr, &checked_out));
        if (checked_out) {
            JOLV_TRACE("The bom %s is checked out!\n", rev_description.name);
            // topLine is handed down unchanged while line moves through the structure, so this
            // holds only for the line where the walk began.
            if (line == topLine) {
                JOLV_TRACE("The top of the assembly is checked out!");
                return 1;
            }
            if (!append_line(line, checkedOutLines, checkedOutCount, listCapacity)) return 1;
            JOLV_TRACE("count of checked_out_bomline: %d \n", *checkedOutCount);
        }

        // A checked-out view is tested for write access too, so one line can end up in both lists.
        bool granted = false;
        JOLV_TRACED_CALL(status, GRD_check_privilege(bvr, "WRITE", &granted));
        if (status == 0 && !granted) {
            if (line == topLine) {
                JOLV_TRACE("You do not have write access on the top of assembly!");
                return 1;
            }
            if (!append_line(line, deniedLines, deniedCount, listCapacity)) return 1;
            JOLV_TRACE("count of permission_denied_bomline: %d \n", *deniedCount);
        }

        JOLV_TRACE("Deep <%s>\n", deep ? "True" : "False");
        // The descent belongs to a matching view: a line whose revision has none ends the walk
        // here. Children are asked for again with each further matching view, and append_line does
        // not look for repeats.
        if (!deep) continue;
        TagList children;
        JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &children.count, children.lines.out()));
        JOLV_TRACE("child_count:%d:\n", children.count);
        // When walk_on refuses, the children are left out without an error. A 1 from any child is
        // returned at once, which carries the abort up through all levels.
        if (walk_on(limit, counter)) {
            for (int c = 0; c < children.count; ++c)
                if (JOLV_check_access_on_views(topLine, children.lines[c], true, limit, counter, checkedOutLines,
                                               checkedOutCount, deniedLines, deniedCount, listCapacity) == 1)
                    return 1;
        }
        JOLV_TRACE("##########of_childs freigegeben#############\n");
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_excludeListFromBom(tag_t line, int* counter, int limit, int excludeCount, tag_t* excludeTags, int* outCount,
                            tag_t** outTags)) {
    JOLV_FUNCTION_TRACE("JOLV_excludeListFromBom");
    int status = 0;
    TagList children;
    JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &children.count, children.lines.out()));
    if (status != 0) return status;
    for (int i = 0; i < children.count && status == 0; ++i) {
        tag_t child = children.lines[i];
        bool excluded = false;
        // Lines are compared by their own tags, not by item or revision. An excluded child is only
        // kept out of the list; its children are still visited below.
        JOLV_searchElementInArray(child, excludeTags, excludeCount, &excluded);
        if (!excluded) status = JOLV_addElement(child, outCount, outTags);
        // counter is one value for the whole recursion, consulted once per child.
        if (status == 0 && walk_on(limit, counter))
            status = JOLV_excludeListFromBom(child, counter, limit, excludeCount, excludeTags, outCount, outTags);
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_existObjectInBom(tag_t line, tag_t topLine, bool* exists)) {
    JOLV_FUNCTION_TRACE("JOLV_existObjectInBom");
    int status = 0;
    tag_t wanted = 0;
    // The revision is fetched again at each level because the recursion hands down the line, not
    // its revision.
    JOLV_get_bomline_revtag(line, &wanted);
    *exists = false;
    TagList children;
    JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(topLine, &children.count, children.lines.out()));
    // Only lines below topLine are compared, never topLine itself. The recursion resets *exists on
    // entry, which loses nothing, since it is entered only while no match has been found and the
    // loop ends at the first one.
    for (int i = 0; i < children.count && !*exists; ++i) {
        tag_t revision = 0;
        JOLV_get_bomline_revtag(children.lines[i], &revision);
        if (revision == wanted) *exists = true;
        else JOLV_existObjectInBom(line, children.lines[i], exists);
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_exportObjectsFromBom(tag_t line, const char* kind, void* unused, int unusedFlag, int* outCount,
                              tag_t** outTags)) {
    JOLV_FUNCTION_TRACE("JOLV_exportObjectsFromBom");
    if (line == 0) return 1;
    int status = 0;
    const char* wanted = kind ? kind : "";
    // Kind names must match exactly, including case. With a name that is none of the three,
    // nothing is inserted but the children are still walked.
    if (std::strcmp(wanted, "Item") == 0 || std::strcmp(wanted, "ItemRevision") == 0)
        status = insert_line_object(line, std::strcmp(wanted, "Item") == 0, outCount, outTags);
    else if (std::strcmp(wanted, "Dataset") == 0)
        status = insert_line_datasets(line, outCount, outTags);
    if (status != 0) return status;

    TagList children;
    JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &children.count, children.lines.out()));
    // The line's own objects enter the list before those of its children. There is no limit here,
    // so the recursion ends only at lines without children or at a failing status.
    for (int i = 0; i < children.count && status == 0; ++i)
        status = JOLV_exportObjectsFromBom(children.lines[i], kind, unused, unusedFlag, outCount, outTags);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_getSizeOfPS(tag_t line, int limit, int* counter, int* size)) {
    JOLV_FUNCTION_TRACE("JOLV_getSizeOfPS");
    int status = 0;
    // The line counts itself before its children, so a caller starting at 0 gets 3 for a top line
    // with two leaves.
    ++*size;
    TagList children;
    JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &children.count, children.lines.out()));
    JOLV_CONSOLE_CHECK(status);
    // A child refused by walk_on is not counted, so with a limit the result can be smaller than
    // the structure.
    for (int i = 0; i < children.count && status == 0; ++i)
        if (walk_on(limit, counter)) status = JOLV_getSizeOfPS(children.lines[i], limit, counter, size);
    JOLV_TRACE("size:%d\n", *size);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_get_max_depth_of_ps(tag_t line, int depth, int* maxDepth)) {
    JOLV_FUNCTION_TRACE("JOLV_get_max_depth_of_ps");
    // depth is the level of the parent. Starting with 0 for both depth and *maxDepth, the top line
    // is level 1, and a child with one child of its own brings the maximum to 3.
    int status = 0, level = depth + 1;
    if (level > *maxDepth) *maxDepth = level;
    JOLV_TRACE("maximale-depth:%d\n", level);
    TagList children;
    JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &children.count, children.lines.out()));
    // level goes down by value, so siblings start from the same depth, while *maxDepth is shared
    // and keeps the deepest level of all branches.
    for (int i = 0; i < children.count; ++i) JOLV_get_max_depth_of_ps(children.lines[i], level, maxDepth);
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS
