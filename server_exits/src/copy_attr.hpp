// The attribute copy service's rules and walk (JOLV_CopyAttr).
#pragma once
#include <velmora/base.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

// One row of JOLV_CopyAttributes_ELO or JOLV_CopyAttributes_Form.
struct CopyAttributeRule {
    std::string type_name;
    std::string attribute_name;
    bool copy_null = false;  // an empty source value is copied too
};

// One row of JOLV_CopyAttributes_Relation.
struct CopyRelationRule {
    std::string primary_type;
    std::string secondary_type;
    std::string relation_type;
    tag_t relation_type_tag = 0;  // 0: a revision rule or a named-reference rule
};

// short_of_memory: a check of a row met a platform call answering 2002 (the row could not be checked).
struct CopyAttributeList {
    std::vector<CopyAttributeRule> rules;
    bool short_of_memory = false;
};
struct CopyRelationList {
    std::vector<CopyRelationRule> rules;
    bool short_of_memory = false;
};

// What one call has copied already, and how deep its walk is.
struct CopyWalk {
    std::set<std::pair<tag_t, tag_t>> copied;
    int depth = 0;
};

// The deepest level of related objects one call follows.
constexpr int kCopyAttrMaxDepth = 32;

// Fills both lists from the three preferences; the status of the last row handed to a parser.
int ReadCopyAttrPref(CopyAttributeList* attributes, CopyRelationList* relations);
int AddAttribute(CopyAttributeList* attributes, const std::string& row);
int AddRelation(CopyRelationList* relations, const std::string& row);
int JOLV_add_attribute(CopyAttributeList* attributes, const std::string& type_name, const std::string& attribute_name,
                       bool copy_null);
int JOLV_add_relation_combination(CopyRelationList* relations, const std::string& primary_type,
                                  const std::string& secondary_type, const std::string& relation_type);
// Copies one object pair and follows the relation rules from it.
int CopyAttributes(tag_t source, tag_t destination, const CopyAttributeList& attributes,
                   const CopyRelationList& relations, CopyWalk* walk);
