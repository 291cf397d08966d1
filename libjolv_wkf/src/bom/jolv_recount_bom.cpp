// The recount of quantities: the child lines of a BOM line that share a find number get the sum of
// their quantities (or of their pack counts, when that is greater) in "OS_MENGE_RECOUNT".
#include <jolv/jolv_bom_handlers.h>

#include <jolv/jolv_arrays.h>
#include <jolv/jolv_bom.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_owned_handles.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/asb.h>
#include <velmora/cfg.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#undef JOLV_FILE
#define JOLV_FILE "jolv_recount_bom"

namespace {

constexpr int kRefused = 1;

// A list of tags from the platform, released when it goes out of scope.
struct Tags {
    int count = 0;
    jolv::HpaBlock<tag_t> tags;
    Tags() = default;
    Tags(const Tags&) = delete;
    Tags& operator=(const Tags&) = delete;
};

// A text property of the line; a text that cannot be read counts as empty.
std::string line_text(tag_t line, const char* property) {
    jolv::HpaText value;
    PRV_ask_value_string(line, property, &value.slot());
    std::string text = value.c_str();
    return text;
}

bool is_empty_quantity(const std::string& text) { return text.empty() || text == " "; }

// The quantity: "OS_MENGE", else "bl_quantity", else 1, as a leading decimal integer.
void get_nq_de_quant(tag_t line, int* quantity) {
    std::string text = line_text(line, "OS_MENGE");
    if (is_empty_quantity(text)) text = line_text(line, "bl_quantity");
    *quantity = is_empty_quantity(text) ? 1 : jolv::leading_decimal(text.c_str());
}

// The pack count; one that cannot be read counts as 0.
void get_pack_count(tag_t line, int* packCount) {
    *packCount = 0;
    PRV_ask_value_int(line, "bl_pack_count", packCount);
}

void jolv_set_quantity(tag_t line, int quantity) {
    int status = 0, attribute = 0;
    jolv::HpaText old;
    std::string text = std::to_string(quantity);
    JOLV_TRACED_CALL(status, ASB_line_look_up_attribute("OS_MENGE_RECOUNT", &attribute));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_line_ask_attribute_string(line, attribute, &old.slot()));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_line_set_attribute_string(line, attribute, text.c_str()));
    if (status == 0) {
        JOLV_TRACE("Old quantity was: <%s>\n", old.c_str());
        JOLV_TRACE("Set quantity to : <%d>\n", quantity);
    } else {
        JOLV_TRACE("Error no : <%d>\n", status);
    }
}

// One child line as the count sees it.
struct Counted {
    tag_t line = NULLTAG;
    std::string sequenceNo;
    int quantity = 0, packCount = 0;
    bool handled = false;
};

std::vector<Counted> read_children(const Tags& children, const tag_t* leaveOut, int leaveOutCount) {
    std::vector<Counted> lines(static_cast<size_t>(children.count));
    const std::set<tag_t> left(leaveOut, leaveOut + (leaveOut && leaveOutCount > 0 ? leaveOutCount : 0));
    for (size_t i = 0; i < lines.size(); ++i) {
        Counted& c = lines[i];
        c.line = children.tags[i];
        c.handled = left.count(c.line) > 0;
        c.sequenceNo = line_text(c.line, "bl_sequence_no");
        get_nq_de_quant(c.line, &c.quantity);
        get_pack_count(c.line, &c.packCount);
    }
    return lines;
}

// The positions of the lines of each find number, in list order.
using Groups = std::map<std::string, std::vector<size_t>>;

// Line i starts a group (the lines of its find number): the unhandled ones add to it, every line of it
// gets the total.
void count_group(std::vector<Counted>& lines, const std::vector<size_t>& group, size_t i) {
    Counted& first = lines[i];
    int quantitySum = first.quantity, packSum = first.packCount;
    JOLV_TRACE("#####  Seqno [%s]  Quant =%d  Pack =%d \n", first.sequenceNo.c_str(), first.quantity, first.packCount);
    for (size_t j : group) {
        if (j == i || lines[j].handled) continue;
        quantitySum += lines[j].quantity;
        packSum += lines[j].packCount;
        lines[j].handled = true;
    }
    int total = std::max(packSum, quantitySum);
    for (size_t j : group) jolv_set_quantity(lines[j].line, total);
    first.handled = true;
}

// The names of the view revisions of each line's revision, one per line after a tab.
void collect_view_names(const std::vector<tag_t>& lines, std::string* message) {
    for (tag_t line : lines) {
        tag_t revision = NULLTAG;
        JOLV_get_bomline_revtag(line, &revision);
        Tags bvrs;
        int status = 0;
        JOLV_TRACED_CALL(status, ART_rev_list_bom_view_revs(revision, &bvrs.count, bvrs.tags.out()));
        for (int i = 0; status == 0 && i < bvrs.count; ++i) {
            ELM_description_t d = {};
            JOLV_TRACED_CALL(status, ELM_describe(bvrs.tags[i], &d));
            if (status == 0) *message += std::string("\t") + d.name + "\n";
        }
    }
}

// Saves the view revisions of the line's revision and brings their structure-editor data up to date.
void save_views(tag_t line) {
    tag_t revision = NULLTAG;
    JOLV_get_bomline_revtag(line, &revision);
    Tags bvrs;
    ART_rev_list_bom_view_revs(revision, &bvrs.count, bvrs.tags.out());
    for (int i = 0; i < bvrs.count; ++i) {
        int status = 0;
        JOLV_TRACED_CALL(status, PRV_save(bvrs.tags[i]));
        JOLV_TRACED_CALL(status, ASB_update_ztr(bvrs.tags[i]));
    }
}

int access_and_count(tag_t topLine, int childCount) {
    // Decision D-WKF-079: the access lists hold the direct child lines, at least one entry.
    int capacity = childCount > 0 ? childCount : 1;
    std::vector<tag_t> checkedOut(static_cast<size_t>(capacity)), denied(static_cast<size_t>(capacity));
    int checkedOutCount = 0, deniedCount = 0, level = 1;
    if (JOLV_check_access_on_views(topLine, topLine, true, 1, &level, checkedOut.data(), &checkedOutCount,
                                   denied.data(), &deniedCount, childCount) != 0)
        return kRefused;
    denied.resize(static_cast<size_t>(deniedCount));
    checkedOut.resize(static_cast<size_t>(checkedOutCount));
    std::string message;
    if (!denied.empty()) {
        message += "You do not have write access on the bom(s):\n";
        collect_view_names(denied, &message);
    }
    if (!checkedOut.empty()) {
        message += "The bom(s) are checked out:\n";
        collect_view_names(checkedOut, &message);
    }
    JOLV_TRACE("err_msg:<%s>\n", message.c_str());

    std::vector<tag_t> leaveOut(denied);
    leaveOut.insert(leaveOut.end(), checkedOut.begin(), checkedOut.end());
    int leaveOutCount = static_cast<int>(leaveOut.size());
    int status = leaveOutCount > 0 ? JOLV_eliminateRedundances(leaveOut.data(), &leaveOutCount) : 0;
    JOLV_CONSOLE_CHECK(status);
    status = JOLV_calculate_quantity(topLine, leaveOut.data(), leaveOutCount);
    JOLV_CONSOLE_CHECK(status);
    status = JOLV_pack_bom(topLine, true);
    JOLV_CONSOLE_CHECK(status);
    save_views(topLine);
    return 0;
}

// The revision of the ids: the given one, or the item's latest; 0 (its line written) when none.
int find_revision(const char* itemId, const char* revId, tag_t* revision) {
    int status = 0;
    *revision = NULLTAG;
    if (revId && *revId) {
        JOLV_TRACED_CALL(status, JOLV_ART_find_rev(itemId, revId, revision));
        if (status != 0 || *revision == NULLTAG)
            JOLV_ERROR("An ItemRevision with name <%s> and revision <%s> does not exist!\n", itemId, revId);
        return status;
    }
    tag_t item = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_ART_find_item(itemId, &item));
    if (status == 0 && item != NULLTAG) {
        JOLV_TRACED_CALL(status, ART_ask_latest_rev(item, revision));
        if (status == 0 && *revision == NULLTAG) JOLV_ERROR("An Item with name <%s> has no revision\n", itemId);
    } else if (status == 0) {
        JOLV_ERROR("An Item with name <%s> does not exist!\n", itemId);
    }
    return status;
}

int recount_in_window(tag_t window, tag_t revision) {
    int status = 0;
    tag_t topLine = NULLTAG;
    JOLV_TRACED_CALL(status, ASB_set_window_pack_all(window, false));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_set_window_top_line(window, NULLTAG, revision, NULLTAG, &topLine));
    if (status == 0) status = JOLV_recount_bom(window, topLine);
    if (status == 0) JOLV_TRACED_CALL(status, ASB_set_window_pack_all(window, true));
    // Decision D-WKF-079: saved only when nothing failed, also after a failing JOLV_recount_bom.
    if (status == 0) JOLV_TRACED_CALL(status, ASB_save_window(window));
    return status;
}

}  // namespace

JOLV_TOOLKIT_DOOR(int JOLV_recount_bom_item_and_rev(const char* itemId, const char* revId)) {
    if (!itemId) itemId = "";
    tag_t revision = NULLTAG;
    int status = find_revision(itemId, revId, &revision);
    if (status != 0) return status;
    // Decision D-WKF-079: ids that find no revision answer 1 with their line, no window made.
    if (revision == NULLTAG) return kRefused;
    jolv::OwnedWindow window;  // closed also when the recount unwinds
    JOLV_TRACED_CALL(status, ASB_create_window(&window.tag));
    if (status != 0) return status;
    status = recount_in_window(window.tag, revision);
    int closed = 0;
    // Decision D-WKF-079: the window is closed on every path after it was made.
    JOLV_TRACED_CALL(closed, ASB_close_window(std::exchange(window.tag, NULLTAG)));
    return status != 0 ? status : closed;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_recount_bom(tag_t window, tag_t topLine)) {
    (void)window;
    JOLV_FUNCTION_TRACE("JOLV_recount_bom");
    CFG_initialize();
    int status = 0;
    Tags children;
    JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(topLine, &children.count, children.tags.out()));
    JOLV_TRACE("level:%d: size_of_assembly:%d:\n", 1, children.count);
    if (status == 0) status = JOLV_unpack_all_lines(topLine);
    JOLV_CONSOLE_CHECK(status);
    try {
        return access_and_count(topLine, children.count);
    } catch (const std::bad_alloc&) {
        // Decision D-WKF-566: the access lists that find no memory answer 2002 on the error stack, not the
        // refusal 1 ("its views may not be changed")
        return jolv::guard::failed_status(__func__);
    }
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_calculate_quantity(tag_t line, tag_t* leaveOut, int leaveOutCount)) {
    JOLV_FUNCTION_TRACE("JOLV_calculate_quantity");
    int status = 0;
    Tags children;
    JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &children.count, children.tags.out()));
    JOLV_TRACE("Count of children:%d \n", children.count);
    try {
        std::vector<Counted> lines = read_children(children, leaveOut, leaveOutCount);
        Groups groups;
        for (size_t i = 0; i < lines.size(); ++i) groups[lines[i].sequenceNo].push_back(i);
        for (size_t i = 0; status == 0 && i < lines.size(); ++i)
            if (!lines[i].handled) count_group(lines, groups[lines[i].sequenceNo], i);
    } catch (const std::bad_alloc&) {
        // Decision D-WKF-566: the want of memory is 2002 on the error stack too
        status = jolv::guard::failed_status(__func__);
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_unpack_all_lines(tag_t line)) {
    JOLV_FUNCTION_TRACE("JOLV_unpack_all_lines");
    int status = 0;
    Tags children;
    JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &children.count, children.tags.out()));
    for (int i = 0; status == 0 && i < children.count; ++i) {
        JOLV_TRACED_CALL(status, ASB_line_unpack(children.tags[i]));
        Tags now;
        if (status == 0) JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(line, &now.count, now.tags.out()));
        if (status != 0) break;
        if (now.count != children.count) {
            status = JOLV_unpack_all_lines(line);  // the list in hand is stale
            break;
        }
        status = JOLV_unpack_all_lines(children.tags[i]);
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS
