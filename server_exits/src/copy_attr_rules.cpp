// The attribute copy service's rules: the rows of the three preferences, parsed and checked.
#include "copy_attr.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/lnk.h>

#include <algorithm>

namespace {

using jolv::code::kGeneralError;
using jolv::code::kUnknownType;
using jolv::code::kUnknownRelationType;
const size_t kRowLength = 1024;

// The syntax texts end in a line break of their own, as syntax_error puts them last both in the
// stored error and in the log.
const char kAttributeSyntax[] = "combination <object type>;<property> expected\n";
const char kRelationSyntax[] = "combination <primary object type>;<relation>;<secondary object type> expected\n";

struct TypeTags {
    bool found = false;
    tag_t item = 0;
    tag_t dataset = 0;
};

// One set for the whole process: find_base_types fills it, and is_revision_or_named_reference_rule
// reads it without looking whether it is filled.
TypeTags& base_types() {
    static TypeTags tags;
    return tags;
}

// The row as the rules read it: at most 1024 characters, line ends, blanks and carriage returns cut at its end.
std::string cleaned(const char* value) {
    // The row "Item;object_desc" followed by a blank, a carriage return and a line feed loses the
    // last two in the first loop and the blank in the second.
    std::string row = jolv::cut_text(value, kRowLength);
    while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
    while (!row.empty() && (row.back() == ' ' || row.back() == '\r')) row.pop_back();
    return row;
}

// Runs on the cleaned row, so a line of blanks counts as empty. Three characters are the least a
// row with two fields needs, as in "a;b"; the # marks a comment only in the first column.
bool skipped(const std::string& row) { return row.size() < 3 || row[0] == '#'; }

void push(int code, const std::string& text) { DGN_store_error_s1(DGN_severity_error, code, text.c_str()); }

int syntax_error(const std::string& row, const char* expected) {
    push(kGeneralError, "Syntax error in preference line: " + row + "\n" + expected);
    JOLV_ERROR("ERROR: syntax error in preference line: %s\n", row.c_str());
    JOLV_ERROR("       %s", expected);
    return kGeneralError;
}

// Every value of the preference handed to the parser: *row_status becomes that of the last row;
// a preference that cannot be read sets *read_failure, which no later row clears.
template <class List, class Parser>
void parse_rows(const char* preference, List* list, Parser parse, int* row_status, int* read_failure) {
    jolv::HpaTexts values;  // freed also when a row's parsing unwinds
    // settings: JOLV_CopyAttributes_ELO JOLV_CopyAttributes_Form JOLV_CopyAttributes_Relation
    int rc = JOLV_GetPreferenceArray(preference, &values.count, &values.texts);
    // Decision D-SE-034: the first read failure stays, no later row clears it.
    if (rc != 0 && *read_failure == 0) *read_failure = rc;
    for (int i = 0; i < values.count; ++i) {
        std::string row = cleaned(values.texts[i]);
        // A skipped row leaves *row_status alone. A faulty row followed by a good one ends in 0,
        // so the faulty one shows only in the error store and the log.
        if (!skipped(row)) *row_status = parse(list, row);
    }
}

// A WorkspaceObject type of that name (0 when none); the status of the lookup.
int find_workspace_type(const std::string& name, tag_t* type) {
    int rc = 0;
    JOLV_TRACED_CALL(rc, KND_find_type(name.c_str(), "WorkspaceObject", type));
    return rc;
}

// Asks the platform once per process; after a failed lookup found stays false, so the next
// relation row tries again.
int find_base_types() {
    TypeTags& t = base_types();
    if (t.found) return 0;
    int rc = 0;
    JOLV_TRACED_CALL(rc, KND_find_type("Item", "Item", &t.item));
    if (rc == 0) JOLV_TRACED_CALL(rc, KND_find_type("Dataset", "Dataset", &t.dataset));
    t.found = rc == 0;
    return rc;
}

// Callers compare the type with the base itself first. A failed lookup counts as no subtype, and
// its status goes no further.
bool is_subtype(tag_t base, tag_t type) {
    int count = 0;
    jolv::HpaBlock<tag_t> subtypes;
    int rc = 0;
    JOLV_TRACED_CALL(rc, KND_ask_subtypes(base, false, &count, subtypes.out()));
    return rc == 0 && std::find(subtypes.get(), subtypes.get() + count, type) != subtypes.get() + count;
}

// The name is that of an object type, primary or secondary. This only reports: the caller still
// goes on to resolve_relation, whose answer becomes the status of the row.
void unknown_relation_type(const std::string& name) {
    push(kUnknownType, name);
    JOLV_ERROR("ERROR: the object type %s, specified in preference, does not exist or is no WorkspaceObject.\n",
               name.c_str());
}

// Step 8: the relation type of the rule; 35004 when there is none.
int resolve_relation(CopyRelationRule* rule) {
    tag_t type = 0;
    int rc = 0;
    JOLV_TRACED_CALL(rc, LNK_find_relation_type(rule->relation_type.c_str(), &type));
    if (rc != 0) return rc;
    if (!type) {
        DGN_store_error(DGN_severity_error, kUnknownRelationType);
        JOLV_ERROR("ERROR: undefined relation type %s specified in preference.\n", rule->relation_type.c_str());
        return kUnknownRelationType;
    }
    // In this file only this line gives a rule a tag other than 0, which is what tells it from a
    // revision or named-reference rule.
    rule->relation_type_tag = type;
    return 0;
}

// Steps 4 to 7 of a relation rule: true for a revision rule or a named-reference rule, which need
// no relation type; false to look the relation type up. An unknown type is reported on the way.
bool is_revision_or_named_reference_rule(const CopyRelationRule& rule) {
    tag_t primary = 0;
    tag_t secondary = 0;
    if (find_workspace_type(rule.primary_type, &primary) != 0) return false;
    if (!primary) {
        unknown_relation_type(rule.primary_type);
        return false;
    }
    if (find_workspace_type(rule.secondary_type, &secondary) != 0) return false;
    if (!secondary) {
        unknown_relation_type(rule.secondary_type);
        return false;
    }
    const TypeTags& t = base_types();
    bool item = primary == t.item || is_subtype(t.item, primary);
    if (item && rule.relation_type == "revision_list") {
        JOLV_TRACE("primary object is an Item so revision_list is valid.\n");
        return true;
    }
    // An Item with any other relation and a primary type that is neither Item nor Dataset both
    // need a real relation type, so resolve_relation has to find one.
    if (item || (primary != t.dataset && !is_subtype(t.dataset, primary))) return false;
    tag_t relation = 0;
    int rc = 0;
    JOLV_TRACED_CALL(rc, LNK_find_relation_type(rule.relation_type.c_str(), &relation));
    if (rc != 0 || !relation)
        JOLV_TRACE("primary object is a Dataset and Relation does not exist, so assume this is a valid "
                   "NamedReference.\n");
    return true;
}

}  // namespace

int ReadCopyAttrPref(CopyAttributeList* attributes, CopyRelationList* relations) {
    JOLV_FUNCTION_TRACE("ReadCopyAttrPref");
    int status = 0;
    int read_failure = 0;
    // Both attribute preferences fill the same list, the ELO rows ahead of the Form rows. One
    // status runs through all three calls, so the last row parsed in the last preference that has
    // any decides it; 0 remains when there is none.
    parse_rows("JOLV_CopyAttributes_ELO", attributes, AddAttribute, &status, &read_failure);
    parse_rows("JOLV_CopyAttributes_Form", attributes, AddAttribute, &status, &read_failure);
    parse_rows("JOLV_CopyAttributes_Relation", relations, AddRelation, &status, &read_failure);
    JOLV_FUNCTION_EXIT();
    // Decision D-SE-034: a preference that cannot be read fails the whole read, whatever the later rows.
    return read_failure ? read_failure : status;
}

int AddAttribute(CopyAttributeList* attributes, const std::string& row) {
    JOLV_FUNCTION_TRACE("AddAttribute");
    size_t first = row.find(';');
    int rc = 0;
    if (first == std::string::npos) {
        rc = syntax_error(row, kAttributeSyntax);
    } else {
        // In "Item;object_desc;null" the semicolons stand at 4 and 16, so the property is the 11
        // characters from 5 and the rest is "null", which sets copy_null. Any other rest, "null;x"
        // included, leaves it false, as does a row with no second semicolon.
        size_t second = row.find(';', first + 1);
        std::string type = row.substr(0, first);
        if (second == std::string::npos)
            rc = JOLV_add_attribute(attributes, type, row.substr(first + 1), false);
        else
            rc = JOLV_add_attribute(attributes, type, row.substr(first + 1, second - first - 1),
                                    row.substr(second + 1) == "null");
    }
    JOLV_FUNCTION_EXIT();
    return rc;
}

int AddRelation(CopyRelationList* relations, const std::string& row) {
    JOLV_FUNCTION_TRACE("AddRelation");
    size_t first = row.find(';');
    size_t second = first == std::string::npos ? first : row.find(';', first + 1);
    int rc = 0;
    if (second == std::string::npos) {
        rc = syntax_error(row, kRelationSyntax);
    } else {
        // In "Item;revision_list;ItemRevision" the semicolons stand at 4 and 18, so the relation
        // is the 13 characters from 5; everything after 18 is the secondary type, further
        // semicolons included.
        std::string relation = row.substr(first + 1, second - first - 1);
        // Replaced before the rule is stored, so the lookup and the stored rule both carry
        // ROMB_master_form.
        if (relation == "ROMB_master_form_rev") relation = "ROMB_master_form";
        rc = JOLV_add_relation_combination(relations, row.substr(0, first), row.substr(second + 1), relation);
    }
    JOLV_FUNCTION_EXIT();
    return rc;
}

int JOLV_add_attribute(CopyAttributeList* attributes, const std::string& type_name, const std::string& attribute_name,
                       bool copy_null) {
    JOLV_FUNCTION_TRACE("JOLV_add_attribute");
    // The rule is in the list before it is checked and stays there when a check fails; the status
    // only tells of the failure.
    attributes->rules.push_back({type_name, attribute_name, copy_null});
    tag_t type = 0;
    int rc = find_workspace_type(type_name, &type);
    if (rc == 0 && !type) {
        push(kGeneralError, "The object type " + type_name + " specified in preference does not exist or is no "
                                                            "WorkspaceObject.\n");
        JOLV_ERROR("ERROR: the object type %s specified in preference does not exist or is no WorkspaceObject.\n",
                   type_name.c_str());
        rc = kGeneralError;
    }
    tag_t property = 0;
    if (rc == 0) JOLV_TRACED_CALL(rc, KND_ask_property_by_name(type, attribute_name.c_str(), &property));
    // A missing property shows either as its own status or as 0 with an empty tag; both become
    // kGeneralError, while other failures are passed on as they are.
    if (rc == KND_property_not_found || (rc == 0 && type && !property)) {
        push(kGeneralError,
             "The property named " + attribute_name + " is not known for object type " + type_name + ".\n");
        JOLV_ERROR("ERROR: the property named %s is not known for object type %s.\n", attribute_name.c_str(),
                   type_name.c_str());
        rc = kGeneralError;
    }
    JOLV_FUNCTION_EXIT();
    return rc;
}

int JOLV_add_relation_combination(CopyRelationList* relations, const std::string& primary_type,
                                  const std::string& secondary_type, const std::string& relation_type) {
    JOLV_FUNCTION_TRACE("JOLV_add_relation_combination");
    // The base types must be there before the rule is judged; when their lookup fails, the rule
    // still enters the list with tag 0 and that status is returned.
    int rc = find_base_types();
    relations->rules.push_back({primary_type, secondary_type, relation_type, 0});
    if (rc == 0 && !is_revision_or_named_reference_rule(relations->rules.back()))
        rc = resolve_relation(&relations->rules.back());
    JOLV_FUNCTION_EXIT();
    return rc;
}
