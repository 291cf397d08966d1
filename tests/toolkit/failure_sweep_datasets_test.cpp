// The failure sweep of the dataset helpers, the assembly-clone lists, clone log
// and start batch file, the object filters and the pattern helpers (the harness
// is in failure_sweep.hpp).
#include <jolv/jolv_clone_lists.h>
#include <jolv/jolv_clone_log.h>
#include <jolv/jolv_clone_start.h>
#include <jolv/jolv_datasets.h>
#include <jolv/jolv_filters.h>
#include <jolv/jolv_patterns.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "clone_list_files.hpp"
#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;
using jolvtest::write_file;

// The reason attached to each case built by filter_case, together with the name of the one call it
// excuses.
const char kStubTestCarriesOn[] =
    "the stub test ignores the status of its load query: an object it cannot ask about never matches, with status 0";

// Stores the text as a single value even if it contains blanks, as "v15 V16" does.
void set_pref(const char* name, const std::string& value) {
    const char* values[] = {value.c_str()};
    VT_set_preference(name, 1, values);
}

// A template file in the world's directory, named by the preference.
void with_template(World& w, const char* preference, const std::string& text) {
    // For the preference HDR the file is HDR.tpl in the world's directory, so templates of
    // different preferences do not overwrite each other.
    std::string path = w.dir + "/" + preference + ".tpl";
    write_file(path, text);
    set_pref(preference, path);
}

// The dataset and the file are not linked yet, so attaching the file takes the path that adds a
// reference.
void with_dataset_and_file(World& w) {
    w.dataset = VT_create_workspace_object("PDF", "Drawing");
    w.folder = VT_create_file_object("a.pdf", "pdf", FXR_binary_file);
}

// Two objects under the same relation make the writer go through its loop more than once, so
// failures in a later round are covered too.
void with_related_objects(World& w) {
    with_item(w);
    VT_relate(w.rev, VT_create_workspace_object("Text", "notes"), "ROMB_reference");
    VT_relate(w.rev, VT_create_workspace_object("Text", "drawing"), "ROMB_reference");
}

// A logged-in user, the release list rl.txt and the header template of the preference HDR.
void with_release_list_and_header(World& w) {
    with_login(w);
    // The same separator joins item and revision in the list line below, as in "P-1/A".
    set_pref("FLColumnCatIVFSeparatorPref", "/");
    set_pref("EloInsertNoSelectionsPref", "1");
    // The list needs its header line in front of the item line; the item P-1/A is to become N-1/B
    // with the name Top.
    write_file(w.dir + "/rl.txt", clonetest::header_line() + clonetest::item_line(1, "P-1/A", "N-1/B", "Top"));
    with_template(w, "HDR", "%%DEFAULT_CONTAINER%% %%INPUTASSY_ID%%/%%INPUTASSY_REV%% -> "
                            "%%OUTPUTASSY_ID%%/%%OUTPUTASSY_REV%% %%NEW_NAME%%\n");
}

// Supplies a template for each of the two item actions, since a tree with a CLONE and a RETAIN
// record needs both.
void with_item_templates(World& w) {
    with_template(w, "KRX_clone_itemtemplate", "clone %%ITEM_ID%%/%%ITEM_REV%% as %%NEW_ID%%/%%NEW_REV%%\n");
    with_template(w, "KRX_retain_itemtemplate", "retain %%ITEM_ID%%/%%ITEM_REV%%\n");
}

// The two templates use different placeholders for the dataset and the relation, so each belongs
// to its own writer.
void with_dataset_templates(World& w) {
    with_template(w, "KRX_clone_datasettemplate", "%%DATASET_NAME%% %%RELATION%% %%NEW_NAME%%\n");
    with_template(w, "KRX_retain_datasettemplate", "%%NQPARTNAME%% %%RELATIONNAME%% %%ITEM_ID%%\n");
}

// Both command forms: the version names 15 and 16, with action files on either side.
void with_start_settings(World& w) {
    set_pref("JOLV_nqversion", "v15 V16");
    set_pref("JOLV_nqclone_prg", "clone.exe");
    set_pref("JOLV_clonelogfile", w.dir + "/clone.log");
    // Both action files exist with one line each, so the writer really opens and copies from them
    // instead of skipping a missing file.
    write_file(w.dir + "/pre.txt", "set A=1\n");
    write_file(w.dir + "/post.txt", "del tmp\n");
    set_pref("JOLV_precloneactionfile", w.dir + "/pre.txt");
    set_pref("JOLV_postcloneactionsfile", w.dir + "/post.txt");
}

// Builds a record that the caller releases with std::free. The id and the action must fit the
// record's fixed text fields. The new id and revision are the same for each record, N-1 and B.
JOLV_assylist_entry* item_record(const char* id, const char* action, int level) {
    // The zeroed memory leaves the links to parent, child and neighbours null, so a single record
    // is already a complete tree.
    auto* record = static_cast<JOLV_assylist_entry*>(std::calloc(1, sizeof(JOLV_assylist_entry)));
    if (!record) return nullptr;
    record->level = level;
    std::strcpy(record->type, "ItemRev");
    std::strcpy(record->item_id, id);
    std::strcpy(record->item_rev, "A");
    std::strcpy(record->new_id, "N-1");
    std::strcpy(record->new_rev, "B");
    std::strcpy(record->action, action);
    return record;
}

// Runs a block writer into a file of the world's directory.
template <class Writer>
int into_stream(World& w, Writer writer) {
    FILE* out = std::fopen((w.dir + "/out.txt").c_str(), "w");
    if (!out) return 1;
    // The writers take the address of the stream pointer, while JOLV_write_assylist takes the
    // stream itself; its case unpacks the pointer first.
    int rc = writer(&out);
    std::fclose(out);
    return rc;
}

// A filter run on the folder of with_statuses (Released, then Approved as the latest).
using FilterCall = int (*)(tag_t object, bool* match);

// Wraps one filter call as a sweep case. Each filter runs on the same folder, and the match is
// thrown away because the sweep judges the status. A failing load query is excused by name, since
// the stub test then reports "no match" with status 0.
SweepCase filter_case(const char* function, FilterCall call) {
    return {function, with_statuses,
            [call](World& w) {
                bool match = false;
                return call(w.folder, &match);
            },
            Rule::Fails, kStubTestCarriesOn, 0, "KDB_load_instances_possible "};
}

const char kAttachCarriesOn[] =
    "the lock check answers 0 and only logs its state and lock-holder queries; without an existing object from "
    "the reference query the reference is added; the error text is only logged";
// The calls whose failure the reason above excuses. The names are separated by blanks, with one
// after the last name as well.
const char kAttachCarriesOnUnder[] =
    "KDB_ask_instance_state KDB_who_locked_instance DSK_ask_dataset_named_ref DGN_ask_error_text ";

// Shared by the two attach cases, which differ only in whether the dataset already holds a
// reference.
int attach_reference(World& w) { return JOLV_attachNamedReference(w.dataset, w.folder, "PDF_Reference"); }

// A case consists of its name, a setup that fills the world, the call under test and the rule for
// its status. Where a function carries on after certain failures, the reason and the names of
// those calls follow.
std::vector<SweepCase> dataset_cases() {
    return {
        {"JOLV_createDataset", [](World&) {},
         [](World&) {
             tag_t dataset = NULLTAG;
             return JOLV_createDataset("PDF", "D", "PDF_Reference", nullptr, nullptr, &dataset);
         },
         Rule::Fails},
        {"JOLV_attachNamedReference (added)", with_dataset_and_file, attach_reference, Rule::Fails,
         kAttachCarriesOn, 0, kAttachCarriesOnUnder},
        {"JOLV_attachNamedReference (replaced)",
         [](World& w) {
             // The dataset already has its file here, so attaching a second one takes the path
             // that replaces the reference.
             with_pdf(w);
             w.folder = VT_create_file_object("b.pdf", "pdf", FXR_binary_file);
         },
         attach_reference, Rule::Fails, kAttachCarriesOn, 0, kAttachCarriesOnUnder},
        {"JOLV_createRelation",
         [](World& w) {
             with_item(w);
             w.dataset = VT_create_workspace_object("Text", "T");
         },
         [](World& w) { return JOLV_createRelation(w.item, w.dataset, "ROMB_reference"); }, Rule::Fails},
        {"JOLV_findDatasetNamedRef", with_pdf,
         [](World&) {
             // The setup has to create the dataset under the name "Drawing", because this call
             // looks it up by name and not by tag.
             tag_t ref = NULLTAG;
             return JOLV_findDatasetNamedRef("Drawing", "PDF_Reference", &ref);
         },
         Rule::Fails},
    };
}

std::vector<SweepCase> clone_cases() {
    return {
        {"JOLV_write_info_about_relation", with_related_objects,
         [](World& w) {
             FXR_text_file_t file = nullptr;
             // The open call can be the failing one as well; its status is returned at once
             // because there is no file to close.
             if (int rc = FXR_open_text_file((w.dir + "/rl.txt").c_str(), &file)) return rc;
             int rc = JOLV_write_info_about_relation(w.rev, "ROMB_reference", "REF:", &file);
             // A failed close would leave the file open, so it is closed a second time, which
             // works because the injected failure is used up. For the same reason, returning this
             // status cannot hide an earlier one: the writer has succeeded if the close is what
             // fails.
             if (int closed = FXR_close_text_file(file)) {
                 FXR_close_text_file(file);  // only the one call fails
                 return closed;
             }
             return rc;
         },
         Rule::Fails},
        {"JOLV_create_clonelogheader", with_release_list_and_header,
         [](World& w) {
             // The third argument is the name of the preference, not a path; the setup stored the
             // template's path under it.
             return JOLV_create_clonelogheader((w.dir + "/rl.txt").c_str(), (w.dir + "/clone.log").c_str(), "HDR");
         },
         Rule::Fails},
        {"JOLV_write_assylist", with_item_templates,
         [](World& w) {
             JOLV_assylist_entry* top = item_record("P-1", "CLONE", 1);
             JOLV_assylist_entry* child = item_record("P-2", "RETAIN", 2);
             // The two records are linked in both directions, since code that walks the tree may
             // go down by child and back up by parent. If either allocation failed, the case
             // returns 1 without running the writer.
             if (top && child) {
                 top->child = child;
                 child->parent = top;
             }
             int rc = top && child ? into_stream(w, [top](FILE** out) { return JOLV_write_assylist(*out, top); }) : 1;
             // The records are freed one by one, also when only one of them could be made;
             // std::free accepts a null pointer.
             std::free(child);
             std::free(top);
             return rc;
         },
         Rule::Fails},
        {"JOLV_write_item", with_item_templates,
         [](World& w) {
             // The same writer serves any item template; the preference name in the last argument
             // selects it.
             return into_stream(w, [](FILE** out) { return JOLV_write_item(out, "P-1", "A", "KRX_retain_itemtemplate"); });
         },
         Rule::Fails},
        {"JOLV_write_replace_and_cloneitem", with_item_templates,
         [](World& w) {
             return into_stream(w, [](FILE** out) {
                 return JOLV_write_replace_and_cloneitem(out, "P-1", "A", "N-1", "B", "new", "KRX_clone_itemtemplate");
             });
         },
         Rule::Fails},
        {"JOLV_write_clonedataset", with_dataset_templates,
         [](World& w) {
             return into_stream(w, [](FILE** out) {
                 return JOLV_write_clonedataset(out, "P-1", "A", "gear.prt", "ROMB_reference", "N-1", "B", "nm");
             });
         },
         Rule::Fails},
        {"JOLV_write_retaindataset", with_dataset_templates,
         [](World& w) {
             return into_stream(w, [](FILE** out) {
                 return JOLV_write_retaindataset(out, "P-1", "A", "ROMB_rendering", "gear");
             });
         },
         Rule::Fails},
        {"JOLV_write_startbat", with_start_settings,
         [](World& w) {
             JOLV_assylist_entry* record = item_record("P-1", "CLONE", 1);
             if (!record) return 1;
             // The capture has to be ended before the case returns, whatever the status is, or the
             // next capture could not start.
             testing::internal::CaptureStdout();  // the two action paths are printed
             int rc = JOLV_write_startbat((w.dir + "/start.bat").c_str(), record);
             testing::internal::GetCapturedStdout();
             std::free(record);
             return rc;
         },
         Rule::Fails},
    };
}

std::vector<SweepCase> filter_cases() {
    return {
        {"EnsureNotStub", with_statuses,
         [](World& w) {
             // The answer is dropped on purpose. The status stays 0 even if the load query fails,
             // which is why this case uses the other rule.
             bool not_stub = false;
             return EnsureNotStub(w.folder, &not_stub);
         },
         Rule::GoesOn, "the result is always 0; an object whose load query fails counts as a stub"},
        filter_case("JOLV_ApplyRegExpFilterExt2 (patterns as given)",
                    [](tag_t object, bool* match) {
                        // The name pattern is anchored, so it fits only the full name "f". The two
                        // property names at the end say which properties the name and type
                        // patterns are applied to.
                        return JOLV_ApplyRegExpFilterExt2(object, "^f$", "Folder", "Released", match, false, false,
                                                          "object_name", "object_type");
                    }),
        filter_case("JOLV_ApplyRegExpFilterExt2 (negative status pattern)",
                    [](tag_t object, bool* match) {
                        // Without name and type patterns only the status is tested. The pattern
                        // accepts a text that does not begin with "Obsolete", which needs a
                        // look-ahead and so a different kind of match from a plain pattern.
                        return JOLV_ApplyRegExpFilterExt2(object, nullptr, nullptr, "^(?!Obsolete).*$", match, false,
                                                          false, nullptr, nullptr);
                    }),
        filter_case("JOLV_ApplyRegExpFilterExt (escaped, latest status)",
                    [](tag_t object, bool* match) {
                        // "Approved" is the latest status of the folder, so the filter still
                        // matches when only that one is considered.
                        return JOLV_ApplyRegExpFilterExt(object, "f", "Folder", "Approved", match, true, true);
                    }),
        filter_case("JOLV_ApplyRegExpFilter",
                    [](tag_t object, bool* match) { return JOLV_ApplyRegExpFilter(object, "f", "Fold", match); }),
        filter_case("JOLV_ApplyFilter",
                    [](tag_t object, bool* match) { return JOLV_ApplyFilter(object, "f", "Folder", match, false); }),
    };
}

// These helpers work on plain texts, so the setups are empty and leave the world as it is.
std::vector<SweepCase> pattern_cases() {
    return {
        {"ApplyRegexToString (as given)", [](World&) {},
         [](World&) {
             bool match = false;
             return ApplyRegexToString("gear1", "^gear[0-9]$", false, &match);
         },
         Rule::Fails},
        {"ApplyRegexToString (escaped)", [](World&) {},
         [](World&) {
             // Escaping first builds a second text from the pattern, which adds an allocation that
             // can fail beyond those of the case above.
             bool match = false;
             return ApplyRegexToString("a.b", "a.b", true, &match);
         },
         Rule::Fails},
        {"EscapeInString", [](World&) {},
         [](World&) {
             // Starts as null so that the free below has a defined pointer even if the call fails
             // before setting it. The input holds a dot and a backslash, both in the list of
             // characters to escape.
             char* escaped = nullptr;
             int rc = EscapeInString("a.b\\c", "*.+[]{}^$\\", &escaped, '\\');
             HPA_free(escaped);
             return rc;
         },
         Rule::Fails},
        {"regmatch_dup", [](World&) {},
         [](World&) {
             // Start offset 1 and end offset 3, the end not included, select "ab" from "xaby".
             regmatch_t group{1, 3};
             char* copy = regmatch_dup(&group, "xaby");
             HPA_free(copy);
             // The function returns no status, so a null copy is turned into 1 to fit the sweep's
             // rule.
             return copy ? 0 : 1;
         },
         Rule::Fails},
    };
}

std::vector<SweepCase> cases() {
    std::vector<SweepCase> all;
    // The four builders have the same signature, which lets them stand in one list. A new group of
    // cases is swept only once its builder is added here.
    for (auto group : {dataset_cases, clone_cases, filter_cases, pattern_cases}) {
        std::vector<SweepCase> more = group();
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}


// All the cases run inside this one test, so each has to set up the world it needs rather than
// rely on the case before it.
TEST_F(FailureSweep, DatasetAndListCallsFailingInTurn) { sweep(cases()); }

}  // namespace
