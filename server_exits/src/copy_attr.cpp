// JOLV_CopyAttr: display values copied from a source to destinations and on along related objects.
#include "copy_attr.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_se.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/uax.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "service_frame.hpp"

namespace {

// The rule lists of the process and the state of their last read.
struct CopyRules {
    CopyAttributeList attributes;
    CopyRelationList relations;
    // Set after a read even if it failed; last_read_failed is what tells the two cases apart.
    bool loaded = false;
    bool last_read_failed = false;
};

// One set of rules serves the whole process, so what one service call has read is there for the
// next.
CopyRules& copy_rules() {
    static CopyRules rules;
    return rules;
}

// A tag array handed out by the platform, freed with the object.
class Tags {
public:
    Tags() = default;
    // The array has one owner; a copy would leave two objects answering for the same platform
    // memory.
    Tags(const Tags&) = delete;
    Tags& operator=(const Tags&) = delete;
    // count() and out() are the two output arguments of one platform call; size() and the index
    // operator are meant for use after it. Until then the size is 0, so a loop over a list that
    // was not filled does nothing.
    int* count() { return &count_; }
    tag_t** out() { return tags_.out(); }
    int size() const { return count_; }
    tag_t operator[](int i) const { return tags_[i]; }

private:
    int count_ = 0;
    jolv::HpaBlock<tag_t> tags_;
};

int read_rules_if_needed(CopyRules* r, int status) {
    // The lists are normally read once. The variable forces a new read on each call by merely
    // being set, whatever its value, and a failed read is repeated on the next call.
    bool reread = (r->loaded && std::getenv("JOLV_DISABLE_COPYATTR_CACHE")) || r->last_read_failed;
    if (r->loaded && !reread) return status;
    // Decision D-SE-574: the lists are read into lists of their own and kept once read; a read that unwinds
    // leaves none, and the next call reads them again
    *r = CopyRules();
    CopyRules read;
    status = ReadCopyAttrPref(&read.attributes, &read.relations);
    read.loaded = true;
    // The failure is remembered with the lists, so a broken preference does not leave empty rules
    // in use for the rest of the process.
    read.last_read_failed = status != 0;
    *r = std::move(read);
    return status;
}

// A failing query gives an empty text instead of a status, so in the matching below such an object
// simply fails to equal a named type.
std::string type_name_of(tag_t object) {
    char type[ELM_type_size + 1] = "";
    int rc = 0;
    JOLV_TRACED_CALL(rc, ELM_ask_object_type(object, type));
    return rc == 0 ? type : "";
}

std::string name_of(tag_t object) {
    char name[ELM_name_size + 1] = "";
    int rc = 0;
    JOLV_TRACED_CALL(rc, ELM_ask_name(object, name));
    return rc == 0 ? name : "";
}

bool is_of_class(tag_t object, const char* class_name) {
    bool answer = false;
    int rc = 0;
    JOLV_TRACED_CALL(rc, JOLV_isObjectOfClass(object, class_name, &answer));
    // A failed class test counts as "no", so callers skip the object and carry on.
    return rc == 0 && answer;
}

// Step 2: whether the destination's own values may be written (not another site's, modifiable).
bool destination_writable(tag_t source, tag_t destination, std::string* source_type) {
    int rc = 0;
    tag_t site = 0;
    bool modifiable = true;
    JOLV_TRACED_CALL(rc, PRV_refresh(source, false));
    if (rc == 0) JOLV_TRACED_CALL(rc, PRV_refresh(destination, false));
    if (rc == 0) {
        char type[ELM_type_size + 1] = "";
        // The source's type is picked up in passing. CopyAttributes needs it for the relation
        // rules too, even when the answer here is false.
        JOLV_TRACED_CALL(rc, ELM_ask_object_type(source, type));
        if (rc == 0) *source_type = type;
    }
    if (rc == 0) JOLV_TRACED_CALL(rc, PRV_get_value_tag(destination, "owning_site", &site));
    if (rc == 0) JOLV_TRACED_CALL(rc, PRV_ask_value_logical(destination, "is_modifiable", &modifiable));
    // A site other than 0 marks the destination as owned elsewhere: site 0 and modifiable gives
    // true, while site 12 gives false even if the object is modifiable.
    return !site && modifiable;
}

// Step 3: the attribute rules of the source's type, under the destination's lock, which is given back on every path.
int copy_own_values(tag_t source, tag_t destination, const std::string& source_type,
                    const CopyAttributeList& attributes) {
    int rc = 0;
    JOLV_TRACED_CALL(rc, PRV_refresh(destination, true));
    // Without the lock nothing has been changed, so the function leaves before the save and the
    // release below.
    if (rc != 0) return rc;
    bool changed = false;
    for (const CopyAttributeRule& rule : attributes.rules) {
        if (rc != 0) break;
        // Type names must be equal; a rule for a parent type does not reach its subtypes.
        if (rule.type_name != source_type) continue;
        jolv::HpaText value;
        JOLV_TRACED_CALL(rc, PRV_UIF_ask_value(source, rule.attribute_name.c_str(), &value.slot()));
        // An empty source value is passed on only if the rule says so. With the destination at
        // "red" and the source empty, copy_null false leaves "red" and copy_null true sets the
        // empty value.
        if (rc == 0 && ((value.get() && *value.get()) || rule.copy_null)) {
            JOLV_TRACED_CALL(rc, PRV_UIF_set_value(destination, rule.attribute_name.c_str(), value.c_str()));
            changed = true;
        }
    }
    // The save is left out when no rule wrote anything or when a step failed; in the failing case
    // the refresh below follows without a save.
    if (rc == 0 && changed) JOLV_TRACED_CALL(rc, PRV_save(destination));
    // The release has a status of its own, so it cannot hide an earlier failure. It is returned
    // only when the copying itself went well.
    int released = 0;
    JOLV_TRACED_CALL(released, PRV_refresh(destination, false));
    return rc != 0 ? rc : released;
}

// The source object for one destination object: a WorkspaceObject of the rule's type with
// the destination's name, else the first of that type; 0 when none.
tag_t matching_source(const Tags& sources, const std::string& type, const std::string& name) {
    // Remembers the fallback while the search for an equal name goes on. With sources A and B of
    // the type, destination B gets B and destination C gets A.
    tag_t first = 0;
    for (int i = 0; i < sources.size(); ++i) {
        if (!is_of_class(sources[i], "WorkspaceObject") || type_name_of(sources[i]) != type) continue;
        if (name_of(sources[i]) == name) return sources[i];
        if (!first) first = sources[i];
    }
    return first;
}

// Each destination object of the rule's type with its matching source object.
int copy_matched(const Tags& sources, const Tags& destinations, const std::string& type,
                 const CopyAttributeList& attributes, const CopyRelationList& relations, CopyWalk* walk) {
    int rc = 0;
    // The first failing pair ends this loop, unlike the loop in JOLV_CopyAttr, which goes on to
    // the next destination.
    for (int i = 0; i < destinations.size() && rc == 0; ++i) {
        tag_t d = destinations[i];
        if (!is_of_class(d, "WorkspaceObject") || type_name_of(d) != type) continue;
        tag_t s = matching_source(sources, type, name_of(d));
        // Goes back into CopyAttributes with the same walk, so the related objects have their own
        // rules followed in turn. A destination object without a matching source stays as it is.
        if (s) rc = CopyAttributes(s, d, attributes, relations, walk);
    }
    return rc;
}

int copy_over_relation(tag_t source, tag_t destination, const CopyRelationRule& rule,
                       const CopyAttributeList& attributes, const CopyRelationList& relations, CopyWalk* walk) {
    Tags sources, destinations;
    int rc = 0;
    JOLV_TRACED_CALL(rc, LNK_list_secondary_objects_only(destination, rule.relation_type_tag, destinations.count(),
                                                          destinations.out()));
    // The source is asked only if the destination's list could be read; both lists are complete
    // before the first object is copied.
    if (rc == 0)
        JOLV_TRACED_CALL(rc, LNK_list_secondary_objects_only(source, rule.relation_type_tag, sources.count(),
                                                              sources.out()));
    return rc != 0 ? rc : copy_matched(sources, destinations, rule.secondary_type, attributes, relations, walk);
}

int copy_named_references(tag_t source, tag_t destination, const CopyRelationRule& rule,
                          const CopyAttributeList& attributes, const CopyRelationList& relations, CopyWalk* walk) {
    Tags sources, destinations;
    // For datasets the rule's relation_type text is used as the name of the named reference, not
    // as a relation.
    const char* name = rule.relation_type.c_str();
    int rc = 0;
    JOLV_TRACED_CALL(rc, DSK_ask_all_dataset_named_refs(destination, name, destinations.count(), destinations.out()));
    if (rc == 0) JOLV_TRACED_CALL(rc, DSK_ask_all_dataset_named_refs(source, name, sources.count(), sources.out()));
    return rc != 0 ? rc : copy_matched(sources, destinations, rule.secondary_type, attributes, relations, walk);
}

// Each revision of the destination item with the source's revision of its id, else the source's latest.
int copy_revisions(tag_t source, tag_t destination, const CopyAttributeList& attributes,
                   const CopyRelationList& relations, CopyWalk* walk) {
    Tags revisions;
    int rc = 0;
    JOLV_TRACED_CALL(rc, ART_list_all_revs(destination, revisions.count(), revisions.out()));
    for (int i = 0; i < revisions.size() && rc == 0; ++i) {
        char rev_id[ART_id_size + 1] = "";
        // Starts at 0 for each revision, so a match from the previous pass cannot be taken over.
        tag_t from = 0;
        JOLV_TRACED_CALL(rc, ART_ask_rev_id(revisions[i], rev_id));
        if (rc == 0) JOLV_TRACED_CALL(rc, ART_find_revision(source, rev_id, &from));
        // Status 0 with no tag means that the source lacks this revision id. If the source has A
        // and C and the destination A and B, then A is filled from A, and B from the source's
        // latest. A failing look-up ends the loop instead.
        if (rc == 0 && !from) JOLV_TRACED_CALL(rc, ART_ask_latest_rev(source, &from));
        if (rc == 0 && from) rc = CopyAttributes(from, revisions[i], attributes, relations, walk);
    }
    return rc;
}

// Step 4 for one rule whose primary type is the source's.
int follow_rule(tag_t source, tag_t destination, const CopyRelationRule& rule, const CopyAttributeList& attributes,
                const CopyRelationList& relations, CopyWalk* walk) {
    // A rule with a relation tag is followed as a relation whatever the destination's class.
    // Without one, the text is read by class: "revision_list" for an Item, a reference name for a
    // Dataset. Other combinations are ignored with status 0.
    if (rule.relation_type_tag) return copy_over_relation(source, destination, rule, attributes, relations, walk);
    if (is_of_class(destination, "Item")) {
        if (rule.relation_type != "revision_list") return 0;
        return copy_revisions(source, destination, attributes, relations, walk);
    }
    if (is_of_class(destination, "Dataset"))
        return copy_named_references(source, destination, rule, attributes, relations, walk);
    return 0;
}

// A pair met before in this call, or a walk too deep, is not copied again.
bool already_walked(tag_t source, tag_t destination, CopyWalk* walk) {
    // Insertion and test are one step: a pair already in the set is refused. This ends circles in
    // the relations. The order counts, so (5, 9) and (9, 5) are two pairs.
    if (!walk->copied.insert({source, destination}).second) {
        JOLV_TRACE("The objects %d and %d were already copied in this call, so skip them.\n", static_cast<int>(source),
                   static_cast<int>(destination));
        return true;
    }
    if (walk->depth > kCopyAttrMaxDepth) {
        JOLV_ERROR("ERROR: the objects %d and %d are more than %d related levels deep, so skip them.\n",
                   static_cast<int>(source), static_cast<int>(destination), kCopyAttrMaxDepth);
        return true;
    }
    return false;
}

}  // namespace

// Copies one pair and then what hangs on it: own values first, then each relation rule for the
// source's type, which leads through follow_rule and the copy helpers back to this function. A
// skipped pair returns 0, so the caller's loop goes on. The walk must be the same object
// throughout one service call.
int CopyAttributes(tag_t source, tag_t destination, const CopyAttributeList& attributes,
                   const CopyRelationList& relations, CopyWalk* walk) {
    JOLV_FUNCTION_TRACE("CopyAttributes");
    if (source == destination) {
        JOLV_TRACE("The source and destination objects are the same, so skip this objects and all references.\n");
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    if (already_walked(source, destination, walk)) {
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    // No return lies between this and the matching decrement, so the next related pair starts from
    // the same level again.
    ++walk->depth;
    std::string source_type;
    int rc = 0;
    // A destination that may not be written loses only its own values; its related objects are
    // still visited below.
    if (destination_writable(source, destination, &source_type))
        rc = copy_own_values(source, destination, source_type, attributes);
    for (const CopyRelationRule& rule : relations.rules) {
        if (rc != 0) break;
        if (rule.primary_type == source_type) rc = follow_rule(source, destination, rule, attributes, relations, walk);
    }
    --walk->depth;
    JOLV_FUNCTION_EXIT();
    return rc;
}

JOLV_SERVICE_DOOR(int JOLV_CopyAttr(void* return_value)) {
    tag_t source = 0;
    Tags destinations;
    int rc = 0;
    // The arguments are read one after another, so the source has to be fetched before the
    // destination array.
    UAX_get_tag_argument(&source);
    JOLV_TRACED_CALL(rc, UAX_get_tag_array_argument(destinations.count(), destinations.out()));
    JOLV_TRACE("JOLV_CopyAttr\n");
    CopyRules& rules = copy_rules();
    rc = read_rules_if_needed(&rules, rc);
    // Fixed before the loop because rc then changes its role and keeps the first failure. If the
    // second of three destinations fails with 7, the third is still copied and 7 is returned.
    const bool copy = rc == 0;
    CopyWalk walk;
    // every destination is processed; the first failing status is kept
    for (int i = 0; i < destinations.size() && copy; ++i) {
        // All destinations share one walk, so a pair reached from two of them is copied once.
        int copied = CopyAttributes(source, destinations[i], rules.attributes, rules.relations, &walk);
        if (rc == 0) rc = copied;
    }
    // The client reads the status from the result slot, and the same value is returned to the
    // platform.
    jolv_se::store_int(return_value, rc);
    return rc;
} JOLV_SERVICE_END
