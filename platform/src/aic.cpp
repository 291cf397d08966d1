// AIC and AID: identifier contexts, their alternate-id rules and new alternate ids.
#include "object_model.hpp"

#include <velmora/aic.h>
#include <velmora/aid.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

// One row of the rule list; identifier_type is NULLTAG when the rule was defined without one.
struct Rule {
    tag_t context;
    tag_t object_type;
    tag_t identifier_type;
    std::string name;
};

// The pattern is a printf format that receives next as its int argument.
struct Generator {
    std::string pattern;
    int next;
};

struct Tables {
    std::vector<Rule> rules;
    std::map<std::pair<tag_t, std::string>, Generator> generators;  // (context, identifier type or "")
};

// The initializer runs once, on first use, and registers the reset hook along with the allocation.
// The hook assigns empty tables to the same object, which is never deleted.
Tables& tables() {
    static Tables* t = [] {
        auto* fresh = new Tables();
        on_reset([] { tables() = Tables(); });
        return fresh;
    }();
    return *t;
}

// The entry for the exact identifier type wins, then the context's default stored under the empty
// string. With entries for "Part" and "", asking for "Part" gets the first, while "Doc" or null
// gets the second. The result points into the map, so a caller's change to next is kept.
Generator* generator_of(tag_t context, const char* identifier_type) {
    auto& g = tables().generators;
    if (identifier_type) {
        auto it = g.find({context, identifier_type});
        if (it != g.end()) return &it->second;
    }
    auto it = g.find({context, std::string()});
    return it == g.end() ? nullptr : &it->second;
}

}  // namespace

extern "C" {

int AIC_find_idcontext(const char* name, tag_t* context) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !context) return fail(kInvalidArgument);
    *context = NULLTAG;
    for (const auto& [tag, o] : store().objects) {
        // Deleted and unsaved objects are passed over, so a context becomes findable once it is
        // saved. Without a match the call still succeeds, with *context left at NULLTAG.
        if (o.deleted || !o.saved || !class_is_a(o.class_name, kIdentifierContext)) continue;
        if (first_string(o, "object_name") == name) {
            *context = tag;
            break;
        }
    }
    return 0;
} VL_CALL_STATUS

int AIC_rule_list_altid_rules(int* count, tag_t** contexts, tag_t** object_types, tag_t** identifier_types,
                              char*** rule_names) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !contexts || !object_types || !identifier_types || !rule_names) return fail(kInvalidArgument);
    *count = 0;
    *contexts = *object_types = *identifier_types = nullptr;
    *rule_names = nullptr;
    const auto& rules = tables().rules;
    // No rules is a success with count 0 and null arrays.
    if (rules.empty()) return 0;
    // The four lists are filled in step, so one index describes the same rule in each of them.
    std::vector<tag_t> c, o, t;
    std::vector<std::string> n;
    for (const Rule& r : rules) {
        c.push_back(r.context);
        o.push_back(r.object_type);
        t.push_back(r.identifier_type);
        n.push_back(r.name);
    }
    *contexts = hpa_array(c);
    *object_types = hpa_array(o);
    *identifier_types = hpa_array(t);
    *rule_names = hpa_packed_strings(n);
    // The caller gets all four arrays or none. *count is still 0 here because it is set after this
    // check.
    if (!*contexts || !*object_types || !*identifier_types || !*rule_names) {
        HPA_free(*contexts);
        HPA_free(*object_types);
        HPA_free(*identifier_types);
        HPA_free(*rule_names);
        *contexts = *object_types = *identifier_types = nullptr;
        *rule_names = nullptr;
        return fail(kNoMemory);
    }
    *count = static_cast<int>(rules.size());
    return 0;
} VL_CALL_STATUS

int AID_new_alt_ids(tag_t context, const char* identifier_type, char** new_alt_id, char** new_rev_id) VL_CALL {
    // Checks the context, picks its generator and formats the next number. *new_rev_id is set to
    // null and stays so on success too.
    if (int rc = enter(__func__)) return rc;
    if (!new_alt_id || !new_rev_id) return fail(kInvalidArgument);
    *new_alt_id = *new_rev_id = nullptr;
    Object* o = find_object(context);
    if (!o || !class_is_a(o->class_name, kIdentifierContext)) return fail(kInvalidArgument);
    Generator* g = generator_of(context, identifier_type);
    if (!g) return fail(AID_no_id_generator);
    char text[256];
    // With pattern "ALT-%04d" and next 7 the text is "ALT-0007", and the following call gives
    // "ALT-0008".
    std::snprintf(text, sizeof text, g->pattern.c_str(), g->next);
    *new_alt_id = hpa_strdup(text);
    if (!*new_alt_id) return fail(kNoMemory);
    // Advanced after the copy succeeded, so a failed allocation does not use up a number.
    ++g->next;
    return 0;
} VL_CALL_STATUS

void VT_define_altid_rule(tag_t context, const char* object_type, const char* identifier_type, const char* rule_name) {
    // Rules are appended without a check for duplicates, and AIC_rule_list_altid_rules returns
    // them in this order.
    tables().rules.push_back({context, type_tag(object_type ? object_type : ""),
                              identifier_type ? type_tag(identifier_type) : NULLTAG, rule_name ? rule_name : ""});
}

// Clears the rules alone; generators and their counters keep their state.
void VT_reset_altid_rules(void) { tables().rules.clear(); }

void VT_set_altid_generator(tag_t context, const char* identifier_type, const char* pattern, int first) {
    // Setting a generator again for the same pair replaces it and restarts its numbering at first.
    // A null identifier type stores the default that generator_of falls back to.
    tables().generators[{context, identifier_type ? identifier_type : ""}] = Generator{pattern ? pattern : "", first};
}

}  // extern "C"
