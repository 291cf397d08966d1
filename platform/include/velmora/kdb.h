/* KDB: persistent objects, their classes and attributes, instance state and
 * locks, sites; and the session (logged-in user, group, dates). */
#ifndef VELMORA_KDB_H
#define VELMORA_KDB_H
#include <velmora/base.h>

/* ---- Objects: classes, attributes, instances, locks, sites ---------------- */

/* Instance states of KDB_ask_instance_state. The stand-in answers the first four: a saved object not
 * loaded, loaded, loaded with this session's modify lock, and a new (never saved) object; it keeps no
 * selection and no separate modified state. */
#define KDB_inst_is_not_loaded 7001
#define KDB_inst_is_loaded 7002
#define KDB_inst_is_loaded_for_modify 7003
#define KDB_inst_is_new 7004
#define KDB_inst_is_modified 7005
#define KDB_inst_is_selected 7006
#define KDB_inst_is_selected_modified 7007

/* Lock kinds: the answers of KDB_ask_instance_lock (KDB_modify_lock for the lock this session holds on
 * the object, KDB_read_lock for a lock another session holds, whom KDB_who_locked_instance names) and
 * the lock modes of KDB_refresh_instances. */
#define KDB_no_lock 0
#define KDB_modify_lock 1
#define KDB_read_lock 2

/* Statuses of the object calls. */
#define KDB_invalid_tag 7007       /* the tag denotes no existing object */
#define KDB_class_not_found 7009
#define KDB_attr_not_found 7011
#define KDB_not_loadable 7013      /* a stub of an object held at another site */
#define KDB_not_locked_for_change 7005
#define KDB_locked_by_other 33030

VL_EXTERN_C_BEGIN
VL_API int KDB_class_id_of_class(const char* class_name, tag_t* class_id);
VL_API int KDB_class_of_instance(tag_t object, tag_t* class_id);
VL_API int KDB_name_of_class(tag_t class_id, char** name); /* HPA */
/* True when class_id descends from ancestor (a class is no descendant of itself). */
VL_API int KDB_is_descendant(tag_t ancestor, tag_t class_id, bool* answer);
/* The application name (HPA), a descriptor (the number of ancestors) and the
 * class's own attribute ids (HPA, in definition order; null when none).
 * flags and reserved are accepted and unused. */
VL_API int KDB_describe_class(tag_t class_id, int flags, void* reserved, char** app_name, int* descriptor,
                              int* attr_count, tag_t** attr_ids);
/* All ancestors, nearest first (HPA; null when none). */
VL_API int KDB_superclasses_of_class(tag_t class_id, int* count, tag_t** parents);
/* The id of an attribute of the class or one of its ancestors. */
VL_API int KDB_attr_id_of_attr(const char* class_name, const char* attr_name, tag_t* attr_id);

/* Deleted and unknown tags are not valid. */
VL_API bool KDB_is_tag_valid(tag_t tag);
VL_API int KDB_instance_exists(tag_t tag, bool* exists);
VL_API int KDB_ask_instance_state(tag_t object, int* state);
VL_API int KDB_ask_instance_lock(tag_t object, int* lock);
/* Who holds the lock: user id and node (HPA each, empty texts when nobody does) and since when. */
VL_API int KDB_who_locked_instance(tag_t object, char** user_id, date_s* when, char** node);
/* Re-reads the saved state of each object; KDB_modify_lock also takes the lock. class_id is unused. */
VL_API int KDB_refresh_instances(int count, const tag_t* objects, tag_t class_id, int lock_mode);
/* The objects that can be loaded here (HPA, null when none): stubs and invalid tags are left out. */
VL_API int KDB_load_instances_possible(int count, const tag_t* objects, int* loadable_count, tag_t** loadable);

/* Reference attributes: the position of a value in the object's attribute (-1 when absent), and the
 * removal of count values from position index of a list attribute of any kind of each object (the
 * objects must be locked for change). */
VL_API int KDB_ask_index_of_tag(tag_t object, tag_t attr_id, tag_t value, int* index);
VL_API int KDB_remove_from_attr(int n_objects, const tag_t* objects, tag_t attr_id, int index, int count);

/* Sites: the local site's id, the site object of an id (0 when unknown) and the
 * owning site object of an object (0 for an object of the local site). */
VL_API int KDB_site_id(int* site_id);
VL_API int KDB_lookup_imc(int site_id, tag_t* site);
VL_API int KDB_location_of_instance(tag_t object, tag_t* owning_site);
VL_EXTERN_C_END
/* ---- End of objects ------------------------------------------------------- */

/* ==== Session: logged-in user, group, administrator flag, environment settings, dates, UIDs ==== */

/* Value types of argument records (VL_argument_t). */
#define KDB_int 2005
#define KDB_string 2008

/* Settings of KDB_set_env_info. */
#define KDB_bypass_attr_update 1

VL_EXTERN_C_BEGIN
/* The logged-in user's name (HPA text) and tag. */
VL_API int KDB_get_user(char** name, tag_t* user);
/* The logged-in user's id (HPA text). */
VL_API int KDB_get_user_id(char** id);
/* The current group's name (HPA text) and tag. */
VL_API int KDB_ask_group(char** name, tag_t* group);
VL_API int KDB_is_user_sa(logical* answer);
/* KDB_bypass_attr_update (keep modification data when saving) needs a system
 * administrator with bypass on. */
VL_API int KDB_set_env_info(int setting, logical flag, int number, double real, tag_t tag, const char* text);
/* answer 1 when a is later than b, 0 when equal, -1 when earlier. */
VL_API int KDB_compare_dates(date_s a, date_s b, int* answer);
/* The empty date (day 0). */
VL_API date_s KDB_null_date(void);
/* The 14-character persistent id of an issued tag (HPA text). */
VL_API int KDB_tag_to_uid(tag_t tag, char** uid);
VL_EXTERN_C_END

/* ==== End of the session part ==== */

/* ==== Enquiries: the database's instances of a class whose reference attribute holds a tag ==== */

/* Comparison of KDB_enquiry_set_tag_expr: the attribute equals the tag (a list attribute holds it). */
#define KDB_enquiry_equal 1
/* The attribute that stands for the instance itself in a select list. */
#define KDB_enquiry_puid "PUID"

#define KDB_enquiry_exists 7031      /* an enquiry of that id is alive */
#define KDB_enquiry_not_found 7032   /* no live enquiry (or expression) of that id */

VL_EXTERN_C_BEGIN
/* A new enquiry under the caller's id, alive until KDB_enquiry_delete. */
VL_API int KDB_enquiry_create(const char* enquiry_id);
/* Columns of the report: KDB_enquiry_puid or reference attributes of the class (7009, 7011). */
VL_API int KDB_enquiry_add_select_attrs(const char* enquiry_id, const char* class_name, int count,
                                        const char* const* attrs);
/* A named expression: the class's attribute compared with the tag (7009, 7011). */
VL_API int KDB_enquiry_set_tag_expr(const char* enquiry_id, const char* expr_id, const char* class_name,
                                    const char* attr_name, int comparison, tag_t value);
/* The expression that chooses the rows. */
VL_API int KDB_enquiry_set_where_expr(const char* enquiry_id, const char* expr_id);
/* Saved instances of the selected class and its descendants that fit the where expression, in creation
 * order: report[row][column] holds the selected tags; one HPA block (null when no row). */
VL_API int KDB_enquiry_execute(const char* enquiry_id, int* rows, int* columns, tag_t*** report);
VL_API int KDB_enquiry_delete(const char* enquiry_id);
VL_EXTERN_C_END

/* ==== End of enquiries ==== */

/* ---- Instances of a class: enquiry, creation, attribute values, save, delete ---- */
VL_EXTERN_C_BEGIN
/* The saved instances of the class and its descendants in creation order (HPA, null when none);
 * with loaded_only set only those loaded in this session. */
VL_API int KDB_instances_of_class(tag_t class_id, logical loaded_only, int* count, tag_t** instances);
/* A new, unsaved instance of the class (its type is the type of the class's name when there is one). */
VL_API int KDB_create_instance(tag_t class_id, tag_t* instance);
/* An attribute's value: is_null when it holds none (the text is then null), is_empty for an empty
 * text. The text is HPA. */
VL_API int KDB_ask_attr_string(tag_t instance, tag_t attr_id, char** value, logical* is_null, logical* is_empty);
VL_API int KDB_ask_attr_int(tag_t instance, tag_t attr_id, int* value, logical* is_null, logical* is_empty);
/* Sets the attribute of each instance; a saved instance must be locked by this session (7005). */
VL_API int KDB_set_attr_string(int count, const tag_t* instances, tag_t attr_id, const char* value);
VL_API int KDB_set_attr_int(int count, const tag_t* instances, tag_t attr_id, int value);
/* Saves each instance (a saved one needs this session's lock); keep_lock keeps (or, for a new
 * instance, takes) this session's lock, else the lock is given up. */
VL_API int KDB_save_instances(int count, const tag_t* instances, logical keep_lock);
/* Deletes each instance; a saved one needs this session's lock. */
VL_API int KDB_delete_instances(int count, const tag_t* instances);
/* KDB_refresh_instances without a class: re-reads the saved state; KDB_modify_lock takes the lock
 * (33030 when another session holds it), KDB_no_lock gives this session's lock up. */
VL_API int KDB_refresh_instances_any_class(int count, const tag_t* instances, int lock_mode);
VL_EXTERN_C_END
/* ---- End of instances of a class ------------------------------------------ */

/* Enquiries: the instances of a class (and its subclasses) whose string attribute
 * compares with a value. A value is compared as a value, never read as a query. */
#define KDB_is_equal_to 1
#define KDB_unknown_operator 7025
VL_EXTERN_C_BEGIN
/* A new enquiry under its id (an id in use gives KDB_enquiry_exists; an id of its own, apart from KDB_enquiry_create). */
VL_API int KDB_create_enquiry_on_string(const char* enquiry_id, tag_t class_id, tag_t attr_id, int op,
                                        const char* value);
/* The hits in creation order (HPA, null when none). */
VL_API int KDB_execute_enquiry(const char* enquiry_id, int* count, tag_t** objects);
/* Removes every enquiry of the session. */
VL_API int KDB_delete_enquiries(void);

/* List attributes by attribute id: the number of values, and count values from index,
 * with arrays (HPA) that flag null and empty entries. */
VL_API int KDB_length_of_attr(tag_t object, tag_t attr_id, int* length);
VL_API int KDB_ask_attr_strings(tag_t object, tag_t attr_id, int index, int count, char*** values,
                                logical** is_null, logical** is_empty);
VL_API int KDB_ask_attr_tags(tag_t object, tag_t attr_id, int index, int count, tag_t** values, logical** is_null,
                             logical** is_empty);
VL_EXTERN_C_END

/* ---- Attribute lists and dates, referencers ------------------------------------ */
/* Where KDB_referencers_of_instance looks. */
#define KDB_in_ds_and_db 9003
VL_EXTERN_C_BEGIN
/* For these writes an attribute id names the attribute of that name on the instance's class too (an id
 * of WorkspaceObject's "date_released" serves a ReleaseStatus, which has one of its own). */
/* Writes of each instance; a saved instance must be locked by this session (7005). */
VL_API int KDB_append_attr_tags(int n_instances, const tag_t* instances, tag_t attr_id, int count,
                                const tag_t* values);
VL_API int KDB_set_attr_date(int n_instances, const tag_t* instances, tag_t attr_id, date_s value);
/* The attribute holds no value afterwards. */
VL_API int KDB_set_attr_null(int n_instances, const tag_t* instances, tag_t attr_id);
/* The instances whose tag attributes hold the tag (levels are 1, where codes KDB_in_ds_and_db), and their
 * classes, once each; every array HPA (null when none). */
VL_API int KDB_referencers_of_instance(tag_t instance, int levels, int where, int* n_instances, tag_t** instances,
                                       int** instance_levels, int** instance_where, int* n_classes, tag_t** classes,
                                       int** class_levels, int** class_where);
VL_EXTERN_C_END
/* ---- End of attribute lists and dates, referencers ----------------------------- */
/* The user id of a user (HPA text); 515146 for a tag that is no user. */
VL_EXTERN_C_BEGIN
VL_API int KDB_ask_user_id(tag_t user, char** id);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The first tag of a tag attribute (the null tag, with is_null set, when it holds none). */
VL_API int KDB_ask_attr_tag(tag_t instance, tag_t attr_id, tag_t* value, logical* is_null, logical* is_empty);
/* The names of the attributes of the ids, in the order given (one packed HPA block, freed with one
 * HPA_free; null for none); KDB_attr_not_found for an id that names no attribute. */
VL_API int KDB_describe_attrs(int count, const tag_t* attr_ids, char*** names);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* Whether the instance is loaded in this session. */
VL_API int KDB_is_loaded(tag_t instance, logical* loaded);
/* Loads the instances, whatever their classes, with the lock mode (KDB_no_lock or KDB_modify_lock). */
VL_API int KDB_load_instances_any_class(int count, const tag_t* instances, int lock_mode);
VL_EXTERN_C_END

/* Whether the object is one the platform reports as held in its cache (test control: VT_set_cached). */
VL_EXTERN_C_BEGIN
VL_API int KDB_is_cached(tag_t object, bool* cached);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The session's current group member (as URG_ask_current_groupmember answers). */
VL_API int KDB_ask_member(tag_t* member);
VL_EXTERN_C_END

/* An object that other objects still refer to (its revision anchor aside) is not deleted. */
#define KDB_instance_referenced 7035
/* ---- Enquiries: text comparisons and the and of two expressions ---- */
/* Combination of KDB_enquiry_set_expr: both expressions hold. */
#define KDB_enquiry_and 2
VL_EXTERN_C_BEGIN
/* An expression: the attribute's saved text equals the value, or (KDB_enquiry_not_equal) differs from it
 * ("object_type": the object's type name; a text held by nothing counts as ""). */
VL_API int KDB_enquiry_set_string_expr(const char* enquiry_id, const char* expr_id, const char* class_name,
                                       const char* attr_name, int comparison, const char* value);
/* An expression that holds where both named expressions hold (7032 for an unknown one). */
VL_API int KDB_enquiry_set_expr(const char* enquiry_id, const char* expr_id, const char* left_expr_id,
                                int combination, const char* right_expr_id);
VL_EXTERN_C_END

/* KDB_append_attr_tags, KDB_set_attr_date and KDB_set_attr_null on a saved object that the session's user may not
   write (owned by another user, WRITE granted to neither its user, group nor role), with neither bypass on. */
#define KDB_no_write_access 7036

/* ---- Tags as texts ---- */
VL_EXTERN_C_BEGIN
/* The printable text of a tag (HPA): its persistent id, as KDB_tag_to_uid gives it. */
VL_API int KDB_tag_to_string(tag_t tag, char** text);
/* The object a text of KDB_tag_to_string stands for; 0 (and status 0) for a text that names none. */
VL_API int KDB_string_to_tag(const char* text, tag_t* tag);
VL_EXTERN_C_END

/* ---- Enquiries: joins and the entries of list attributes ---- */
/* Comparison of KDB_enquiry_set_string_expr: the text differs. */
#define KDB_enquiry_not_equal 3
VL_EXTERN_C_BEGIN
/* In the expressions a class that is the select class or one above it stands for the selected instance; any
 * other class, and an alias, is a table of its own whose candidates (saved instances, list entries) the
 * joins tie to it. A row of the report is one selected instance for which some choice of those fits. */
/* A join: the two tables' attributes share a value (a list attribute holds the other's value; "PUID" is the
 * instance itself). */
VL_API int KDB_enquiry_set_join_expr(const char* enquiry_id, const char* expr_id, const char* table,
                                     const char* attr_name, int comparison, const char* other_table,
                                     const char* other_attr_name);
/* An alias of a list attribute of the class: a table with one entry per list position, attributes "PUID"
 * (the owning instance), "PSEQ" (the position from 0) and "PVAL" (the value). */
VL_API int KDB_enquiry_set_pseudo_calias(const char* enquiry_id, const char* class_name, const char* list_attr_name,
                                         const char* alias);
VL_EXTERN_C_END

/* ---- batch process: session end ---- */
VL_EXTERN_C_BEGIN
/* Whether a user is logged in. */
VL_API int KDB_is_running(logical* running);
VL_API int KDB_logout(logical flag);
/* Ends the database module: a batch process's site file is written back (velmora/qdk.h). */
VL_API int KDB_exit_module(void);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* Whether the object may be changed now: a new object, or one this session holds the modify lock of. */
VL_API int KDB_modifiable(tag_t object, logical* locked);
VL_EXTERN_C_END

#endif
