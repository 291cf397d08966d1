/* Test control of the stand-in: classes, types, instances, properties, relations, statuses, sites, locks. */
#ifndef VELMORA_TESTING_OBJECTS_H
#define VELMORA_TESTING_OBJECTS_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN

/* The standard classes, types, properties, relation types and release-status types:
 *   classes  WorkspaceObject <- Item, ItemRevision, Dataset, Folder, Form, Identifier,
 *            PSBOMView, PSBOMViewRevision; roots RombFile, ReleaseStatus, Relation, Site, CreateInput,
 *            IdentifierContext, icm0 (classification objects, with the attribute "id"), BOMLine, VL_Project,
 *            User, Group, DistributionList (users and groups are instances of the first two for
 *            KDB_class_of_instance)
 *   types    WorkspaceObject <- Item <- Part, ItemRevision <- Part Revision (the revision types of Item and
 *            Part), Form <- Item Master, ItemRevision Master, Part Master, Part Revision Master; Dataset <- Text
 *            (a dataset type: tool "TextEditor" with the format "TEXT", as VT_seed_text_dataset_type); Folder;
 *            Identifier ("idcontext", "altid_of", "suppl_context", "idfr_id"); IdentifierContext;
 *            Relation <- ROMB_master_form, ROMB_based_on, ROMB_reference, ROMB_specification; ReleaseStatus;
 *            BOMLine; VL_Project; the tag list "project_list" of every workspace object (also an attribute);
 *            "active_seq" (int) of item revisions; User ("user_id", "user_name") and Group ("name"), the
 *            classes and types of the users and groups of the session area
 *   statuses Released, Approved, Obsolete, Frozen
 * The item types know their master form types (Item: "Item Master", "ItemRevision Master").
 * Named counters: the root class and type RombNextId with the attributes "name" (string) and
 * "next_id" (int). */
VL_API void VT_define_standard_model(void);

/* Attribute ids of a class, in definition order. */
VL_API tag_t VT_define_attribute(const char* class_name, const char* attr_name);
/* A property of a type and its subtypes; value_type is one of the PRV_ value types. */
VL_API tag_t VT_define_property(const char* type_name, const char* property, int value_type, bool is_list);
/* An item type with its revision type and master form types (all defined by the call). */
VL_API void VT_define_item_type(const char* item_type, const char* parent_item_type, const char* rev_type,
                                const char* master_form_type, const char* rev_master_form_type);
VL_API tag_t VT_define_status_type(const char* name);

/* An identifier type and its revision identifier type (the name with "Rev"), both
 * of the class Identifier. Creating an identifier needs an "idcontext" that is an
 * identifier context and an "altid_of" that is an object (33080 otherwise); a
 * "suppl_context", when set, must be an identifier. */
VL_API void VT_define_identifier_type(const char* identifier_type);
/* A saved identifier context with its "object_name". */
VL_API tag_t VT_create_identifier_context(const char* name);
/* A form type under Form with fields of the PRV_ value types (null: all strings). */
VL_API void VT_define_form_type(const char* form_type, int field_count, const char* const* fields,
                                const int* value_types);

/* A saved workspace object with its "object_name" (class from the type). */
VL_API tag_t VT_create_workspace_object(const char* type_name, const char* name);

/* An item with its master form and revisions, each revision with its master form.
 * rev_ids is a comma-separated list ("A,B"); the type null means "Item". */
#define VT_MAX_REVS 8
typedef struct VT_item_s {
    tag_t item;
    tag_t item_master;
    int rev_count;
    tag_t revs[VT_MAX_REVS];
    tag_t rev_masters[VT_MAX_REVS];
} VT_item_t;
VL_API VT_item_t VT_build_item(const char* item_type, const char* item_id, const char* name, const char* rev_ids);
/* A further revision (with master form) of an item. */
VL_API tag_t VT_add_revision(tag_t item, const char* rev_id);

/* Attaches a new status object of that name as the object's newest release status. */
VL_API tag_t VT_add_release_status(tag_t object, const char* status_name, date_s released);

/* A saved relation of the named type. */
VL_API tag_t VT_relate(tag_t primary, tag_t secondary, const char* relation_type);
/* The secondary objects related to primary by relations of the named type that
 * exist, saved or not, in creation order (none for an unknown type); the array
 * stays valid until the next call. */
VL_API int VT_secondary_objects(tag_t primary, const char* relation_type, const tag_t** secondaries);

/* Instance flags. */
VL_API void VT_set_stub(tag_t object, bool stub);
VL_API void VT_set_loaded(tag_t object, bool loaded);
VL_API void VT_delete_object(tag_t object);
/* Lock by another session (user id, node), or none: user_id null releases it. */
VL_API void VT_lock_by_other_session(tag_t object, const char* user_id, const char* node);
/* 0 none, 1 this session, 2 another session. */
VL_API int VT_lock_holder(tag_t object);
VL_API bool VT_is_saved(tag_t object);
/* Whether the object is loaded (new objects are; PRV_unload unloads). */
VL_API bool VT_is_loaded(tag_t object);
/* The saved value of a string property (or null); the text belongs to the stand-in. */
VL_API const char* VT_get_saved_prop_string(tag_t object, const char* prop);

/* Sites: the local site (1 after a reset) and the owning site of an object (0: local). */
VL_API tag_t VT_define_site(int site_id, const char* name);
VL_API void VT_set_local_site(int site_id);
VL_API void VT_set_owning_site(tag_t object, int site_id);

/* Check-out state and modifiability of an object (a new object is modifiable and not checked out). */
VL_API void VT_set_checked_out(tag_t object, bool checked_out);
VL_API void VT_set_modifiable(tag_t object, bool modifiable);

/* Enquiries created and not yet deleted. */
VL_API int VT_live_enquiry_count(void);
/* Export sessions (XCH_create_session) created and not yet deleted. */
VL_API int VT_open_session_count(void);
/* A list property of a type holding at most max elements (PRV_ask_max_num_elements answers max);
 * value types 10, 13 and 14 are references and relations that PRV_ask_value_type names as such. */
VL_API tag_t VT_define_bounded_list(const char* type_name, const char* property, int value_type, int max);
/* Alternate-id rules (AIC_rule_list_altid_rules, in definition order): context, object type name,
 * identifier type name (null: the rule has none), rule name. */
VL_API void VT_define_altid_rule(tag_t context, const char* object_type, const char* identifier_type,
                                 const char* rule_name);
VL_API void VT_reset_altid_rules(void);
/* The alternate-id generator of a context for an identifier type (null: for any type): the pattern,
 * holding one "%d", receives first, first + 1, ... on the calls of AID_new_alt_ids. */
VL_API void VT_set_altid_generator(tag_t context, const char* identifier_type, const char* pattern, int first);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* From now on LNK_create_relation refuses (LNK_relation_not_allowed) the relation type between objects of
 * those types (subtypes included); a reset drops the rules. */
VL_API void VT_refuse_relation(const char* primary_type, const char* relation, const char* secondary_type);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* ==== Lists of values, type constants, participants, project authors ==== */
/* A new list of values of that name and value type (CHV_string_type or CHV_int_type) with the
 * texts as its values (an integer list keeps them as written). */
VL_API tag_t VT_create_lov(const char* name, int value_type, int count, const char* const* values);
/* The constant's value for the type (CNS_get_type_constant_value). */
VL_API void VT_set_type_constant(const char* constant, const char* type_name, const char* value);
/* A new participant of the type (a type of class Participant) on the revision; its "assignee"
 * is the group member. */
VL_API tag_t VT_add_participant(tag_t revision, const char* participant_type, tag_t groupmember);
/* The users PJT_ask_author_members gives for the project. */
VL_API void VT_set_project_authors(tag_t project, int count, const tag_t* users);
/* ==== End of lists of values, type constants, participants, project authors ==== */
/* Marks the object as one KDB_is_cached reports as cached (none is after a reset). */
VL_API void VT_set_cached(tag_t object, bool cached);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The longest text of a property of the type and its subtypes (PRV_ask_max_string_length). */
VL_API void VT_set_max_string_length(const char* type_name, const char* property, int max_length);
/* The descriptions of a list of values (CHV_ask_value_descriptions), one per text, in value order;
 * a list may be given fewer than it has values. */
VL_API void VT_set_lov_descriptions(tag_t list, int count, const char* const* descriptions);
VL_EXTERN_C_END
VL_EXTERN_C_BEGIN
/* A project's team object (0 while it has none): "project_members", "privileged_members" and
 * "team_administrators" as tag lists; and whether the project is active. */
VL_API tag_t VT_project_team(tag_t project);
VL_API bool VT_project_is_active(tag_t project);
VL_EXTERN_C_END
VL_EXTERN_C_BEGIN
/* The record of property writes since the reset, in order: the value (as the platform shows it) of the
 * index-th write, with its object and property (either may be null); null for an index out of range. */
VL_API int VT_write_count(void);
VL_API const char* VT_write_value(int index, tag_t* object, const char** property);
VL_EXTERN_C_END
VL_EXTERN_C_BEGIN
/* The display value of "name" (PRV_UIF_ask_value) of every release status of that name, as a localised
 * platform shows it; PRV_ask_name keeps the internal name. Null or empty: the internal name again. */
VL_API void VT_set_release_status_display_name(const char* status_name, const char* display_name);
/* The type is no longer known (KND_find_type and LNK_find_relation_type find nothing); objects of it
 * stay. Types outlive VT_reset, so the site keeps it so for the rest of the process. */
VL_API void VT_remove_type(const char* name);
VL_EXTERN_C_END
VL_EXTERN_C_BEGIN
/* A saved classification object (class and type icm0) with the classification id. */
VL_API tag_t VT_create_classification_object(const char* id);
/* The attribute's values on the object (the attribute is added when it has none yet). */
VL_API void VT_set_classification_values(tag_t ico, int attribute_id, int count, const char* const* values);
/* The attribute's values in a locale; the attribute becomes localizable. */
VL_API void VT_set_classification_localized(tag_t ico, int attribute_id, const char* locale, int count,
                                            const char* const* values);
/* The format of an attribute number (KLZ_describe_unct) and the keys and values of a list format. */
VL_API void VT_set_unct_format(int attribute_id, int format);
VL_API void VT_set_popup_definition(int format, int count, const char* const* keys, const char* const* values);
/* The index-th value of the attribute (null when it has none there; valid until the next change). */
VL_API const char* VT_classification_value(tag_t ico, int attribute_id, int index);
/* A unit of measure with its symbol (UNT_ask_symbol), and the unit of an item (0: each). */
VL_API tag_t VT_create_unit(const char* symbol);
VL_API void VT_set_unit_of_measure(tag_t item, tag_t unit);
VL_EXTERN_C_END
VL_EXTERN_C_BEGIN
/* The tag of the object's property of that name, as the platform hands it to a property's messages (issued
 * on first use; 0 for an unknown object). PPY_ask_owning_object maps it back. */
VL_API tag_t VT_property_tag(tag_t object, const char* prop);
VL_EXTERN_C_END

#endif
