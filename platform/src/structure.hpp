// Shared helpers of the structure modules (ASB, OCC, RVR) over the store.
#pragma once
#include "store.hpp"

#include <string>
#include <vector>

namespace vstub {
namespace structure {

// Class names of the structure objects in the store.
constexpr const char* kViewTypeClass = "PSViewType";
constexpr const char* kNoteTypeClass = "PSNoteType";
constexpr const char* kBomViewClass = "PSBOMView";
constexpr const char* kBvrClass = "PSBOMViewRevision";
constexpr const char* kOccurrenceClass = "PSOccurrence";
constexpr const char* kRuleClass = "RevisionRule";
constexpr const char* kWindowClass = "BOMWindow";
constexpr const char* kLineClass = "BOMLine";

// Reference attributes of items and revisions.
constexpr const char* kItemViews = "bom_view_tags";
constexpr const char* kRevViewRevisions = "structure_revisions";

// Kinds of revision rule.
enum RuleKind { LatestWorking = 0, LatestReleased = 1 };

// Hands out an HPA copy of the text (2002 when memory runs out).
int hand_out_text(const std::string& text, char** out);

// The live object of that class (or a descendant), else null.
Object* object_of_class(tag_t tag, const char* class_name);

tag_t tag_prop(const Object& o, const std::string& prop);
std::vector<tag_t> tags_prop(const Object& o, const std::string& prop);
std::string string_prop(const Object& o, const std::string& prop);
std::vector<std::string> strings_prop(const Object& o, const std::string& prop);
bool has_string_prop(const Object& o, const std::string& prop);

// Current (unsaved) reference lists: appending marks the holder modified.
void append_tag(Object& o, const std::string& prop, tag_t value);

// Items and revisions as the object model keeps them.
tag_t item_of_revision(tag_t revision);
std::vector<tag_t> revisions_of_item(tag_t item);
bool is_revision(tag_t tag);
bool is_item(tag_t tag);
bool is_released(tag_t revision);

// The revision that the rule (0: none, the latest revision) configures for the item, with its reason.
tag_t configure(tag_t rule, tag_t item, std::string* reason);

// The default view type (0 when none); seeded by the test control.
tag_t default_view_type();
void set_default_view_type(tag_t view_type);
// The rule a new window starts with (0 when none); seeded by the test control.
tag_t default_rule();
void set_default_rule(tag_t rule);

// The revision's view revision of the view type (0: the default, else the first); 0 when none.
tag_t bvr_of_revision(tag_t revision, tag_t view_type);
tag_t view_type_of_bvr(tag_t bvr);

// Windows and lines without counting calls (test control).
tag_t open_window(tag_t revision, tag_t rule, tag_t* window);
const std::vector<tag_t>& child_lines(tag_t line);

}  // namespace structure
}  // namespace vstub
