// Test control of the object model: the standard classes and types, builders
// for items with revisions, master forms and statuses, instance flags, sites.
#include "object_model.hpp"

#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_requests.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

std::string str(const char* s) { return s ? std::string(s) : std::string(); }

const char* const kBomLine = "BOMLine";
const char* const kProject = "VL_Project";
const char* const kOlderRelationClass = "Relation";

// One row of the table in define_properties; list marks a property that holds several values.
struct PropSpec {
    const char* type;
    const char* prop;
    Value::Kind kind;
    bool list;
};

// A null parent makes a root class. The first loop places its classes under the workspace object,
// the second makes roots, and classes with another parent get a call of their own.
void define_classes() {
    VT_define_class(kWorkspaceObject, nullptr);
    for (const char* c : {kItem, kItemRevision, "Dataset", "Folder", kForm, "Identifier", "PSBOMView",
                          "PSBOMViewRevision", "TransferMode"})
        VT_define_class(c, kWorkspaceObject);
    for (const char* c : {"RombFile", kReleaseStatus, kRelation, kSite, kCreateInput, kIdentifierContext, "icm0",
                          kBomLine, kProject, "User", "Group", "GroupMember", "DistributionList", "ResourcePool",
                          "RevisionAnchor"})
        VT_define_class(c, nullptr);
    // Workflow jobs ("WKFJob" under "Job") and tasks are workspace objects.
    for (const char* c : {"Job", "WKFTask"}) VT_define_class(c, kWorkspaceObject);
    VT_define_class("WKFJob", "Job");
    // The relation class under its former name, for relation types defined under that class.
    VT_define_class(kOlderRelationClass, kRelation);
}

// Each type names a parent type and the class its objects are created with. The two trees need not
// match: several types can share one class.
void define_types() {
    VT_define_type(kWorkspaceObject, nullptr, kWorkspaceObject);
    VT_define_type(kForm, kWorkspaceObject, kForm);
    VT_define_type("Dataset", kWorkspaceObject, "Dataset");
    VT_seed_text_dataset_type();  // every installation has the dataset type "Text" with its tool
    VT_define_type("Folder", kWorkspaceObject, "Folder");
    // "Snapshot" is a type under "Folder" without a class of its own, so its objects have the
    // class "Folder".
    VT_define_type("Snapshot", "Folder", "Folder");
    VT_define_type("Identifier", kWorkspaceObject, "Identifier");
    VT_define_type("PSBOMView", kWorkspaceObject, "PSBOMView");
    VT_define_type("PSBOMViewRevision", kWorkspaceObject, "PSBOMViewRevision");
    VT_define_type("TransferMode", kWorkspaceObject, "TransferMode");
    VT_define_type("RombFile", nullptr, "RombFile");
    VT_define_type(kIdentifierContext, nullptr, kIdentifierContext);
    VT_define_type(kReleaseStatus, nullptr, kReleaseStatus);
    VT_define_type(kRelation, nullptr, kRelation);
    VT_define_type(kOlderRelationClass, kRelation, kOlderRelationClass);
    // These relation types share the general relation class, unlike the type defined just above,
    // which brings its own.
    for (const char* r : {kMasterFormRelation, "ROMB_based_on", "ROMB_reference", "ROMB_specification"})
        VT_define_type(r, kRelation, kRelation);
    VT_define_type(kBomLine, nullptr, kBomLine);
    VT_define_type("icm0", nullptr, "icm0");
    VT_define_type(kProject, nullptr, kProject);
    VT_define_type("User", nullptr, "User");
    VT_define_type("Group", nullptr, "Group");
    VT_define_type("ResourcePool", nullptr, "ResourcePool");
    // "Item" has to come before "Part", because VT_define_item_type looks up the parent's revision
    // type to place "Part Revision" beneath it.
    VT_define_item_type("Item", nullptr, kItemRevision, "Item Master", "ItemRevision Master");
    VT_define_item_type("Part", "Item", "Part Revision", "Part Master", "Part Revision Master");
}

void define_properties() {
    static const PropSpec specs[] = {
        {kWorkspaceObject, "object_name", Value::String, false},
        {kWorkspaceObject, "object_desc", Value::String, false},
        {kWorkspaceObject, "object_type", Value::String, false},
        {kWorkspaceObject, "release_status_list", Value::Tag, true},
        {kWorkspaceObject, "owning_user", Value::Tag, false},
        {kWorkspaceObject, "owning_group", Value::Tag, false},
        {kWorkspaceObject, "creation_date", Value::Date, false},
        {kWorkspaceObject, "project_list", Value::Tag, true},
        {kItemRevision, "active_seq", Value::Int, false},
        {"User", "user_id", Value::String, false},
        {"User", "user_name", Value::String, false},
        {"Group", "name", Value::String, false},
        {"Item", "item_id", Value::String, false},
        {"Item", "revision", Value::Tag, false},
        {"Item", "revision_list", Value::Tag, true},
        {"Item", "ROMB_master_form", Value::Tag, true},
        {"Item", "bom_view_tags", Value::Tag, true},
        {kItemRevision, "item_revision_id", Value::String, false},
        {kItemRevision, "item_id", Value::String, false},
        {kItemRevision, "items_tag", Value::Tag, false},
        {kItemRevision, "ROMB_master_form_rev", Value::Tag, true},
        {kItemRevision, "structure_revisions", Value::Tag, true},
        {"Dataset", "revision_limit", Value::Int, false},
        {kIdentifier, "idcontext", Value::Tag, false},
        {kIdentifier, "altid_of", Value::Tag, false},
        {kIdentifier, "suppl_context", Value::Tag, false},
        {kIdentifier, "idfr_id", Value::String, false},
        {kReleaseStatus, "name", Value::String, false},
        {kReleaseStatus, "date_released", Value::Date, false},
        {kWorkspaceObject, "date_released", Value::Date, false},
        {kWorkspaceObject, "process_stage_list", Value::Tag, true},
    };
    // The table states the kinds directly, so it calls define_property rather than
    // VT_define_property, which starts from a platform value type.
    for (const PropSpec& p : specs) define_property(p.type, p.prop, p.kind, p.list);
}

// Attributes are registered per class in a list separate from the properties, each with an id.
// Running this again adds no second entry, as VT_define_attribute returns the id of a known pair.
void define_attributes() {
    for (const char* a : {"object_name", "object_desc", "object_type", "owning_user", "owning_group",
                          "release_status_list", "creation_date", "project_list"})
        VT_define_attribute(kWorkspaceObject, a);
    for (const char* a : {"date_released", "process_stage_list"}) VT_define_attribute(kWorkspaceObject, a);
    for (const char* a : {"name", "date_released"}) VT_define_attribute(kReleaseStatus, a);
    for (const char* a : {"item_id", "bom_view_tags"}) VT_define_attribute(kItem, a);
    VT_define_attribute("icm0", "id");
    for (const char* a : {"item_revision_id", "items_tag", "structure_revisions"}) VT_define_attribute(kItemRevision, a);
    VT_define_attribute("Folder", "contents");
    for (const char* a : {"attachments", "attachment_types"}) VT_define_attribute("WKFTask", a);
}

// The named counters of the database: a root class of its own, attributes "name" and "next_id".
void define_counter_class() {
    VT_define_class("RombNextId", nullptr);
    VT_define_type("RombNextId", nullptr, "RombNextId");
    define_property("RombNextId", "name", Value::String, false);
    define_property("RombNextId", "next_id", Value::Int, false);
    for (const char* a : {"name", "next_id"}) VT_define_attribute("RombNextId", a);
}

// Creates an object by type name and takes its class from the type's definition. An unknown type
// name is kept on the object, with the workspace object class. The saved properties are not filled
// here, so the caller must copy them once its own values are set.
Object& new_saved(const std::string& type_name, const std::string& name) {
    auto type = store().types.find(type_name);
    std::string class_name = type == store().types.end() ? kWorkspaceObject : type->second.class_name;
    Object& o = create_object(class_name, type_name);
    o.saved = true;
    o.props["object_name"] = Value::of_string(name);
    o.props["creation_date"] = Value::of_date(now_date());
    return o;
}

// Must be the last step of building an object: a property set afterwards would be missing from the
// saved state and look like an unsaved edit. The object is linked only when its values are
// complete.
void seal(Object& o) {
    o.saved_props = o.props;
    link_new_object(o);
}

// Forms get the saved copy but not the linking step of seal. The owner refers to the form through
// its own master form property.
tag_t new_master_form(const std::string& form_type, const std::string& name) {
    Object& f = new_saved(form_type, name);
    f.saved_props = f.props;
    return f.tag;
}

const ItemTypeDef& item_type_or_default(const std::string& type_name) {
    // Static, because a reference to it is returned. It gives an item of an undefined type usable
    // names for its revision and forms.
    static const ItemTypeDef fallback{kItemRevision, "Item Master", "ItemRevision Master"};
    const ItemTypeDef* d = find_item_type(type_name);
    return d ? *d : fallback;
}

}  // namespace

extern "C" {

// Builds from the ground up: classes, then the types that name them, then properties and
// attributes. Names already known keep their tags, so tags taken earlier stay good when this runs
// again.
void VT_define_standard_model(void) {
    define_classes();
    define_types();
    define_properties();
    define_attributes();
    define_counter_class();
    VT_define_request_class();
    for (const char* s : {"Released", "Approved", "Obsolete", "Frozen"}) VT_define_status_type(s);
}

tag_t VT_define_attribute(const char* class_name, const char* attr_name) {
    // A pair that is already registered returns its id at once, which keeps the list free of
    // duplicates.
    for (const AttrDef& a : attributes())
        if (a.class_name == str(class_name) && a.name == str(attr_name)) return a.id;
    // An attribute keeps its id across resets, as its class keeps its tag.
    static std::map<std::pair<std::string, std::string>, tag_t> ids;
    tag_t& id = ids[{str(class_name), str(attr_name)}];
    // Zero marks a pair seen for the first time, and only then is a new id drawn.
    if (!id) id = new_tag();
    attributes().push_back({str(class_name), str(attr_name), id});
    return id;
}

// A value type without a matching kind is held as a string and its value type is set to 0.
// Otherwise the type is recorded as given.
tag_t VT_define_property(const char* type_name, const char* property, int value_type, bool is_list) {
    Value::Kind kind = kind_of_value_type(value_type);
    PropDef& d = define_property(str(type_name), str(property), kind == Value::None ? Value::String : kind, is_list);
    d.value_type = kind == Value::None ? 0 : value_type;
    return d.handle;
}

tag_t VT_define_bounded_list(const char* type_name, const char* property, int value_type, int max) {
    tag_t handle = VT_define_property(type_name, property, value_type, true);
    // find_property gives a read-only view, so its kind is passed to define_property again to get
    // a reference on which the maximum can be set. The lookup succeeds because the property was
    // defined just above.
    const PropDef* d = find_property(str(type_name), str(property));
    define_property(str(type_name), str(property), d->kind, true).max_elements = max;
    return handle;
}

// One call defines four types (item, revision and the two master forms) and records which belong
// together. VT_build_item and VT_add_revision later read that record to choose the types they
// create.
void VT_define_item_type(const char* item_type, const char* parent_item_type, const char* rev_type,
                         const char* master_form_type, const char* rev_master_form_type) {
    std::string parent = str(parent_item_type);
    const ItemTypeDef* parent_def = parent.empty() ? nullptr : find_item_type(parent);
    VT_define_type(item_type, parent.empty() ? kWorkspaceObject : parent.c_str(), kItem);
    // A revision type sits under "ItemRevision", the revision type of "Item" (under WorkspaceObject).
    const char* rev_root = type_tag(kItemRevision) && str(rev_type) != kItemRevision ? kItemRevision : kWorkspaceObject;
    // With a known parent the revision type goes under the parent's revision type: "Part Revision"
    // lands under "ItemRevision". Without one, "ItemRevision" itself goes under the workspace
    // object, as it can't be its own parent, and other revision types go under "ItemRevision" once
    // that exists.
    VT_define_type(rev_type, parent_def ? parent_def->rev_type.c_str() : rev_root, kItemRevision);
    VT_define_type(master_form_type, kForm, kForm);
    VT_define_type(rev_master_form_type, kForm, kForm);
    item_types()[str(item_type)] = ItemTypeDef{str(rev_type), str(master_form_type), str(rev_master_form_type)};
}

tag_t VT_define_status_type(const char* name) {
    // The index operator adds a zero tag for a new name, which the next line fills. A known name
    // returns its first tag.
    tag_t& t = status_types()[str(name)];
    if (!t) t = new_tag();
    return t;
}

// Defines a pair: "AltId" also yields "AltIdRev", both directly under the general identifier type.
void VT_define_identifier_type(const char* identifier_type) {
    VT_define_type(identifier_type, kIdentifier, kIdentifier);
    VT_define_type((str(identifier_type) + "Rev").c_str(), kIdentifier, kIdentifier);
}

tag_t VT_create_identifier_context(const char* name) {
    Object& o = create_object(kIdentifierContext, kIdentifierContext);
    o.saved = true;
    o.props["object_name"] = Value::of_string(str(name));
    o.saved_props = o.props;
    return o.tag;
}

// Null value types make each field a string, and a null field array defines the type alone.
void VT_define_form_type(const char* form_type, int field_count, const char* const* fields, const int* value_types) {
    VT_define_type(form_type, kForm, kForm);
    for (int i = 0; fields && i < field_count; ++i)
        VT_define_property(form_type, fields[i], value_types ? value_types[i] : PRV_string, false);
}

tag_t VT_create_workspace_object(const char* type_name, const char* name) {
    Object& o = new_saved(str(type_name), str(name));
    o.saved_props = o.props;
    return o.tag;
}

// Builds the item with its master form, then one revision per id in the comma-separated list. A
// null or empty list gives no revisions, and ids beyond VT_MAX_REVS are dropped without notice.
VT_item_t VT_build_item(const char* item_type, const char* item_id, const char* name, const char* rev_ids) {
    VT_item_t out{};
    std::string type = item_type && *item_type ? item_type : "Item";
    const ItemTypeDef& d = item_type_or_default(type);
    Object& item = new_saved(type, str(name));
    item.props["item_id"] = Value::of_string(str(item_id));
    // The form is created before the item is sealed, so its tag is part of the saved state too.
    // The reference item is used after this call, so the object store must keep references valid
    // while it grows.
    out.item_master = new_master_form(d.master_form, str(item_id));
    item.props["ROMB_master_form"] = Value::of_tags({out.item_master});
    seal(item);
    out.item = item.tag;
    std::string ids = str(rev_ids);
    size_t start = 0;
    while (!ids.empty() && out.rev_count < VT_MAX_REVS) {
        // For "A,B" the first pass finds the comma at 1, takes "A" and moves start to 2; the
        // second finds none, takes "B" and ends the loop. An empty part also counts, so "A," gives
        // a second revision with an empty id.
        size_t comma = ids.find(',', start);
        std::string rev_id = ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        tag_t rev = VT_add_revision(out.item, rev_id.c_str());
        out.revs[out.rev_count] = rev;
        // Index 0 exists because VT_add_revision gives each revision exactly one master form.
        out.rev_masters[out.rev_count] = tag_list(*find_object(rev), "ROMB_master_form_rev")[0];
        ++out.rev_count;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// The revision's type and form type come from the item's type, and its name from the item. An
// unknown item returns NULLTAG and creates nothing.
tag_t VT_add_revision(tag_t item, const char* rev_id) {
    Object* i = find_object(item);
    if (!i) return NULLTAG;
    const ItemTypeDef& d = item_type_or_default(i->type_name);
    std::string item_id = first_string(*i, "item_id");
    Object& rev = new_saved(d.rev_type, first_string(*i, "object_name"));
    rev.props["item_revision_id"] = Value::of_string(str(rev_id));
    rev.props["item_id"] = Value::of_string(item_id);  // the item's id, as a revision shows it
    // The link back to the item has to be set before seal, which takes the saved copy and links
    // the object.
    rev.props["items_tag"] = Value::of_tag(item);
    // The form is named after both ids, so item "100" with revision "A" gets "100/A".
    rev.props["ROMB_master_form_rev"] = Value::of_tags({new_master_form(d.rev_master_form, item_id + "/" + str(rev_id))});
    seal(rev);
    return rev.tag;
}

tag_t VT_add_release_status(tag_t object, const char* status_name, date_s released) {
    Object* o = find_object(object);
    if (!o) return NULLTAG;
    Object& s = create_object(kReleaseStatus, kReleaseStatus);
    s.saved = true;
    s.props["name"] = Value::of_string(str(status_name));
    s.props["date_released"] = Value::of_date(released);
    s.saved_props = s.props;
    // The status name is also kept by tag, apart from the object's own "name" property.
    status_type_of()[s.tag] = str(status_name);
    // The status is appended to the current and the saved list separately. Copying one list over
    // the other would wipe out a difference that a test had left between them.
    for (PropMap* props : {&o->props.edit(), &o->saved_props}) {
        Value& list = (*props)["release_status_list"];
        // The index operator creates an empty value if the object had no status yet, so kind and
        // list flag are set on each pass.
        list.kind = Value::Tag;
        list.is_list = true;
        list.tags.push_back(s.tag);
    }
    return s.tag;
}

tag_t VT_relate(tag_t primary, tag_t secondary, const char* relation_type) {
    return create_relation(primary, secondary, type_tag(str(relation_type)), NULLTAG, true);
}

// An unknown relation type or a zero primary gives an empty result without a search. A relation
// holding several secondaries adds each of them. The array is reused, so the next call overwrites
// it.
int VT_secondary_objects(tag_t primary, const char* relation_type, const tag_t** secondaries) {
    static std::vector<tag_t> slot;
    slot.clear();
    tag_t type = type_tag(str(relation_type));
    if (type && primary)
        for (const Object* r : relations_where(primary, NULLTAG, type, NULLTAG))
            for (tag_t secondary : tag_list(*r, "secondary_object")) slot.push_back(secondary);
    if (secondaries) *secondaries = slot.data();
    return static_cast<int>(slot.size());
}

void VT_set_stub(tag_t object, bool stub) {
    if (Object* o = find_object(object)) o->stub = stub;
}

void VT_set_loaded(tag_t object, bool loaded) {
    if (Object* o = find_object(object)) o->loaded = loaded;
}

void VT_delete_object(tag_t object) {
    // The object is only marked and its entry stays in the store, which is why code walking the
    // store, such as VT_session_lock_count, has to test the flag.
    if (Object* o = find_object(object)) o->deleted = true;
}

void VT_lock_by_other_session(tag_t object, const char* user_id, const char* node) {
    Object* o = find_object(object);
    if (!o) return;
    // A null user releases the lock, but only one held by the other session; a lock of this
    // session stays. The lock record is erased in both cases.
    if (!user_id) {
        if (o->lock == LockHolder::OtherSession) o->lock = LockHolder::None;
        lock_records().erase(object);
        return;
    }
    // Replaces whatever lock was there, including one held by this session. The record tells who
    // holds it, on which node and since when.
    o->lock = LockHolder::OtherSession;
    lock_records()[object] = LockRecord{str(user_id), str(node), now_date()};
}

int VT_lock_holder(tag_t object) {
    const Object* o = find_object(object);
    if (!o) return 0;
    // 1 means this session and 2 another session. An unlocked object gives 0, as does an unknown
    // one.
    return o->lock == LockHolder::ThisSession ? 1 : o->lock == LockHolder::OtherSession ? 2 : 0;
}

int VT_session_lock_count(void) {
    int locked = 0;
    // Deleted objects keep their entry and possibly their lock, so they are left out of the count.
    for (const auto& entry : store().objects)
        if (!entry.second.deleted && entry.second.lock == LockHolder::ThisSession) ++locked;
    return locked;
}

bool VT_is_saved(tag_t object) {
    const Object* o = find_object(object);
    return o && o->saved;
}

bool VT_is_loaded(tag_t object) {
    const Object* o = find_object(object);
    return o && o->loaded;
}

// The saved counterpart of VT_get_prop_string. Comparing the two shows whether an edit has reached
// the saved state.
const char* VT_get_saved_prop_string(tag_t object, const char* prop) {
    const Object* o = find_object(object);
    if (!o) return nullptr;
    auto it = o->saved_props.find(str(prop));
    if (it == o->saved_props.end() || it->second.kind != Value::String || it->second.strings.empty()) return nullptr;
    return it->second.strings[0].c_str();
}

tag_t VT_define_site(int site_id, const char* name) { return site_object(site_id, str(name)); }

void VT_set_local_site(int site_id) { local_site_id() = site_id; }

void VT_set_owning_site(tag_t object, int site_id) {
    Object* o = find_object(object);
    if (!o) return;
    o->owning_site = site_id;
    // Site 0 gets no site object; for another id, say 5, the object is requested under the name
    // "site 5".
    if (site_id) site_object(site_id, "site " + std::to_string(site_id));
}

}  // extern "C"
