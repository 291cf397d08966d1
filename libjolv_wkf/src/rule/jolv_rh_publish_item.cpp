// The item publication (JOLV-RH-publishItemOfRev): publishes the items of the job's target revisions
// at a site of the publication service, where the user may publish them, an assembly-only or
// single-part-only restriction is met and the item is not published there yet.
#include <jolv/jolv_doors.h>
#include <jolv/jolv_rh_erp_publish.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_error_stack.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/grd.h>
#include <velmora/hpa.h>
#include <velmora/nde.h>
#include <velmora/pbx.h>
#include <velmora/qdk.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <string>
#include <strings.h>
#include <utility>

#include "jolv_rh_publish_item.hpp"
#include "jolv_rule_arguments.hpp"

namespace {

using jolv::code::kInvalidArgument;
using jolv::code::kNoTargets;
using jolv::code::kHandlerMessage;
using jolv::code::kNoSuchRecord;
// A status, not a site id: get_site_id_to_publish returns it for each way of finding no site, and
// publish() treats it like any other non-zero status and answers WKF_nogo.
constexpr int kNoSiteId = 1;
// Decision D-WKF-172: the site and privilege messages are formatted within 1024 characters and cut there.
constexpr size_t kMessageMax = 1024;
// The head ends without a newline, so a tail handed to store_message has to start with its own, as
// the privilege and site messages do.
constexpr const char* kMessageHead = "\nJOLV-RH-publishItemOfRev";
constexpr const char* kPrivilegeMessage = "\nYou don't have the privileges to publish the object\n";

const char* yes_no(bool answer) { return answer ? "Yes" : "No"; }

// A protect mark of the error stack, cleared by clear() or when the scope ends (also when it unwinds).
class ProtectMark {
public:
    // When the mark cannot be set, marked_ stays false and nothing is cleared later; the query in
    // check_item_already_published still runs.
    ProtectMark() : marked_(DGN_set_protect_mark(&mark_) == 0) {}
    ProtectMark(const ProtectMark&) = delete;
    ProtectMark& operator=(const ProtectMark&) = delete;
    ~ProtectMark() {
        try {
            clear();
        } catch (...) {  // the stand-in's bookkeeping may find no memory; a destructor passes nothing on
        }
    }
    // May be called more than once: the flag drops after the first clearing, so the destructor
    // does nothing after an explicit clear().
    void clear() {
        if (marked_) DGN_clear_protect_mark(mark_);
        marked_ = false;
    }

private:
    // Must stay declared before marked_: members are initialised in declaration order, and the
    // call that initialises marked_ writes the mark here. Swapped, the initialiser 0 would
    // overwrite the mark just received.
    int mark_ = 0;
    bool marked_ = false;
};

// The publication record's description, freed with the holder unless it was freed before.
struct OwnedDescription {
    PBX_description_t* block = nullptr;
    OwnedDescription() = default;
    OwnedDescription(const OwnedDescription&) = delete;
    OwnedDescription& operator=(const OwnedDescription&) = delete;
    ~OwnedDescription() {
        if (block) PBX_free_description_object(block);
    }
};

// Stores a handler message (code 22115, severity error), cut at 1024 characters.
void store_message(const std::string& tail) {
    std::string text = kMessageHead + tail;
    text = jolv::cut_text(text, kMessageMax);
    DGN_store_error_s1(DGN_severity_error, kHandlerMessage, text.c_str());
}

// haveSite tells a given site value from none. The two restriction flags are independent here;
// read_arguments rejects the pair.
struct PublishSettings {
    std::string siteName;
    bool haveSite = false, assembliesOnly = false, singlePartsOnly = false;
};

// Splits and reads one argument; 33020 (stored) for an unknown name.
int read_argument(const char* text, PublishSettings* s) {
    JOLV_TRACE("parameter string is: %s\n", text);
    int status = 0;
    jolv::HpaBlock<char> name, value, substituted;  // freed also when the reading unwinds
    JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(text, &name.slot(), &value.slot()));
    if (status == 0) JOLV_TRACE("Argument = [%s]\n", name.c_str());
    // Substitution runs before the name is looked at, so a failing substitution ends the reading
    // whatever the argument is called. An argument without a value skips it and leaves substituted
    // null.
    if (status == 0 && value) JOLV_TRACED_CALL(status, WKF_substitute_keyword(value.get(), &substituted.slot()));
    if (status == 0) {
        JOLV_TRACE("Parameter: %s = %s\n", name.c_str(), value.get() ? value.get() : "NULL");
        if (jolv::iequals(name.get(), "site")) {
            JOLV_TRACE("Value = [%s]\n", substituted.get() ? substituted.get() : "NULL");
            // A site argument without a value is accepted but leaves haveSite false, so the
            // default site is used.
            if (substituted) {
                s->siteName = substituted.get();
                s->haveSite = true;
            }
        } else if (jolv::iequals(name.get(), "assembly_only")) {
            // Only the presence of the argument counts; a value given with it is not evaluated.
            // The same holds for singlepart_only.
            s->assembliesOnly = true;
        } else if (jolv::iequals(name.get(), "singlepart_only")) {
            s->singlePartsOnly = true;
        } else {
            DGN_store_error(DGN_severity_error, kInvalidArgument);
            JOLV_ERROR("UNKNOWN Argument = [%s]\n", name.c_str());
            status = kInvalidArgument;
        }
    }
    return status;
}

int read_arguments(WKF_rule_message_t msg, RuleArguments* args, PublishSettings* s) {
    tag_t job = NULLTAG;
    int status = ReadRuleArguments(msg, args, &job, "called with %d number of arguments\n");
    for (int i = 0; status == 0 && i < args->count; ++i) status = read_argument(args->list[i], s);
    // Checked after the loop because the two arguments may come in either order.
    if (status == 0 && s->assembliesOnly && s->singlePartsOnly) {
        JOLV_ERROR("Only one of the parameters -singlepart_only and -assembly_only may be set");
        DGN_store_error(DGN_severity_error, kInvalidArgument);
        status = kInvalidArgument;
    }
    return status;
}

// The number of entries on the error stack now (0 when it cannot be asked).
int error_count() {
    std::vector<jolv::ErrorStackEntry> entries;
    jolv::read_error_stack(&entries);
    return static_cast<int>(entries.size());
}

// Traces the entries from index `from` on; the code of the first one of severity 4 or less, 0 when none.
int trace_errors_from(int from) {
    int first = 0;
    std::vector<jolv::ErrorStackEntry> entries;
    jolv::read_error_stack(&entries);
    // A negative index starts at 0, and one at or past the end reads nothing and gives 0. Example:
    // with from = 2 and four entries, entries 2 and 3 are traced; if their severities are 5 and 3,
    // the code of entry 3 is returned.
    for (size_t i = from > 0 ? static_cast<size_t>(from) : 0; i < entries.size(); ++i) {
        const jolv::ErrorStackEntry& e = entries[i];
        JOLV_TRACE("error stack: severity %d, code %d, text %s\n", e.severity, e.code,
                   e.has_text ? e.text.c_str() : "null");
        if (first == 0 && e.severity <= 4) first = e.code;
    }
    return first;
}

// Turns every failure into WKF_nogo through one status variable: once it is non-zero, the later
// steps are skipped. The arguments come first because the site lookup needs the name, and the site
// comes before the targets because each target is checked against it.
WKF_decision_t publish(WKF_rule_message_t msg) {
    RuleArguments args;
    PublishSettings s;
    bool stop = false;
    int siteId = 0, count = 0;
    jolv::HpaBlock<tag_t> targets;  // freed also when a target's check unwinds
    int status = read_arguments(msg, &args, &s);
    // The order of the two tests does not matter, since a successful read_arguments never leaves
    // both flags set. With neither set the result is kPublishAny.
    int restriction = s.assembliesOnly ? kPublishAssembliesOnly : s.singlePartsOnly ? kPublishSinglePartsOnly : kPublishAny;
    if (status == 0) JOLV_TRACED_CALL(status, get_site_id_to_publish(s.haveSite ? s.siteName.c_str() : nullptr, &siteId));
    // A negative id ends the rule with WKF_go before any target is read. An id of 0 does not get
    // here, because get_site_id_to_publish turns it into a failure.
    if (status == 0 && siteId < 0) return WKF_go;
    if (status == 0)
        JOLV_TRACED_CALL(status, WKF_ask_attachments(args.root, WKF_target_attachment, &count, &targets.slot()));
    if (status == 0) JOLV_TRACE("Job has [%d] targets\n", count);
    if (status == 0 && count == 0) {
        JOLV_ERROR("No targets found\n");
        DGN_store_error(DGN_severity_error, kNoTargets);
        status = kNoTargets;
    }
    // A failing call ends the loop, but a refused privilege only sets stop and leaves the status
    // at 0, so the remaining targets are still checked and published. Example: with three targets
    // and the second refused, the first and third are still handled and the decision is WKF_nogo.
    for (int i = 0; status == 0 && i < count; ++i)
        if (targets[i] != NULLTAG) JOLV_TRACED_CALL(status, check_and_publish_obj(targets[i], restriction, siteId, &stop));
    return status == 0 && !stop ? WKF_go : WKF_nogo;
}

}  // namespace

// Each step depends on the result of the one before, and the initial values mean "do nothing". For
// an object that is no item revision, mayPublish stays false and item stays NULLTAG, so the
// function falls through and returns 0.
int check_and_publish_obj(tag_t object, int restriction, int siteId, bool* stop) {
    int status = 0;
    bool isRevision = false, allowed = false, mayPublish = false, published = false;
    tag_t item = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(object, "ItemRevision", &isRevision, true));
    if (status == 0 && isRevision) {
        JOLV_TRACE("object is an item revision\n");
        JOLV_TRACED_CALL(status, publish_obj_allowed(object, &allowed));
        // A failing privilege check is handled like a refusal: the message is stored and *stop is
        // set, and the failing status is returned as well.
        if (status != 0 || !allowed) {
            JOLV_TRACE("user does not have privileges to publish the object\n");
            store_message(kPrivilegeMessage);
            *stop = true;
        } else {
            JOLV_TRACE("user has privileges to publish the object\n");
            JOLV_TRACED_CALL(status, may_publish_obj(object, restriction, &mayPublish));
        }
    }
    if (status == 0 && mayPublish) {
        JOLV_TRACE("rule handler condition fullfilled\n");
        JOLV_TRACED_CALL(status, ART_ask_item_of_rev(object, &item));
    }
    if (status == 0 && item != NULLTAG) {
        JOLV_TRACE("item of item revision found\n");
        JOLV_TRACED_CALL(status, check_item_already_published(item, siteId, &published));
        if (status == 0) JOLV_TRACE("Item was already published ? : %s\n", yes_no(published));
        // The status has to be tested too, because published is also false when the query failed;
        // without the test an unknown state would lead to publishing.
        if (status == 0 && !published) {
            JOLV_TRACE("Publish Item now\n");
            JOLV_TRACED_CALL(status, PBX_publish_object(item, siteId));
        }
    }
    JOLV_TRACE("->leaving with iRetcode : %d\n", status);
    return status;
}

// *allowed is true only when the call succeeded and the verdict is positive, so a caller reading
// it after a failure sees a refusal.
int publish_obj_allowed(tag_t object, bool* allowed) {
    int status = 0;
    logical verdict = false;
    JOLV_TRACED_CALL(status, GRD_check_privilege(object, "PUBLISH", &verdict));
    *allowed = status == 0 && verdict;
    JOLV_TRACE("->leaving with iRetcode : %d, allowed : %s\n", status, yes_no(*allowed));
    return status;
}

int may_publish_obj(tag_t revision, int restriction, bool* publish) {
    JOLV_TRACE("restrict_to : %d\n", restriction);
    int status = 0;
    bool hasView = false;
    *publish = restriction == kPublishAny;
    // Without a restriction the view query is skipped, so it cannot fail the check. Otherwise the
    // view must match the restriction: a revision with a view gives true == true for
    // kPublishAssembliesOnly and is published, but true == false for kPublishSinglePartsOnly and
    // is not.
    if (restriction != kPublishAny) {
        JOLV_TRACED_CALL(status, check_if_assembly(revision, &hasView));
        *publish = status == 0 && hasView == (restriction == kPublishAssembliesOnly);
    }
    JOLV_TRACE("->leaving with iRetcode : %d, publish : %s\n", status, yes_no(*publish));
    return status;
}

// One view revision is enough to count as an assembly; what the view contains is not examined.
// After a failing call *hasView is false, so the status must be read first.
int check_if_assembly(tag_t revision, bool* hasView) {
    int status = 0, count = 0;
    // Decision D-WKF-212: the blocks and the protect mark of the publication are given back also when it unwinds.
    jolv::HpaBlock<tag_t> bvrs;
    JOLV_TRACED_CALL(status, ART_rev_list_bom_view_revs(revision, &count, bvrs.out()));
    *hasView = status == 0 && count > 0;
    bvrs.reset();
    JOLV_TRACE("->leaving with iRetcode : %d, is assembly : %s\n", status, yes_no(*hasView));
    return status;
}

int check_item_already_published(tag_t item, int siteId, bool* published) {
    *published = false;
    int status = 0;
    // Declared before the description, so on unwinding the description is freed first and the mark
    // cleared last. Both DGN_clear_errors calls below run while the mark is set.
    ProtectMark mark;
    // Taken before the query, so that only entries the query adds are traced and searched for a
    // code.
    int before = error_count();
    OwnedDescription description;
    JOLV_TRACED_CALL(status, PBX_describe_object(item, siteId, &description.block));
    if (status == 0) {
        // Traced before the clearing, which would otherwise remove the entries unseen.
        trace_errors_from(before);
        DGN_clear_errors();
        *published = description.block != nullptr;
        // The exchange empties the holder before the free call runs, so the destructor cannot free
        // the block a second time. That is also why *published is set beforehand. A failing free
        // becomes the returned status.
        if (description.block)
            JOLV_TRACED_CALL(status, PBX_free_description_object(std::exchange(description.block, nullptr)));
    } else {
        int code = trace_errors_from(before);
        // The code of the first serious new entry replaces the call's own status, so "no such
        // record" is recognised even when the call returned something else. Without such an entry
        // the call's status stands.
        if (code != 0) status = code;
        // Only this code turns into success with *published false. Any other code is returned and
        // its entries stay on the stack.
        if (status == kNoSuchRecord) {
            DGN_clear_errors();
            status = 0;
        }
    }
    mark.clear();
    JOLV_TRACE("->leaving with iRetcode : %d, was_published to site (Id  %d) : %s\n", status, siteId,
               yes_no(*published));
    return status;
}

int get_site_id_to_publish(const char* siteName, int* siteId) {
    int status = 0;
    tag_t site = NULLTAG;
    *siteId = 0;
    // An empty name counts as no name, so a site value that substitutes to empty text selects the
    // default site.
    bool named = siteName && *siteName;
    if (named) {
        JOLV_TRACED_CALL(status, URG_find_site(siteName, &site));
        // The name is received only because the call gives it along with the id; it is released
        // unread.
        jolv::HpaText foundName;
        if (status == 0 && site != NULLTAG) JOLV_TRACED_CALL(status, URG_ask_site_info(site, foundName.out(), siteId));
        foundName.reset();
    } else {
        JOLV_TRACED_CALL(status, NDE_ask_default_pbx(siteId));
    }
    // An unknown name may leave the status at 0, so the site tag and the id are tested as well.
    // Whatever the cause, the caller gets kNoSiteId and not the failing call's status.
    if (status != 0 || (named && site == NULLTAG) || *siteId == 0) {
        store_message(std::string("\nCould not determine PBX site ID to publish.") + "\nTried to find site : " +
                      (named ? siteName : "Default PBX-Site"));
        JOLV_TRACE("->leaving with iRetcode : %d\n", kNoSiteId);
        return kNoSiteId;
    }
    JOLV_TRACE("Got site id : %d\n", *siteId);
    return 0;
}

JOLV_RULE_HANDLER(JOLV_RH_publish_item_of_rev, msg) {
    return publish(msg);
}

// Hands a copy of the message to the handler above and returns its decision unchanged.
JOLV_RULE_HANDLER_OWN_TRACE(jolv_rh_publish_item_of_rev, msg) {
    WKF_rule_message_t copy = msg;
    return JOLV_RH_publish_item_of_rev(copy);
}
