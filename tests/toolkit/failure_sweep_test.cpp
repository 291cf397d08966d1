// The failure sweep of the object, user, preference, form, creation, workflow
// and date helpers (the harness is in failure_sweep.hpp).
#include <jolv/jolv_arrays.h>
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_clone_lists.h>
#include <jolv/jolv_dataset_copy.h>
#include <jolv/jolv_dates.h>
#include <jolv/jolv_error.h>
#include <jolv/jolv_altid.h>
#include <jolv/jolv_attachments.h>
#include <jolv/jolv_create_input.h>
#include <jolv/jolv_items.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_forms.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_image_export.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_related.h>
#include <jolv/jolv_status.h>
#include <jolv/jolv_condition_tasks.h>
#include <jolv/jolv_filters.h>
#include <jolv/jolv_job_attachments.h>
#include <jolv/jolv_release_levels.h>
#include <jolv/jolv_session.h>
#include <jolv/jolv_status_conditions.h>
#include <jolv/jolv_users.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/kdb.h>
#include <velmora/testing.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "arg_list.hpp"
#include "clone_list_files.hpp"
#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;
using jolvtest::read_file;

// The setting read_handler_arguments needs: a preference "P", an object of type "ArgSource" with
// the value "mode" in its property "a", and a job whose root task carries that object. Each name
// here is repeated in the argument list of that function, so a change on one side has to be made
// on the other as well.
void with_handler_sources(World& w) {
    VT_define_type("ArgSource", "WorkspaceObject", "WorkspaceObject");
    tag_t root = NULLTAG;
    VT_create_job("job", &root);
    // The call under test gets this sub-task, while the source object hangs on the root. The
    // attachment is therefore found only by going from the task up to the root of its job.
    w.task = VT_create_sub_task(root, "do-task");
    tag_t source = VT_create_workspace_object("ArgSource", "source");
    VT_attach(root, source, 1);
    VT_set_prop_string(source, "a", "mode");
    // The second value has the form of an argument source itself and names the type of the object
    // attached above. Reading the preference thus yields both a plain argument and a further
    // "-args_from" entry.
    const char* pref[] = {"-x=pref", "-args_from_type=ArgSource"};
    VT_set_preference("P", 2, pref);
}

// Asks for the arguments with one plain flag and three kinds of source: the preference "P", the
// attribute "a" and the target attachments. The status is handed back unchanged, and the argument
// array is released on success and on failure alike, so that a run that breaks off half-way leaves
// nothing behind.
int read_handler_arguments(World& w) {
    jolvtest::ArgList list{"-flag", "-args_from_pref=P", "-args_from_attrs=a", "-args_from_att=target"};
    int count = 0;
    char** args = nullptr;
    tag_t root = NULLTAG;
    int rc = GetArgumentsFromPrefAndWorkflow(w.task, &root, list.get(), &count, &args);
    // The list release is used only if there is a first string. An array without one, or the null
    // pointer that args starts with, goes to HPA_free in the other branch.
    if (args && args[0]) VL_free_strings(args);
    else HPA_free(args);
    return rc;
}

// Writes the list that the JOLV_read_assylist entry opens under the same name, "rl.txt" in w.dir.
// The separator preference is part of the setting because the ids in the list, "A/1", "B/2" and
// "C/1", are written with that slash.
void with_release_list(World& w) {
    const char* separator[] = {"/"};
    VT_set_preference("FLColumnCatIVFSeparatorPref", 1, separator);
    // One item with a dataset line after it, then a second item with more columns filled, among
    // them the status "Released". The reader thus meets the header, both kinds of line and short
    // as well as long item lines in one file.
    jolvtest::write_file(w.dir + "/rl.txt", clonetest::header_line() + clonetest::item_line(0, "A/1") +
                                                clonetest::dataset_line("ds", "UGMASTER") +
                                                clonetest::item_line(1, "B/2", "C/1", "", "Released"));
}

// Builds the table: a name, a set-up, the call to test and the rule for its result, then, where
// needed, a reason, an expected status and a list of platform calls the reason speaks of. The
// lambdas capture nothing, so a set-up can pass objects to its call only through the World. Every
// call must give a status and release what it was handed even when it fails, which is why the out
// pointers start as null. In the lists of calls each name is followed by a space, the last one
// too.
std::vector<SweepCase> cases() {
    return {
        {"JOLV_addElement", [](World& w) { w.folder = VT_create_workspace_object("Folder", "f"); },
         [](World& w) {
             // A count of 0 with a null array is the empty list, so the call has to get the memory
             // for its first element itself.
             int count = 0;
             tag_t* array = nullptr;
             int rc = JOLV_addElement(w.folder, &count, &array);
             return free_tags(rc, array);
         },
         Rule::Fails},
        {"JOLV_removeElement", [](World& w) { w.folder = VT_create_workspace_object("Folder", "f"); },
         [](World& w) {
             // The call gets the address of the array and may replace it, so the array is taken
             // from the HPA heap and not from the stack. It holds two tags and the first is
             // removed, which leaves one element, w.folder + 1, and not an empty list.
             int count = 2;
             auto* array = static_cast<tag_t*>(HPA_alloc(2 * sizeof(tag_t)));
             // This allocation is a platform call as well and can come back empty. Returning 1
             // reports that as a failure; going on would write the two tags through a null
             // pointer.
             if (!array) return 1;
             array[0] = w.folder;
             // A second value that differs from the first by construction. No object is created
             // for it here, as the removal only needs two tags that can be told apart.
             array[1] = w.folder + 1;
             int rc = JOLV_removeElement(w.folder, &count, &array);
             return free_tags(rc, array);
         },
         Rule::Fails},
        {"JOLV_excludeObjects", [](World& w) { w.folder = VT_create_workspace_object("Folder", "f"); },
         [](World& w) {
             // Two tags go in and one of them is excluded, so w.folder + 1 remains and the result
             // list is not empty. Both input lists live on the stack, and only the list handed out
             // is released.
             tag_t tags[] = {w.folder, w.folder + 1};
             tag_t exclude[] = {w.folder};
             int count = 0;
             tag_t* out = nullptr;
             int rc = JOLV_excludeObjects(2, tags, 1, exclude, &count, &out);
             return free_tags(rc, out);
         },
         Rule::Fails},
        {"JOLV_isObjectOfClass", with_item,
         [](World& w) {
             bool answer = false;
             return JOLV_isObjectOfClass(w.rev, "ItemRevision", &answer);
         },
         Rule::Fails},
        {"JOLV_isObjectOfTypeExt", with_item,
         [](World& w) {
             bool answer = false;
             return JOLV_isObjectOfTypeExt(w.rev, "ItemRevision", &answer, true);
         },
         Rule::Fails},
        {"JOLV_kdb_ask_class_name_of_instance", with_item,
         [](World& w) {
             char name[64] = "";
             return JOLV_kdb_ask_class_name_of_instance(w.rev, name);
         },
         Rule::GoesOn, "the result is always 0; a failure is only logged by the wrapper"},
        {"ListAllClassAttributes", [](World&) {},
         [](World&) {
             // The class is defined inside the call because its tag is needed as the first
             // argument and the set-up stores nothing. Count and capacity both start at 0 to match
             // the null list.
             int count = 0, capacity = 0;
             tag_t* ids = nullptr;
             int rc = ListAllClassAttributes(VT_define_class("ItemRevision", nullptr), &count, &ids, &capacity);
             return free_tags(rc, ids);
         },
         Rule::GoesOn, "the result is always 0; a failure is only logged by the wrapper"},
        {"JOLV_ART_find_rev", with_item,
         [](World&) {
             tag_t rev = NULLTAG;
             return JOLV_ART_find_rev("A/1", "B", &rev);
         },
         Rule::Fails},
        {"JOLV_ask_attachment_type",
         [](World& w) {
             // The item comes first because the relation starts at its revision. The folder is the
             // other end, and the call is then given both ends and asked for the type that joins
             // them.
             with_item(w);
             w.folder = VT_create_workspace_object("Folder", "f");
             VT_relate(w.rev, w.folder, "ROMB_reference");
         },
         [](World& w) {
             tag_t type = NULLTAG;
             char name[64];
             return JOLV_ask_attachment_type(w.rev, w.folder, &type, name);
         },
         Rule::GoesOn, "the relation queries are checked with the long form and the result is always 0"},
        {"JOLV_isItemReplica",
         [](World& w) {
             with_item(w);
             // Two sites are known, the local one is 1 and the item belongs to 2. As owner and
             // local site differ, the call has a foreign item to judge and not one for which the
             // question is settled at once.
             VT_define_site(1, "local");
             VT_define_site(2, "remote");
             VT_set_local_site(1);
             VT_set_owning_site(w.item, 2);
         },
         [](World& w) {
             bool replica = false;
             return JOLV_isItemReplica(w.item, &replica);
         },
         Rule::Fails},
        {"JOLV_ask_latest_status", with_statuses,
         [](World& w) {
             char name[33];
             return JOLV_ask_latest_status(w.folder, name);
         },
         Rule::Fails},
        {"JOLV_ask_status", with_statuses,
         [](World& w) {
             int count = 0;
             JOLV_ReleaseStatusInfo* records = nullptr;
             int rc = JOLV_ask_status(w.folder, &count, &records);
             // The records are released before the status is returned, whatever that status is.
             // After a call that handed out nothing, this gets the null pointer set above.
             HPA_free(records);
             return rc;
         },
         Rule::Fails},
        {"JOLV_ask_status_names", with_statuses,
         [](World& w) {
             int count = 0;
             char** names = nullptr;
             int rc = JOLV_ask_status_names(w.folder, &count, &names);
             return free_texts(rc, count, names);
         },
         Rule::Fails},
        {"JOLV_checkObjectStatus", with_statuses,
         [](World& w) {
             bool has = false;
             return JOLV_checkObjectStatus(w.folder, &has);
         },
         Rule::Fails},
        {"JOLV_splitItemString", [](World&) {},
         [](World&) {
             int count = 0;
             char** words = nullptr;
             // The last part is quoted and holds the separator itself, so the text covers plain
             // words as well as a quoted one. The words are not compared here; the entry looks at
             // the status alone.
             int rc = JOLV_splitItemString("a;b;\"c;d\"", ";", &count, &words);
             return free_texts(rc, count, words);
         },
         Rule::Fails},
        {"JOLV_CopyString", [](World&) {},
         [](World&) {
             char* copy = JOLV_CopyString("text");
             HPA_free(copy);
             // The function gives a pointer and no status, so a null pointer is turned into 1 to
             // have something the rule can be applied to. The entries for JOLV_string_append and
             // getTmpDir do the same.
             return copy ? 0 : 1;
         },
         Rule::Fails},
        {"JOLV_string_append", [](World&) {},
         [](World&) {
             char* text = JOLV_CopyString("head");
             // The first copy can fail as well. Leaving here with 1 keeps a null text from being
             // handed to the append and still counts as a failed run.
             if (!text) return 1;
             char* grown = JOLV_string_append(&text, "tail");
             // The append gets the address of text and can put a new pointer there, so text is
             // what has to be released afterwards. The returned pointer serves only as the sign of
             // success and is not freed as a second buffer.
             HPA_free(text);
             return grown ? 0 : 1;
         },
         Rule::Fails},
        {"getTmpDir", [](World&) {},
         [](World&) {
             char* dir = nullptr;
             getTmpDir(&dir);
             HPA_free(dir);
             return dir ? 0 : 1;
         },
         Rule::Fails},
        {"JOLV_getDefaultJobRoot", [](World&) {},
         [](World&) {
             char* root = nullptr;
             // This one has a real status, so unlike in the entry before it the pointer is not
             // used to tell success from failure.
             int status = JOLV_getDefaultJobRoot(&root);
             HPA_free(root);
             return status;
         },
         Rule::Fails},
        {"JOLV_buildFileName", with_item,
         [](World& w) {
             char out[256];
             return JOLV_buildFileName(w.rev, "/tmp", out, "txt");
         },
         Rule::GoesOn, "a failing id query leaves that id empty and the name is built without it"},
        {"JOLV_buildFileNameNew", with_item,
         [](World& w) {
             char out[256];
             return JOLV_buildFileNameNew(w.rev, "/tmp", out, "txt", false, 3);
         },
         Rule::GoesOn, "a failing id query leaves that id empty and the name is built without it"},
        {"JOLV_ExtendPathVar", [](World&) {},
         [](World&) {
             // The variable with its two percent signs and the slash makes 18 characters, and the
             // 250 letters bring the path to 268 before the variable is replaced. The output
             // buffer has 512, and its size is not passed on, so the answer "too long" comes from
             // a limit inside the function.
             std::string path = "%JOLV_SWEEP_LONG%/" + std::string(250, 'x');
             char out[512];
             return JOLV_ExtendPathVar(path.c_str(), out);
         },
         Rule::SameAsClean, "a path too long gives 2010, whether the error stack takes the error or not",
         JOLV_PATH_TOO_LONG},
        {"JOLV_list_errors", [](World&) {},
         [](World&) { return JOLV_list_errors(7); }, Rule::Fails},
        {"JOLV_ReportLastQdkError", [](World&) {},
         [](World&) {
             JOLV_ReportLastQdkError(515142);
             return 0;
         },
         Rule::GoesOn, "it reports what it can and has no result"},
        {"JOLV_TRACE_TAG", with_item,
         [](World& w) {
             JOLV_TRACE_TAG("tag %s\n", w.rev);
             return 0;
         },
         Rule::GoesOn, "a trace line has no result"},
        {"OutputError", [](World&) {},
         [](World&) { return OutputError(false, 919301, 3, nullptr, "bad %s", "thing"); },
         Rule::Fails},
        {"JOLV_RealCopyDataset", with_pdf,
         [](World& w) {
             tag_t copy = NULLTAG;
             return JOLV_RealCopyDataset(w.dataset, "A-100/1", &copy);
         },
         Rule::Fails},
        {"JOLV_exportImage", with_pdf,
         [](World& w) {
             char path[JOLV_EXPORT_PATH_SIZE];
             // The call takes the directory with its closing slash and in a writable buffer, so
             // w.dir is copied and the slash added. If the directory name were too long, snprintf
             // would cut it and not write past the end.
             std::snprintf(path, sizeof path, "%s/", w.dir.c_str());
             tag_t list[] = {w.dataset};
             return JOLV_exportImage(list, 1, path, "PDF_Reference", "no", w.rev);
         },
         Rule::Fails,
         "failures of the reference look-ups and of the file export are only logged (a failing look-up skips the "
         "dataset); the id and name queries return their status",
         0, "DSK_ask_dataset_ref_count DSK_find_dataset_named_ref FXR_export_file "},
        {"GetArgumentsFromPrefAndWorkflow", with_handler_sources, read_handler_arguments, Rule::Fails},
        {"JOLV_read_assylist", with_release_list,
         [](World& w) {
             JOLV_assylist_entry* last = nullptr;
             int rc = JOLV_read_assylist((w.dir + "/rl.txt").c_str(), &last);
             // The reader hands out the last entry and the tree is released from its top, so the
             // way up has to be gone first. After a failed read the same two calls are made with
             // whatever last holds then, at the least the null it starts with.
             clonetest::free_tree(clonetest::top_of(last));
             return rc;
         },
         Rule::Fails},
        {"JOLV_GetPreferenceArray",
         [](World&) {
             const char* values[] = {"a", "b"};
             VT_set_preference("P", 2, values);
         },
         [](World&) {
             int count = 0;
             char** values = nullptr;
             int rc = JOLV_GetPreferenceArray("P", &count, &values);
             return free_texts(rc, count, values);
         },
         Rule::Fails},
        {"JOLV_GetPreferenceValue",
         [](World&) {
             const char* values[] = {"a", "b"};
             VT_set_preference("P", 2, values);
         },
         [](World&) {
             char* value = nullptr;
             // The preference holds "a" and "b" while the default is "d", so the value handed out
             // would show where it came from. Only the status is returned; the value is released
             // unseen.
             int rc = JOLV_GetPreferenceValue("P", &value, "d");
             HPA_free(value);
             return rc;
         },
         Rule::Fails},
        {"JOLV_GetAttachedObjs",
         [](World& w) {
             with_item(w);
             w.folder = VT_create_workspace_object("Folder", "f");
             VT_relate(w.rev, w.folder, "ROMB_reference");
         },
         [](World& w) {
             // The set-up relates exactly one folder to the revision under the same relation name,
             // so a clean run has a list to build and to hand out.
             int count = 0;
             tag_t* objects = nullptr;
             int rc = JOLV_GetAttachedObjs(w.rev, "ROMB_reference", &count, &objects);
             return free_tags(rc, objects);
         },
         Rule::Fails},
        // Revisions a minute apart on the stand-in's clock: C has two earlier ones, and a failure in the walk
        // hands out those found before it. The array is the process heap's.
        {"JOLV_getPreviousItemRevisions",
         [](World& w) {
             // The clock counts milliseconds and has to be set before the item is built. Revision
             // "A" falls on 1467536700000, "B" on 1467536760000 and "C" on 1467536820000, so no
             // two share a time and the order of age is beyond doubt.
             VT_set_clock(1467536700000LL);
             VT_item_t built = VT_build_item("Item", "P/1", "Part", "A");
             // Decision D-TST-010: a minute apart on the stand-in's clock, so C has two earlier revisions.
             VT_advance_clock(60000);
             VT_add_revision(built.item, "B");
             VT_advance_clock(60000);
             // The run asks from w.rev, so this has to be the youngest revision. With "B" kept
             // here there would be one earlier revision and the expected count of 2 would no
             // longer hold.
             w.rev = VT_add_revision(built.item, "C");
         },
         [](World& w) {
             int count = 0;
             tag_t* revisions = nullptr;
             int rc = JOLV_getPreviousItemRevisions(w.rev, &count, &revisions);
             // The count is compared only after a success. A run that breaks off in the walk may
             // have found none or one of the two, and its count is then no error of the test.
             if (rc == 0) {
                 EXPECT_EQ(count, 2) << "the revisions before C";
             }
             // Decision D-TST-010: the array is the process heap's (free), not HPA_free.
             std::free(revisions);
             return rc;
         },
         Rule::Fails},
        {"JOLV_get_string_pref",
         [](World&) {
             const char* values[] = {"a"};
             VT_set_preference("P", 1, values);
         },
         [](World&) {
             char* value = nullptr;
             // When the value cannot be read, the default "d" is handed out and the status does
             // not tell, as the reason of this entry says. A caller that must know the difference
             // cannot get it from rc.
             int rc = JOLV_get_string_pref(VL_preference_site, "P", &value, "d");
             HPA_free(value);
             return rc;
         },
         Rule::Fails,
         "the result is the status of the module's initialization; a value that cannot be read hands out the "
         "default",
         0, "CFG_ask_char_value "},
        {"JOLV_GetWorkflowAttachments",
         [](World& w) {
             tag_t root = NULLTAG;
             VT_create_job("job", &root);
             w.task = VT_create_sub_task(root, "t");
             // The two objects are attached with the types 1 and 3, the same two the run asks for
             // in one call. The result is thus gathered over more than one type, and a failure can
             // fall on the first or on the second. Both hang on the root, while the call gets the
             // sub-task.
             VT_attach(root, VT_create_workspace_object("Folder", "f"), 1);
             VT_attach(root, VT_create_workspace_object("Folder", "g"), 3);
         },
         [](World& w) {
             int types[] = {1, 3};
             int count = 0;
             tag_t* list = nullptr;
             int rc = JOLV_GetWorkflowAttachments(w.task, 2, types, &count, &list);
             return free_tags(rc, list);
         },
         Rule::Fails},
        {"JOLV_GetMasterForm", with_item,
         [](World& w) {
             tag_t form = NULLTAG;
             return JOLV_GetMasterForm(w.rev, &form);
         },
         Rule::Fails},
        {"JOLV_DateAskCurrentDateAsString", [](World&) {},
         [](World&) {
             char* text = nullptr;
             int rc = JOLV_DateAskCurrentDateAsString(&text);
             HPA_free(text);
             return rc;
         },
         Rule::Fails},
        {"JOLV_FRM_ask_value", with_sheet,
         [](World& w) {
             // The length passed on is 7, one less than the buffer, which leaves a byte for the
             // terminating zero. Whoever changes one of the two numbers has to change the other.
             char buffer[8];
             int copied = 0;
             return JOLV_FRM_ask_value(w.folder, "note", 7, buffer, &copied);
         },
         Rule::Fails},
        {"JOLV_FRM_set_value",
         [](World& w) {
             with_sheet(w);
             PRV_lock(w.folder);  // the caller's lock, taken before the calls are counted
         },
         [](World& w) { return JOLV_FRM_set_value(w.folder, "qty", "4"); },
         Rule::Fails},
        {"JOLV_GetNamedRefForm", with_signoff_data,
         [](World& w) {
             tag_t form = NULLTAG;
             return JOLV_GetNamedRefForm(w.dataset, "SignoffForm", &form, true);
         },
         Rule::Fails, "clearing the absent reference's error and the closing refreshes are not checked", 0,
         "DGN_clear_last_error PRV_refresh "},
        {"JOLV_FRM_describe", with_release_info,
         [](World& w) {
             char* name = nullptr;
             // The names, the second names, the lengths and the values are parallel arrays that
             // share this one count, so the count has to stay untouched until the last of them is
             // released.
             int count = 0, *lengths = nullptr;
             char **names = nullptr, **names2 = nullptr, **values = nullptr;
             int rc = JOLV_FRM_describe(w.folder, &name, &count, &names, &names2, &lengths, &values);
             HPA_free(name);
             HPA_free(lengths);
             // The first two lists are released with 0 in place of the status because the result
             // of these calls is dropped. Only the last release gets rc and passes it on as the
             // result of the entry.
             free_texts(0, count, names);
             free_texts(0, count, names2);
             return free_texts(rc, count, values);
         },
         Rule::Fails, "the status is that of the last field read; a failed read leaves an empty value", 0,
         "PRV_UIF_ask_value "},
        {"JOLV_createForm", with_sheet,
         [](World&) {
             tag_t form = NULLTAG;
             return JOLV_createForm("f1", "Sheet", "desc", &form);
         },
         Rule::Fails},
        {"JOLV_ELO_create_ext", [](World&) { VT_define_property("Item Master", "REV.object_desc", PRV_string, false); },
         [](World&) {
             // Names and values are parallel, and the 1 in the call is the length of both. The
             // name has to be spelled as in the set-up, which defines just this property on "Item
             // Master"; the type given to the call must match too.
             const char* names[] = {"REV.object_desc"};
             const char* values[] = {"whole"};
             tag_t form = NULLTAG;
             return JOLV_ELO_create_ext("f1", "d1", "Form", "Item Master", 1, names, values, &form, true);
         },
         Rule::Fails},
        {"JOLV_FOLDER_create", [](World&) {},
         [](World&) {
             tag_t folder = NULLTAG;
             return JOLV_FOLDER_create("docs", "all docs", "Folder", &folder, true);
         },
         Rule::Fails},
        {"JOLV_FRM_create", [](World&) {},
         [](World&) {
             tag_t form = NULLTAG;
             return JOLV_FRM_create("sheet", "", "Item Master", &form, true);
         },
         Rule::Fails},
        {"JOLV_FRM_create_ext", [](World&) {},
         [](World&) {
             const char* names[] = {"object_desc"};
             const char* values[] = {"by pair"};
             tag_t form = NULLTAG;
             return JOLV_FRM_create_ext("sheet2", "given", "Item Master", 1, names, values, &form, true);
         },
         Rule::Fails},
        {"JOLV_ART_create_item_ext", [](World&) {},
         [](World&) {
             // Four objects are handed out by one call: the item, its revision and a form for
             // each. The pair count is 0, so null is given for the names and the values.
             tag_t item = NULLTAG, rev = NULLTAG, itemForm = NULLTAG, revForm = NULLTAG;
             return JOLV_ART_create_item_ext("4711", "shaft", "", "A", 0, nullptr, nullptr, &item, &rev, &itemForm,
                                             &revForm, true);
         },
         Rule::Fails},
        {"JOLV_ART_create_item", [](World&) {},
         [](World&) {
             tag_t item = NULLTAG, rev = NULLTAG;
             return JOLV_ART_create_item("1", "n", "Part", "A", &item, &rev, true);
         },
         Rule::Fails},
        {"JOLV_ART_create_rev_ext", with_item,
         [](World& w) {
             // One pair is written to the new revision, so the run goes through the steps that set
             // a property as well as those that create. The entry for JOLV_ART_create_rev does
             // without the pair.
             const char* names[] = {"object_desc"};
             const char* values[] = {"next"};
             tag_t rev = NULLTAG, form = NULLTAG;
             return JOLV_ART_create_rev_ext(w.item, "C", "next", 1, names, values, &rev, &form, true);
         },
         Rule::Fails},
        {"JOLV_ART_create_rev", with_item,
         [](World& w) {
             tag_t rev = NULLTAG;
             return JOLV_ART_create_rev(w.item, "C", &rev, true);
         },
         Rule::Fails},
        {"JOLV_AID_create",
         [](World& w) {
             with_item(w);
             VT_define_identifier_type("IdentifierX");
             // Here w.folder holds the identifier context and not a folder; the World's fields are
             // used for whatever object an entry needs. The run passes it on as the context,
             // beside the item and the revision.
             w.folder = VT_create_identifier_context("ERP");
         },
         [](World& w) {
             tag_t id = NULLTAG, rev = NULLTAG;
             return JOLV_AID_create("E-1", "E-1/A", "erp", "erp id", "IdentifierX", w.item, w.rev, w.folder, &id, &rev,
                                    true);
         },
         Rule::Fails},
        {"JOLV_identify_user_and_group", with_login,
         [](World&) {
             tag_t user = NULLTAG, group = NULLTAG;
             return JOLV_identify_user_and_group("anna", "dba", &user, &group);
         },
         Rule::GoesOn, "the result is always 0; a missing user or group is a null tag"},
        {"JOLV_ask_ownership", with_login,
         [](World& w) {
             tag_t owner = NULLTAG, group = NULLTAG;
             return JOLV_ask_ownership(w.rev, &owner, &group);
         },
         Rule::Fails},
        {"JOLV_verify_state_and_lock_of_object", with_login,
         [](World& w) { return JOLV_verify_state_and_lock_of_object(w.rev); }, Rule::GoesOn,
         "the result is always 0; the failures are logged"},
        {"JOLV_Test_KDB_instance_isNew", with_login,
         [](World& w) {
             bool is_new = false;
             return JOLV_Test_KDB_instance_isNew(w.rev, &is_new);
         },
         Rule::Fails},
        {"JOLV_ask_login", with_login,
         [](World&) {
             // Each buffer has the size its name may reach and one more for the terminating zero.
             // The call is not told the sizes, so they have to follow the platform's constants.
             char user[URG_user_id_size_c + 1], group[URG_group_name_size_c + 1], role[URG_role_name_size_c + 1];
             return JOLV_ask_login(user, group, role);
         },
         Rule::Fails},
        {"JOLV_GetFirstAttachedObj",
         [](World& w) {
             with_item(w);
             w.folder = VT_create_workspace_object("Folder", "f");
             VT_relate(w.rev, w.folder, "ROMB_reference");
         },
         [](World& w) {
             tag_t first = NULLTAG;
             return JOLV_GetFirstAttachedObj(w.rev, "ROMB_reference", &first, false);
         },
         Rule::Fails},
        {"JOLV_findFolderUnique", [](World& w) { w.folder = VT_create_workspace_object("Folder", "docs"); },
         [](World&) {
             // The run searches by the name "docs" and does not use the tag the set-up keeps. One
             // folder of that name is created there, so the name given here has to stay the same.
             tag_t folder = NULLTAG;
             int count = 0;
             return JOLV_findFolderUnique("docs", &folder, &count);
         },
         Rule::Fails, "the search record is cleared and searched without looking at the statuses", 0,
         "ELM_clear_search_criteria "},
        {"JOLV_add_target_objects", with_job,
         [](World& w) {
             tag_t objects[] = {w.rev};
             return JOLV_add_target_objects(w.task, 1, objects);
         },
         Rule::Fails},
        {"JOLV_add_reference_objects", with_job,
         [](World& w) {
             tag_t objects[] = {w.rev};
             return JOLV_add_reference_objects(w.task, 1, objects);
         },
         Rule::Fails},
        {"JOLV_remove_attachments", with_job,
         [](World& w) {
             tag_t objects[] = {w.folder};
             return JOLV_remove_attachments(w.task, 1, objects);
         },
         Rule::Fails},
        {"JOLV_ask_target_objects", with_job,
         [](World& w) {
             int count = 0;
             tag_t* objects = nullptr;
             int rc = JOLV_ask_target_objects(w.task, &count, &objects);
             return free_tags(rc, objects);
         },
         Rule::Fails},
        {"JOLV_find_release_level", with_job,
         [](World& w) {
             tag_t level = NULLTAG;
             return JOLV_find_release_level(w.task, "L1", &level);
         },
         Rule::Fails},
        {"JOLV_ask_current_release_level", with_job,
         [](World& w) {
             tag_t level = NULLTAG;
             char name[129];
             return JOLV_ask_current_release_level(w.task, &level, name);
         },
         Rule::Fails},
        {"JOLV_ask_reviewers", with_job,
         [](World& w) {
             int count = 0;
             tag_t* members = nullptr;
             int rc = JOLV_ask_reviewers(w.task, "L1", &count, &members);
             return free_tags(rc, members);
         },
         Rule::Fails},
        {"JOLV_get_condition_task_by_name", with_job,
         [](World& w) {
             tag_t task = NULLTAG;
             return JOLV_get_condition_task_by_name(w.task, "C", &task);
         },
         Rule::Fails},
        {"JOLV_set_named_condition_task_result", with_job,
         [](World& w) { return JOLV_set_named_condition_task_result(w.task, "C", JOLV_QDKWKF_CONDITION_RESULT_TRUE); },
         Rule::Fails},
        {"JOLV_DateAskCurrentDateTimeAsString", [](World&) {},
         [](World&) {
             char* text = nullptr;
             int rc = JOLV_DateAskCurrentDateTimeAsString(&text);
             HPA_free(text);
             return rc;
         },
         Rule::Fails},
        {"JOLV_DateDateToString", [](World&) {},
         [](World&) {
             char* text = nullptr;
             // A fixed date makes the text the same in every run, unlike in the entries for the
             // current date, which depend on the clock.
             int rc = JOLV_DateDateToString(date_s{2016, 6, 3, 9, 5, 0}, &text, "%d.%m.%Y", "-");
             HPA_free(text);
             return rc;
         },
         Rule::Fails},
        {"CheckObjStatus",
         [](World& w) {
             // The object gets the status "Released" and no "Approved". Of the two conditions in
             // the run one names the status that is there and the other, marked with "!", the one
             // that is not, so both forms are gone through.
             w.folder = VT_create_workspace_object("ItemRevision", "part1");
             VT_add_release_status(w.folder, "Released", date_s{2016, 6, 3, 9, 5, 0});
         },
         [](World& w) {
             // The conditions are passed as writable char pointers, which a literal cannot give.
             // The strings own the text and the array only points into them, so they have to live
             // until the call is over.
             std::string released = "Released", approved = "!Approved";
             char* conditions[] = {&released[0], &approved[0]};
             bool answer = false;
             return CheckObjStatus(w.folder, true, 2, conditions, &answer);
         },
         Rule::Fails},
    };
}

// The whole table is handed over at once. A further helper needs an entry in cases() and no change
// here.
SWEEP_IN_PARTS(FailureSweep, EveryPlatformCallFailingInTurn, 4, 1) { sweep(cases()); }

}  // namespace
