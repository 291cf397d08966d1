// The object model of the stand-in over the store: class and type names of
// the standard model, property definitions, create inputs and what was created
// with them, locks held elsewhere, sites, release-status types and attribute
// ids. The KDB, KND, PRV, ELM, ART, LNK, STU and SVT calls share it.
#pragma once
#include "store.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vstub {
namespace objects {

extern const char* const kWorkspaceObject;
extern const char* const kItem;
extern const char* const kItemRevision;
extern const char* const kForm;
extern const char* const kRelation;
extern const char* const kReleaseStatus;
extern const char* const kCreateInput;
extern const char* const kSite;
extern const char* const kMasterFormRelation;  // "ROMB_master_form"
extern const char* const kIdentifier;
extern const char* const kIdentifierContext;

constexpr int kInvalidArgument = 33080;
constexpr int kNoMemory = 2002;

// The object of a valid tag, else null with *rc set to the failure (pushed).
Object* object_or_fail(tag_t tag, int* rc);
// As object_or_fail, and a stub (cannot be loaded here) fails too; the object is then loaded.
Object* loadable_or_fail(tag_t tag, int* rc);

struct PropDef {
    tag_t handle = 0;
    Value::Kind kind = Value::String;
    bool is_list = false;
    int value_type = 0;     // the declared PRV_ value type (0: the one of the kind)
    int max_elements = -1;  // of a list: at most so many (-1: no limit)
};
PropDef& define_property(const std::string& type_name, const std::string& prop, Value::Kind kind, bool is_list);
// The definition on the type or its nearest ancestor type; null when none.
const PropDef* find_property(const std::string& type_name, const std::string& prop);
Value::Kind kind_of_value_type(int value_type);  // PRV_ value type; None when unknown
int value_type_of_kind(Value::Kind kind);

// The current value of a property: stored, derived ("object_type", "is_modifiable" as
// VT_set_modifiable sets it, "owning_site" as VT_set_owning_site sets it) or, for a
// defined property without a value, an empty value of its kind.
std::optional<Value> read_value(const Object& o, const std::string& prop);
// Replaces a property's value after the lock and type checks; 0 or the failing status (pushed).
int write_value(Object& o, const std::string& prop, Value v);

std::string first_string(const Object& o, const std::string& prop);
std::vector<tag_t> tag_list(const Object& o, const std::string& prop);
std::string id_string(const Object& o);
std::string display_text(const Value& v);
// Parses a display text into a value of the kind; false when it does not fit.
bool parse_display(const std::string& text, Value::Kind kind, bool is_list, Value* out);

std::string date_text(const date_s& d);
bool parse_date_text(const std::string& text, date_s* d);
date_s now_date();

// Master form types of item types.
struct ItemTypeDef {
    std::string rev_type;
    std::string master_form;
    std::string rev_master_form;
};
std::map<std::string, ItemTypeDef>& item_types();
// The item type or its nearest ancestor item type with master forms; null when none.
const ItemTypeDef* find_item_type(const std::string& type_name);

// Objects created together with an object (saved by PRV_save_with_extensions).
std::vector<tag_t>& extensions_of(tag_t object);
// The object created from a create input, 0 when none yet.
tag_t& created_from(tag_t create_input);

// The class of a class handle, else null.
const ClassDef* class_of_tag(tag_t cls);

// A saved object may only be changed or deleted by the session that locked it: 0, or the refusal (pushed).
int check_change_allowed(const Object& o);
// Saves the object as it is now (PRV_save; without a new dataset version: DSK_save_myself); a saved
// object needs this session's lock. 0 or the failing status (pushed).
int save_instance(Object& o, bool new_version);
// Re-reads the saved state of each object; KDB_modify_lock also takes the lock, any other mode gives
// this session's lock up. 0 or the failing status (pushed); nothing changes when one object fails.
int refresh_objects(int count, const tag_t* objects, int lock_mode);

// Who holds an object's lock, since when and on which node.
struct LockRecord {
    std::string user_id;
    std::string node;
    date_s since{};
};
std::map<tag_t, LockRecord>& lock_records();
// This session takes the object's lock (the logged-in user on this node), or gives it up.
void lock_for_this_session(Object& o);
// Re-reads the object's saved state and takes (lock) or gives back this session's lock, throwing nothing: the
// lock is taken after the state is re-read and given back before; 2002 when the state's copy finds no memory.
int refresh_with_lock(Object& o, bool lock);
void release_this_sessions_lock(Object& o);

int& local_site_id();
std::map<int, tag_t>& site_objects();
tag_t site_object(int site_id, const std::string& name);  // defines it when new

std::map<std::string, tag_t>& status_types();
std::map<tag_t, std::string>& status_type_of();  // status object -> its type's name
// The display value of a release status's "name" (VT_set_release_status_display_name), else null.
const std::string* status_display_name(tag_t status, const char* property);

struct AttrDef {
    std::string class_name;
    std::string name;
    tag_t id = 0;
};
std::vector<AttrDef>& attributes();
// The attribute of the id that the object's class has, else null.
const AttrDef* attribute_of(const Object& o, tag_t attr_id);

// A relation object, listed at once.
tag_t create_relation(tag_t primary, tag_t secondary, tag_t relation_type, tag_t user_data, bool saved);
std::vector<const Object*> relations_where(tag_t primary, tag_t secondary, tag_t relation_type, tag_t user_data);

// Links a new item or revision: the revision to its item, master forms by relation.
void link_new_object(Object& o);

// The objects (not deleted) whose values hold the tag, in creation order.
std::vector<const Object*> holders_of(tag_t object);
// The objects (not deleted, the object itself left out) whose values hold the object, in creation order.
std::vector<const Object*> objects_referring_to(tag_t object);
// The first object that keeps the object from being deleted: one that refers to it, other than its
// revision anchor and the references its deletion clears itself (a job's tasks and stage lists, an
// item's revisions, views and master-form relations, a view's view revisions); null when none.
const Object* first_holder_against_deletion(const Object& object);

// Objects of a class (or a descendant) in creation order.
std::vector<Object*> objects_of_class(const std::string& class_name);

// HPA copies of tag lists: null for an empty list; false when the block cannot be had.
bool hand_out_tags(const std::vector<tag_t>& tags, int* count, tag_t** out);
// Bounded copy into a caller's buffer of size + 1.
void copy_bounded(char* out, const std::string& text, size_t size);

}  // namespace objects
}  // namespace vstub

namespace vstub {
namespace objects {
// The properties of the type and its ancestor types, in the order they were defined.
std::vector<std::string> property_names_of_type(const std::string& type_name);
// Adds a stored property value to the record of property writes (VT_write_count).
void record_write(tag_t object, const std::string& property, const Value& value);
}  // namespace objects
}  // namespace vstub
