// Sequence numbers below a BOM line: the numbers in use, the next free one, pack and resequence.
#include <jolv/jolv_bom.h>

#include "bom_walk.hpp"

#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_arrays.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/asb.h>

#include <climits>
#include <cstdio>

using jolv::bom::TagList;
using jolv::bom::walk_on;

namespace {

// Collects the sequence numbers below a BOM line, searches for a free one, packs lines and numbers
// them anew. Numbers are stored on the lines as text; they are parsed for the list of numbers in
// use and printed back when assigned. That list is built with the tag array functions, so it holds
// each number once, and it is the kind of list the search for a free number expects. Resequencing
// gives children of the same revision a common number and can continue level by level.
const char* shown(const char* text) { return text ? text : "(null)"; }

// The leading decimal digits of the text; 0 for no text or one that does not begin with a digit.
int leading_number(const char* text) {
    // A wider type than int, so the digit that passes INT_MAX can still be computed and then
    // capped. "12a" gives 12, and "2147483648" gives INT_MAX.
    long long value = 0;
    for (const char* p = text; p && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

// The integers of a number list are kept in a tag array (both are 32-bit).
tag_t** as_tags(int** numbers) { return reinterpret_cast<tag_t**>(numbers); }

tag_t revision_of(tag_t line) {
    tag_t revision = 0;
    JOLV_get_bomline_revtag(line, &revision);
    return revision;
}

// The first earlier child with the same revision, -1 when there is none.
int earlier_child_of_same_revision(const TagList& children, int i) {
    tag_t revision = revision_of(children.lines[i]);
    for (int j = 0; j < i; ++j)
        if (revision_of(children.lines[j]) == revision) return j;
    return -1;
}

// j lies before i, so its line has already been handled and its current number is the one to copy.
// If j was on the do-not-touch list, that is its old number. The previous number of i is read only
// for the trace.
void share_number(const TagList& children, int i, int j) {
    jolv::HpaText previous;
    jolv::HpaText shared;
    JOLV_getSequenceNo(children.lines[i], &previous.slot());
    JOLV_getSequenceNo(children.lines[j], &shared.slot());
    JOLV_TRACE("i=%d mit Seq=%s ", i, shown(previous.get()));
    JOLV_TRACE("  j=%d mit Seq=%s \n", j, shown(shared.get()));
    JOLV_setSequenceNo(children.lines[i], shared.get());
}

void give_number(tag_t line, int i, int number) {
    // The longest int, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    JOLV_TRACE("bei j=i, i=%d, Seq=%s \n", i, text);
    JOLV_setSequenceNo(line, text);
}

}  // namespace

JOLV_TOOLKIT_DOOR(int JOLV_getSeqNoListOfBom(tag_t line, int limit, int* counter, int* count, int** numbers)) {
    JOLV_FUNCTION_TRACE("JOLV_getSeqNoListOfBom");
    int status = 0;
    TagList children;
    JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &children.count, children.lines.out()));
    if (status != 0) return status;
    for (int i = 0; i < children.count && status == 0; ++i) {
        jolv::HpaText text;
        JOLV_getSequenceNo(children.lines[i], &text.slot());
        int number = leading_number(text.get());
        // Lines that share a number give a single entry. Entries are added to whatever the
        // caller's list already holds, so count and pointer must be set before the outermost call.
        status = JOLV_addElement(static_cast<tag_t>(number), count, as_tags(numbers));
        if (status == 0 && walk_on(limit, counter))
            status = JOLV_getSeqNoListOfBom(children.lines[i], limit, counter, count, numbers);
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_getUnusedSeqNo(int* number, int increment, int count, int* numbers)) {
    JOLV_FUNCTION_TRACE("JOLV_getUnusedSeqNo");
    int status = 0;
    tag_t* list = reinterpret_cast<tag_t*>(numbers);
    // The start value itself is returned if it is free. With {10, 20, 30} in use, a start of 10
    // and an increment of 10 end at 40.
    for (;;) {
        bool found = false;
        status = JOLV_searchElement(static_cast<tag_t>(*number), &list, &count, &found);
        JOLV_CONSOLE_CHECK(status);
        if (!found) break;
        // Tested before the addition, because a signed overflow is undefined. With an increment of
        // 10, values above 2147483637 are refused; an increment of 0 would test the same used
        // number forever.
        bool overflows = increment > 0 ? *number > INT_MAX - increment : *number < INT_MIN - increment;
        if (increment == 0 || overflows) {
            JOLV_ERROR("JOLV_getUnusedSeqNo: no free number from %d by %d\n", *number, increment);
            return 1;
        }
        *number += increment;
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_pack_bom(tag_t line, bool deep)) {
    JOLV_FUNCTION_TRACE("JOLV_pack_bom");
    int status = 0;
    TagList children;
    JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &children.count, children.lines.out()));
    for (int i = 0; i < children.count && status == 0; ++i) {
        JOLV_TRACED_CALL(status, ASB_line_pack(children.lines[i]));
        if (status != 0 || !deep) continue;
        // Packing one child can merge its siblings, so the children are read again and the counts
        // compared. An equal count means the old tags can still be used to descend.
        TagList now;
        JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &now.count, now.lines.out()));
        if (status != 0) {
            JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_pack_bom");
            return status;
        }
        if (now.count == children.count) {
            status = JOLV_pack_bom(children.lines[i], true);
        } else {
            status = JOLV_pack_bom(line, true);  // the pack merged lines: start again on the new children
            break;
        }
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_resequence_bom(tag_t line, int* startNumber, int* increment, bool deep, int limit, int* counter,
                        tag_t* doNotTouch, int doNotTouchCount)) {
    JOLV_FUNCTION_TRACE("JOLV_resequence_bom");
    int status = 0;
    JOLV_TRACE("count_of_not_desired_bomlines:%d\n", doNotTouchCount);
    // Working copies: the caller's start number and increment are only read, never written back.
    int current = *startNumber;
    int step = *increment;
    JOLV_TRACE("local_current_seq_no:%d: local_seqno_incr:%d:\n", current, step);
    TagList children;
    JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &children.count, children.lines.out()));
    if (status != 0) children.count = 0;
    JOLV_TRACE("Count of children:%d \n", children.count);

    for (int i = 0; i < children.count; ++i) {
        bool untouchable = false;
        JOLV_searchElementInArray(children.lines[i], doNotTouch, doNotTouchCount, &untouchable);
        // A skipped line keeps its number and uses none of the sequence, yet its children are
        // still visited in a deep run.
        if (untouchable) continue;
        int j = earlier_child_of_same_revision(children, i);
        if (j >= 0) {
            share_number(children, i, j);
        } else {
            give_number(children.lines[i], i, current);
            // Only a revision not seen before uses up a number. Revisions A, B, A, C from 10 by 10
            // get 10, 20, 10, 30, and current ends at 40.
            current += step;
        }
    }

    if (deep) {
        // Asked once per level here, not per child, and only after this whole level has been
        // numbered. The recursive call copies current, so each child's level starts from the same
        // value, 40 in the example above.
        bool visit = walk_on(limit, counter);
        if (limit != 0) JOLV_TRACE("depth:%d\n", *counter);
        for (int i = 0; visit && i < children.count; ++i)
            if (JOLV_resequence_bom(children.lines[i], &current, &step, deep, limit, counter, doNotTouch,
                                    doNotTouchCount) != 0)
                return 1;
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS
