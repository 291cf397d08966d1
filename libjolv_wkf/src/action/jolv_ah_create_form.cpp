// The create-form handler: a form of the type for every target revision that has none by the relation.
#include <jolv/jolv_ah_create_form.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_create_input.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_related.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/qdk.h>
#include <velmora/wkf.h>

#include <string>
#include <vector>

#include "jolv_ah_handler_args.hpp"
#include "jolv_path_rows.hpp"

#undef JOLV_FILE
// Gives each target revision of a workflow job a form of the configured type when none is attached
// yet. The handler reads its arguments into one Settings, looks up the relation types, copies the
// job's targets and passes them one by one to handle_target. A status travels by pointer through
// the helpers; the first nonzero value stops the loop over the targets and is what the handler
// returns. Per target the order is type test, lock, search for an existing form, creation, save
// and relation.
#define JOLV_FILE "jolv_ah_create_form"

namespace {

constexpr const char* kHandlerName = "JOLV_AH_create_form";
// Serves twice: as the relation when none is given, and as the second try when a given relation
// cannot be created.
constexpr const char* kDefaultRelation = "ROMB_reference";
using jolv::code::kMissingArgument;
using jolv::code::kInvalidArgument;
using jolv::code::kNoTargets;

// fallbackType stays NULLTAG unless the arguments name a relation, and that switches off the
// second try in relate_form.
struct Settings {
    std::string formType, revType = "ItemRevision", name, desc, relation, separator;
    tag_t relationType = NULLTAG, fallbackType = NULLTAG;
};

// An unknown name finds no slot and is passed over without an error. A missing value keeps the
// default, but a present, empty one overwrites it, so an empty rev_type replaces "ItemRevision".
void store_argument(const char* name, const char* value, Settings* s) {
    if (!value) return;
    std::string* slot = jolv::iequals(name, "form_type")   ? &s->formType
                        : jolv::iequals(name, "rev_type")  ? &s->revType
                        : jolv::iequals(name, "name")      ? &s->name
                        : jolv::iequals(name, "desc")      ? &s->desc
                        : jolv::iequals(name, "relation")  ? &s->relation
                        : jolv::iequals(name, "separator") ? &s->separator
                                                             : nullptr;
    if (slot) *slot = value;
}

int read_arguments(const WKF_action_message_t& msg, tag_t* root, Settings* s, int* argCount) {
    jolv::ah::HandlerArguments arguments;
    int status = jolv::ah::read_handler_arguments(msg, &arguments);
    *root = arguments.root;
    *argCount = arguments.count;
    if (*argCount == 0) {
        JOLV_ERROR("No arguments supplied to handler \"%s\"!", kHandlerName);
        JOLV_ERROR("Usage: -<Argument variable>=<Variable Name>\n");
        DGN_store_error(DGN_severity_error, kMissingArgument);
        status = kMissingArgument;
    }
    JOLV_TRACE("Number of AH arguments = [%d]\n", *argCount);
    if (status != 0) return status;
    // the trace shows each value as written, before its keywords are substituted
    return jolv::ah::for_each_argument(
        arguments,
        [s](const char* name, const char* value) {
            store_argument(name, value, s);
            return 0;
        },
        jolv::ah::TracedValue::AsGiven);
}

// False means either another type or a failed call; callers tell the two apart by *status.
bool of_type(tag_t object, const std::string& type, int* status) {
    bool answer = false;
    JOLV_TRACED_CALL(*status, JOLV_isObjectOfTypeExt(object, type.c_str(), &answer, true));
    return *status == 0 && answer;
}

// True when an object attached to the target by the relation is a form of the type.
bool has_form(tag_t target, const Settings& s, int* status) {
    int count = 0;
    jolv::HpaBlock<tag_t> attached;
    JOLV_TRACED_CALL(*status, JOLV_GetAttachedObjs(target, s.relation.c_str(), &count, &attached.slot(), false));
    JOLV_TRACE("Found <%d>\n", count);
    bool found = false;
    // Ends at the first match or the first failed test, so a false result proves the absence of a
    // form only while *status is 0.
    for (int i = 0; *status == 0 && !found && attached.get() && i < count; ++i)
        found = of_type(attached[i], s.formType, status);
    return found;
}

// "<item id><separator><revision id>", a part that cannot be read counting as empty.
std::string built_name(tag_t target, const Settings& s, int* status) {
    jolv::HpaText itemId, revId;  // freed also when the name's building unwinds
    // With item id "4711", revision "B" and separator "-" the result is "4711-B". A failed first
    // read skips the second, and the nonzero status then keeps the caller from creating a form
    // under the incomplete name.
    JOLV_TRACED_CALL(*status, PRV_ask_value_string(target, "item_id", itemId.out()));
    if (*status == 0) JOLV_TRACED_CALL(*status, ART_ask_rev_id2(target, revId.out()));
    return std::string(itemId.c_str()) + s.separator + revId.c_str();
}

void relate_form(tag_t target, tag_t form, const Settings& s, int* status) {
    tag_t relation = NULLTAG;
    JOLV_TRACED_CALL(*status, LNK_create_relation(target, form, s.relationType, NULLTAG, &relation));
    // When the given relation fails, the default one is tried and its outcome replaces *status, so
    // a successful second try lets the run go on. The first error is cleared before that.
    if (*status != 0 && s.fallbackType != NULLTAG) {
        DGN_clear_last_error(*status);
        JOLV_TRACED_CALL(*status, LNK_create_relation(target, form, s.fallbackType, NULLTAG, &relation));
        JOLV_TRACE("Error with Relation <%s> try again with <%s>!\n", s.relation.c_str(), kDefaultRelation);
    }
    if (relation == NULLTAG) return;
    jolv::ObjectLock relationLock;  // the new relation's, given back also when the save's trace unwinds
    relationLock.hold(relation);
    if (*status == 0) JOLV_TRACED_CALL(*status, LNK_save_relation(relation));
}

// One target: locked, given a form when it has none, and released on every path.
void handle_target(tag_t target, int index, const Settings& s, int* status) {
    // A target of another type is skipped with *status still 0, so the loop goes on to the next
    // one.
    if (!of_type(target, s.revType, status)) return;
    JOLV_TRACED_CALL(*status, PRV_refresh(target, true));
    if (*status != 0) return;
    // Decision D-WKF-207: the target's, the new form's and the new relation's locks are held by owners, given
    // back on every path, also when the form's making unwinds
    jolv::ObjectLock targetLock;
    // Taken over only after the refresh succeeded, so a lock that was not obtained is not given
    // back.
    targetLock.hold(target);
    // A failed search also returns false, which is why creation asks for *status == 0 as well;
    // otherwise an error could lead to a second form.
    if (has_form(target, s, status)) {
        JOLV_TRACE("Formtype <%s> exists, do nothing\n", s.formType.c_str());
    } else if (*status == 0) {
        JOLV_TRACE("Formtype <%s> not there, will be created\n", s.formType.c_str());
        // A configured name goes to every new form alike; only an empty one is built per target.
        std::string name = s.name.empty() ? built_name(target, s, status) : s.name;
        JOLV_TRACE("New name: <%s> \n", name.c_str());
        tag_t form = NULLTAG;
        if (*status == 0)
            JOLV_TRACED_CALL(*status, JOLV_FRM_create(name.c_str(), s.desc.c_str(), s.formType.c_str(), &form, false));
        // The form is saved before the relation that points to it is created.
        if (*status == 0 && form != NULLTAG) JOLV_TRACED_CALL(*status, PRV_save(form));
        if (*status == 0 && form != NULLTAG) {
            PRV_refresh(form, false);
            relate_form(target, form, s, status);
        }
    }
    JOLV_TRACE("at i=%d\n", index);
}

}  // namespace

JOLV_ACTION_HANDLER_OWN_TRACE(JOLV_AH_create_form, msg) {
    JOLV_FUNCTION_TRACE(kHandlerName);
    Settings s;
    tag_t root = NULLTAG;
    int argCount = 0;
    int status = read_arguments(msg, &root, &s, &argCount);
    if (argCount == 0 || s.formType.empty()) {
        JOLV_ERROR("Invalid argument to handler <%s>\n", kHandlerName);
        JOLV_ERROR("Arguments: -form_type=form [-rev_type=item_rev_type] [-desc=description] [-name=name] "
                   "[-relation=relation ] [-separator=separator ]\n");
        DGN_store_error(DGN_severity_error, kInvalidArgument);
        status = kMissingArgument;
    }
    // Filled in after the reading, so an explicitly empty separator becomes "-" too.
    if (s.separator.empty()) s.separator = "-";
    bool ownRelation = !s.relation.empty();
    if (!ownRelation) s.relation = kDefaultRelation;
    // Looked up only beside a given relation, since following the default with itself would gain
    // nothing. A failure here ends the run even though the type is just the spare one.
    if (ownRelation && status == 0) JOLV_TRACED_CALL(status, LNK_find_relation_type(kDefaultRelation, &s.fallbackType));
    std::vector<tag_t> targets;
    if (status == 0) JOLV_TRACED_CALL(status, LNK_find_relation_type(s.relation.c_str(), &s.relationType));
    if (status == 0) {
        int count = 0;
        jolv::HpaBlock<tag_t> objects;  // freed also when the copying unwinds
        JOLV_TRACED_CALL(status, WKF_ask_attachments(root, WKF_target_attachment, &count, objects.out()));
        if (status == 0 && objects) targets.assign(objects.get(), objects.get() + count);
    }
    JOLV_TRACE("Job has [%d] targets\n", static_cast<int>(targets.size()));
    if (status == 0 && targets.empty()) {
        JOLV_ERROR("No targets found\n");
        DGN_store_error(DGN_severity_error, kNoTargets);
        status = kNoTargets;
    }
    // Forms made for earlier targets stay when a later one fails; the index only serves the trace.
    for (size_t i = 0; status == 0 && i < targets.size(); ++i) handle_target(targets[i], static_cast<int>(i), s, &status);
    JOLV_FUNCTION_EXIT();
    return status;
}
