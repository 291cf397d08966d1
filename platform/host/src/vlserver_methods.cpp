// vlserver's platform messages in their argument layouts. Each layout takes the object the message
// runs on and the words after it, and hands the actions the arguments the platform hands them:
//   save     OBJECT[,new]   the object's tag, the one-byte logical "is new" (read as int); the object is
//                           locked for the message and saved and released after it, as the platform's save
//   revise   SOURCE,ID      the platform makes the item's new revision ID (named ITEM/ID in the site), then
//                           hands over the source revision, the new id and a pointer to the new revision
//   deepcopy NEW,OPERATION[,COPIED]...  the new revision, the operation text, three placeholders (null), a
//                           pointer to the number of copied objects and a pointer to their array
//   saveas   SOURCE,ID,REV  the platform makes the new item ID of the source's item type with its revision REV
//                           (named ID/REV in the site), then hands over the source revision, the new item id,
//                           the new revision id, the new item's name and description and a pointer to the new
//                           revision
//   delete   OBJECT         the object's tag; the canned methods and actions of the message run before the
//                           platform's own delete; what they pushed is printed, and whether the object is gone
//   setvalue OBJECT,TEXT   (the message of a property, TYPE.PROPERTY) the object is locked, the text set
//                           and saved, then the actions get the property's tag and the text; the lock is
//                           given back after them; the dispatcher requests the actions made are printed
// After a revise or deep copy the new revision's related objects are printed; after every message the jobs
// the object is a target of (its process stages), with their template and targets.
#include "vlserver_methods.hpp"

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/testing.h>
#include <velmora/knd.h>
#include <velmora/prv.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_requests.h>
#include <velmora/testing_workflow.h>
#include <velmora/vlhost.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <sstream>
#include <vector>

namespace vlserver {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    std::string field;
    while (std::getline(in, field, separator)) fields.push_back(field);
    return fields;
}

tag_t named(const Site& site, const std::string& name) {
    auto it = site.objects.find(name);
    return it == site.objects.end() ? NULLTAG : it->second;
}

int run_save(const std::string& type, tag_t object, const std::vector<std::string>& words) {
    const bool is_new = words.size() > 1 && words[1] == "new";
    int rc = PRV_refresh(object, true);
    if (rc == 0) rc = VLH_call_method(type.c_str(), nullptr, "save", object, object, is_new ? 1 : 0);
    if (rc == 0) rc = PRV_save(object);
    PRV_refresh(object, false);
    return rc;
}

// The revision's secondary objects: relation type, name and type of each.
void print_related(const std::string& name, tag_t revision) {
    int count = 0;
    LNK_relation_t* relations = nullptr;
    LNK_list_secondary_objects(revision, NULLTAG, &count, &relations);
    for (int i = 0; i < count; ++i) {
        char* relation = nullptr;
        char* object = nullptr;
        char* type = nullptr;
        KND_ask_name2(relations[i].relation_type, &relation);
        PRV_ask_value_string(relations[i].secondary, "object_name", &object);
        PRV_ask_value_string(relations[i].secondary, "object_type", &type);
        std::printf("related  %s %s: %s (%s)\n", name.c_str(), relation ? relation : "?", object ? object : "",
                    type ? type : "");
        HPA_free(relation);
        HPA_free(object);
        HPA_free(type);
    }
    HPA_free(relations);
}

// The jobs among the object's process stages: name, template and the root task's targets.
void print_jobs(const std::string& name, tag_t object) {
    int count = 0;
    tag_t* stages = nullptr;
    PRV_ask_value_tags(object, "process_stage_list", &count, &stages);
    for (int i = 0; i < count; ++i) {
        char* job = nullptr;
        char* used = nullptr;
        tag_t process_template = NULLTAG, root = stages[i], job_tag = NULLTAG;  // the list holds root tasks
        if (WKF_ask_job(root, &job_tag) != 0) job_tag = NULLTAG;
        PRV_ask_value_string(job_tag, "object_name", &job);
        PRV_ask_value_tag(job_tag, "process_template", &process_template);
        if (process_template) PRV_ask_value_string(process_template, "object_name", &used);
        std::printf("job      %s: \"%s\" from %s, targets", name.c_str(), job ? job : "", used ? used : "?");
        const tag_t* targets = nullptr;
        if (job_tag)
            for (int t = 0, n = VT_attachments(root, WKF_target_attachment, &targets); t < n; ++t) {
                char* shown = nullptr;
                PRV_ask_value_string(targets[t], "object_string", &shown);
                std::printf(" %s", shown ? shown : "?");
                HPA_free(shown);
            }
        std::printf("\n");
        HPA_free(job);
        HPA_free(used);
    }
    HPA_free(stages);
}

int run_revise(Site& site, const std::string& type, tag_t source, const std::vector<std::string>& words) {
    if (words.size() < 2) return -1;
    tag_t item = NULLTAG;
    char item_id[ART_id_size + 1] = "";
    if (ART_ask_item_of_rev(source, &item) != 0 || ART_ask_id(item, item_id) != 0) return -1;
    tag_t revision = VT_add_revision(item, words[1].c_str());
    const std::string name = std::string(item_id) + "/" + words[1];
    site.objects[name] = revision;
    int rc = VLH_call_method(type.c_str(), nullptr, "revise", source, source, words[1].c_str(), &revision);
    print_related(name, revision);
    print_jobs(name, revision);
    return rc;
}

int run_save_as(Site& site, const std::string& type, tag_t source, const std::vector<std::string>& words) {
    if (words.size() < 3) return -1;
    tag_t item = NULLTAG;
    char* item_type = nullptr;
    if (ART_ask_item_of_rev(source, &item) != 0 || PRV_ask_value_string(item, "object_type", &item_type) != 0)
        return -1;
    VT_item_t made = VT_build_item(item_type, words[1].c_str(), words[1].c_str(), words[2].c_str());
    HPA_free(item_type);
    if (made.rev_count < 1) return -1;
    tag_t revision = made.revs[0];
    const std::string name = words[1] + "/" + words[2];
    site.objects[name] = revision;
    int rc = VLH_call_method(type.c_str(), nullptr, "saveas", source, source, words[1].c_str(), words[2].c_str(),
                             words[1].c_str(), "", &revision);
    print_jobs(name, revision);
    return rc;
}

int run_deep_copy(const Site& site, const std::string& type, tag_t revision, const std::vector<std::string>& words) {
    if (words.size() < 2) return -1;
    std::vector<tag_t> copied;
    for (size_t i = 2; i < words.size(); ++i) copied.push_back(named(site, words[i]));
    int count = static_cast<int>(copied.size());
    tag_t* objects = copied.data();
    int rc = VLH_call_method(type.c_str(), nullptr, "deepcopy", revision, revision, words[1].c_str(), nullptr, nullptr,
                             nullptr, &count, &objects);
    print_related(words[0], revision);
    print_jobs(words[0], revision);
    return rc;
}

int run_delete(const std::string& type, tag_t object) {
    int errors_before = VT_error_count();
    int rc = VLH_call_method(type.c_str(), nullptr, "delete", object, object);
    for (int i = errors_before; i < VT_error_count(); ++i)
        std::printf("         error %d (severity %d) %s\n", VT_error_code(i), VT_error_severity(i),
                    VT_error_text(i) ? VT_error_text(i) : "");
    std::printf("         %s\n", VT_is_saved(object) ? "kept" : "deleted");
    return rc;
}

std::string object_name(tag_t object) {
    char* name = nullptr;
    PRV_ask_value_string(object, "object_name", &name);
    std::string s = name ? name : "?";
    HPA_free(name);
    return s;
}

// The dispatcher requests made from the index on: provider, service, type, objects and arguments.
void print_requests_from(int first) {
    for (int i = first; i < VT_request_count(); ++i) {
        const VT_request_t* r = VT_request(i);
        std::printf("request  %s.%s %s priority %d:", r->provider, r->service, r->request_type ? r->request_type : "",
                    r->priority);
        for (int k = 0; k < r->object_count; ++k)
            std::printf(" %s/%s", object_name(r->primary_objects[k]).c_str(),
                        object_name(r->secondary_objects[k]).c_str());
        for (int k = 0; k < r->argument_count; ++k) std::printf(" %s", r->arguments[k]);
        std::printf("\n");
    }
}

int run_set_value(const std::string& type_and_prop, tag_t object, const std::vector<std::string>& words) {
    size_t dot = type_and_prop.find('.');
    if (dot == std::string::npos || words.size() < 2) return -1;
    const std::string type = type_and_prop.substr(0, dot), prop = type_and_prop.substr(dot + 1);
    const int requests = VT_request_count();
    int rc = PRV_refresh(object, true);
    if (rc == 0) rc = PRV_set_value_string(object, prop.c_str(), words[1].c_str());
    if (rc == 0) rc = PRV_save(object);
    if (rc == 0)
        rc = VLH_call_method(type.c_str(), prop.c_str(), "PROP_set_value_string", object, VT_property_tag(object, prop.c_str()),
                             words[1].c_str());
    PRV_refresh(object, false);
    print_requests_from(requests);
    return rc;
}

bool show(const Site& site, const std::string& text) {
    std::vector<std::string> f = split(text, ':');
    if (f.size() != 2) return false;
    char* value = nullptr;
    int rc = PRV_UIF_ask_value(named(site, f[0]), f[1].c_str(), &value);
    if (rc == 0) std::printf("value    %s.%s = \"%s\"\n", f[0].c_str(), f[1].c_str(), value ? value : "");
    else std::printf("value    %s.%s: status %d\n", f[0].c_str(), f[1].c_str(), rc);
    HPA_free(value);
    return true;
}

}  // namespace

bool run_method_step(Site& site, const MethodStep& step) {
    if (step.show) return show(site, step.text);
    std::vector<std::string> f = split(step.text, ':');
    if (f.size() != 3) return false;
    std::vector<std::string> words = split(f[2], ',');
    if (words.empty()) return false;
    tag_t object = named(site, words[0]);
    int rc = 0;
    if (f[0] == "save") {
        rc = run_save(f[1], object, words);
        print_jobs(words[0], object);
    }
    else if (f[0] == "revise") rc = run_revise(site, f[1], object, words);
    else if (f[0] == "deepcopy") rc = run_deep_copy(site, f[1], object, words);
    else if (f[0] == "saveas") rc = run_save_as(site, f[1], object, words);
    else if (f[0] == "delete") rc = run_delete(f[1], object);
    else if (f[0] == "setvalue") rc = run_set_value(f[1], object, words);
    else return false;
    std::printf("method   %s on %s %s: status %d\n", f[0].c_str(), f[1].c_str(), words[0].c_str(), rc);
    return true;
}

}  // namespace vlserver
