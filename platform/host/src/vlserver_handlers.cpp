// vlserver --handler / --rule: one handler call on the site's job, with what a user would look at
// afterwards: the root task's attachments, the status or decision and the error stack.
#include "vlserver_handlers.hpp"

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/occ.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_arg_list.hpp>
#include <velmora/testing_publication.h>
#include <velmora/testing_requests.h>
#include <velmora/vlhost.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace vlserver {
namespace {

constexpr int kCompleteAction = 4;  // the task action the handlers run under (a rule: the one proposed)
constexpr int kSubProcessAttachment = 8;  // the root task of a sub-process started from the job

// Null for a type without a name here; print_attachments then labels it by number, so a type 77
// shows as "type 77".
const char* attachment_kind(int type) {
    switch (type) {
        case WKF_target_attachment: return "target";
        case WKF_reference_attachment: return "reference";
        case WKF_signoff_attachment: return "signoff";
        case WKF_release_status_attachment: return "release status";
        case kSubProcessAttachment: return "sub-process";
        default: return nullptr;
    }
}

// The text a dataset keeps under its reference "Text", line by line (nothing for other objects).
void print_text_reference(tag_t object) {
    // Only the first reference named "Text" is printed, then the loop returns. References without
    // a name are skipped before the comparison, since a std::string can't be built from a null
    // pointer.
    for (int i = 0; i < VT_dataset_ref_count(object); ++i) {
        const char* name = nullptr;
        tag_t file = VT_dataset_ref(object, i, &name, nullptr);
        if (!name || std::string(name) != "Text") continue;
        const char* stored = VT_file_stored_path(file);
        std::ifstream in(stored ? stored : "");
        std::string line;
        while (std::getline(in, line)) std::printf("      | %s\n", line.c_str());
        return;
    }
}

// What a user looks at of a view revision (its precise flag) and of a snapshot folder (what it holds).
void print_structure_details(tag_t object) {
    char type[ELM_type_size + 1] = "";
    // An object whose type can't be asked gets no detail lines; its own line has already been
    // printed by print_attachments.
    if (ELM_ask_object_type(object, type) != 0) return;
    if (std::string(type) == "PSBOMViewRevision") {
        bool precise = false;
        if (OCC_ask_is_bvr_precise(object, &precise) == 0) std::printf("      | %s\n", precise ? "precise" : "imprecise");
    } else if (std::string(type) == "Snapshot") {
        const tag_t* contents = nullptr;
        int n = VT_get_prop_tags(object, "contents", &contents);
        // Copied before the loop because shown() makes further platform calls, and the array
        // behind contents is only lent until then.
        std::vector<tag_t> held(contents, contents + n);
        for (tag_t t : held) std::printf("      | holds %s\n", shown(t).c_str());
    }
}

// A task is no workspace object: it is shown as the root task of its job.
std::string root_task_shown(tag_t task) {
    tag_t job = NULLTAG;
    char name[ELM_name_size + 1] = "";
    // The name is asked only once the job is known. If either call fails the tag itself is shown,
    // for instance "task 57", so the attachment still gets a line.
    if (WKF_ask_job(task, &job) != 0 || ELM_ask_name(job, name) != 0) return "task " + std::to_string(task);
    return std::string("root task of the job ") + name;
}

// The word in when is both the printed label and a switch: only "after" adds the text of datasets,
// so a handler's log is shown once, as it stands when the handler is done. Changing the word in
// run_handler would silence that text.
void print_attachments(const char* when, tag_t root_task) {
    const tag_t* objects = nullptr;
    const int* types = nullptr;
    int n = VT_all_attachments(root_task, &objects, &types);
    std::printf("  %s: %d attachment%s\n", when, n, n == 1 ? "" : "s");
    // The arrays are the stand-in's until its next call: take copies first.
    std::vector<tag_t> tags(objects, objects + n);
    std::vector<int> kinds(types, types + n);
    for (int i = 0; i < n; ++i) {
        const char* kind = attachment_kind(kinds[i]);
        std::string label = kind ? kind : "type " + std::to_string(kinds[i]);
        // The attached tag is a task here, so it must not reach shown() or the detail printers,
        // which ask for a workspace object.
        if (kinds[i] == kSubProcessAttachment) {
            std::printf("    %-15s %s\n", label.c_str(), root_task_shown(tags[i]).c_str());
            continue;
        }
        std::printf("    %-15s %s\n", label.c_str(), shown(tags[i]).c_str());
        print_structure_details(tags[i]);
        if (std::string(when) == "after") print_text_reference(tags[i]);
    }
}

void print_error_stack() {
    int n = VT_error_count();
    std::printf("  error stack: %d entr%s\n", n, n == 1 ? "y" : "ies");
    for (int i = 0; i < n; ++i)
        std::printf("    %d (severity %d) %s\n", VT_error_code(i), VT_error_severity(i), VT_error_text(i));
}

}  // namespace

// The dispatcher requests from index first on: provider and service, priority, objects and arguments.
void print_requests(int first) {
    // The caller takes first from VT_request_count() before its call. With 3 requests before and 5
    // after, n is 2 and the loop prints indexes 3 and 4; older requests stay out of the report.
    int n = VT_request_count() - first;
    if (n <= 0) return;
    std::printf("  dispatcher requests: %d\n", n);
    for (int i = first; i < VT_request_count(); ++i) {
        const VT_request_t* r = VT_request(i);
        std::printf("    %s.%s priority %d%s%s\n", r->provider, r->service, r->priority,
                    r->request_type ? " type " : "", r->request_type ? r->request_type : "");
        for (int k = 0; k < r->object_count; ++k) {
            std::printf("      primary   %s\n", shown(r->primary_objects[k]).c_str());
            // The two object arrays run in parallel: entry k of one belongs to entry k of the
            // other, and a zero secondary tag means the primary has no partner.
            std::printf("      secondary %s\n", r->secondary_objects[k] ? shown(r->secondary_objects[k]).c_str() : "none");
        }
        for (int k = 0; k < r->argument_count; ++k) std::printf("      argument  %s\n", r->arguments[k]);
    }
}

namespace {

// The publication records from index first on: the object and the site id.
void print_publications(int first) {
    int n = VT_publication_count() - first;
    if (n <= 0) return;
    std::printf("  published: %d\n", n);
    tag_t object = 0;
    int site = 0;
    // The count above serves only the heading; the loop itself ends when VT_publication finds no
    // record at index i.
    for (int i = first; VT_publication(i, &object, &site); ++i)
        std::printf("    %s at site %d\n", shown(object).c_str(), site);
}

// Any value other than go and no-go reads as "undecided".
const char* decision_name(WKF_decision_t decision) {
    return decision == WKF_go ? "go" : decision == WKF_nogo ? "no-go" : "undecided";
}

}  // namespace

// Falls back to the bare number, such as "object 57", when either the id or the type can't be
// asked, so callers can pass any tag and always get a printable text.
std::string shown(tag_t object) {
    char* id = nullptr;
    char type[ELM_type_size + 1] = "";
    std::string text;
    if (ELM_ask_object_id_string(object, &id) == 0 && ELM_ask_object_type(object, type) == 0)
        text = std::string(id ? id : "") + " (" + type + ")";
    else
        text = "object " + std::to_string(object);
    // Stands after both branches because the id may have been allocated even though asking for the
    // type then failed.
    HPA_free(id);
    return text;
}

namespace {
// The item of that id (one the calls and handlers may have made), 0 when there is none.
tag_t item_by_id(const std::string& id) {
    const char* keys[] = {"item_id"};
    const char* values[] = {id.c_str()};
    int count = 0;
    tag_t* items = nullptr;
    // The first match is taken when several items answer. The tag is copied out before the array
    // is freed, and items[0] is read only when the call succeeded with a count above zero.
    tag_t item = ART_find_items_by_key_attributes(1, keys, values, &count, &items) == 0 && count > 0 ? items[0] : 0;
    HPA_free(items);
    return item;
}
}  // namespace

void show_object(const Site& site, const std::string& name) {
    auto found = site.objects.find(name);
    // A name from the site file wins over an item id spelled the same.
    const tag_t object = found != site.objects.end() ? found->second : item_by_id(name);
    if (!object) {
        std::printf("object   %s: not in the site file\n", name.c_str());
        return;
    }
    char* objectName = nullptr;
    PRV_ask_value_string(object, "object_name", &objectName);
    std::string statuses;
    const tag_t* held = nullptr;
    int n = VT_get_prop_tags(object, "release_status_list", &held);
    std::vector<tag_t> tags(held, held + n);  // the stand-in's array, copied before further calls
    for (tag_t t : tags) {
        const char* status = VT_get_prop_string(t, "name");
        // The first status brings the heading and later ones only a comma: statuses A and B build
        // ", status A,B", and an object without a status adds nothing to its line.
        statuses += std::string(statuses.empty() ? ", status " : ",") + (status ? status : "?");
    }
    std::printf("object   %s: %s, name \"%s\"%s\n", name.c_str(), shown(object).c_str(),
                objectName ? objectName : "", statuses.c_str());
    HPA_free(objectName);
    std::fflush(stdout);
}

// The site is checked before the login, so the early returns leave no session open. Once past the
// checks the result is true even for an unregistered or failing handler, and main goes on with the
// next run; false makes main stop with exit code 1.
bool run_handler(const Site& site, const HandlerRun& run) {
    const std::string& job = run.job.empty() ? site.first_job : run.job;
    auto found = site.root_tasks.find(job);
    if (found == site.root_tasks.end() || site.users.empty()) {
        std::fprintf(stderr, "vlserver: %s needs a job%s%s and a user in the site file\n", run.name.c_str(),
                     job.empty() ? "" : " ", job.c_str());
        return false;
    }
    const tag_t root_task = found->second;
    tag_t task = root_task;
    if (!run.level.empty()) {
        // Level tasks are keyed by job and level together: level "Review" of job "J1" is looked up
        // as "J1/Review", so two jobs may use the same level name.
        auto level = site.level_tasks.find(job + "/" + run.level);
        if (level == site.level_tasks.end()) {
            std::fprintf(stderr, "vlserver: %s needs a review level %s of job %s in the site file\n", run.name.c_str(),
                         run.level.c_str(), job.c_str());
            return false;
        }
        task = level->second;
    }
    VT_login(site.users.front().c_str(), nullptr);
    std::printf("%s %s on job %s as %s\n", run.rule ? "rule    " : "handler ", run.name.c_str(), job.c_str(),
                site.users.front().c_str());
    if (!run.level.empty()) std::printf("  in the perform task of review level %s\n", run.level.c_str());
    for (const std::string& a : run.arguments) std::printf("  argument %s\n", a.c_str());
    // Both attachment lists are taken from the root task, even when the handler runs in the task
    // of a review level.
    print_attachments("before", root_task);
    // Has to live until the handler returns, as the calls below hand over what arguments.get()
    // gives.
    vtest::ArgList arguments(run.arguments);
    // Cleared after the "before" listing, so an error which that listing's own platform calls
    // might leave is not counted as the handler's.
    if (!run.keep_errors) DGN_clear_errors();
    // Both counts must be read before the handler is called; they are the starting indexes for
    // print_requests and print_publications.
    const int requests = VT_request_count(), publications = VT_publication_count();
    if (run.rule) {
        int status = 0;
        WKF_decision_t decision =
            VLH_call_rule_handler(run.name.c_str(), {task, kCompleteAction, arguments.get(), NULLTAG}, &status);
        // A rule's answer comes in two parts: the decision is the return value, while a missing
        // registration shows only in status, so status is looked at first.
        if (status == VLH_NOT_REGISTERED)
            std::printf("  not registered\n");
        else
            std::printf("  decision %s\n", decision_name(decision));
    } else {
        int status = VLH_call_action_handler(run.name.c_str(), {task, kCompleteAction, arguments.get()});
        if (status == VLH_NOT_REGISTERED)
            std::printf("  not registered\n");
        else
            std::printf("  status %d\n", status);
    }
    print_attachments("after", root_task);
    print_requests(requests);
    print_publications(publications);
    print_error_stack();
    std::fflush(stdout);
    // Ends the session opened above, so the next run logs in afresh; the listings before it still
    // run as the site's user.
    VT_logout();
    return true;
}

}  // namespace vlserver
