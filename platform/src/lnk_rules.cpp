/*
 * Keeps a list of refused relations and tests new ones against it. VT_refuse_relation appends a
 * rule, and relation_refused scans the list until one matches; a reset empties it.
 */
#include "lnk_rules.hpp"

#include "object_model.hpp"

#include <velmora/testing_objects.h>

#include <string>
#include <vector>

namespace vstub {
namespace {

struct Rule {
    std::string primaryType, relation, secondaryType;
};

std::vector<Rule>& rules() {
    static std::vector<Rule>* table = [] {
        auto* t = new std::vector<Rule>();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

}  // namespace

bool relation_refused(const Object& primary, const Object& secondary, tag_t relation_type) {
    auto name = store().type_of_tag.find(relation_type);
    // A tag that names no type matches no rule, so it is not refused here.
    if (name == store().type_of_tag.end()) return false;
    // The relation name must be equal, while both object types may be descendants of the rule's
    // types.
    for (const Rule& r : rules())
        if (r.relation == name->second && type_is_a(primary.type_name, r.primaryType) &&
            type_is_a(secondary.type_name, r.secondaryType))
            return true;
    return false;
}

}  // namespace vstub

extern "C" void VT_refuse_relation(const char* primary_type, const char* relation, const char* secondary_type) {
    vstub::rules().push_back({primary_type ? primary_type : "", relation ? relation : "",
                              secondary_type ? secondary_type : ""});
}
