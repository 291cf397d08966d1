// The job-file writer: a new run folder, one job file per target and job type (or per job type in
// append mode), "jobtag.txt" and "options.txt".
#include "jolv_job_files.hpp"

#include <jolv/jolv_arrays.h>
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_staged_folder.hpp>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_whole_file.hpp>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/lnk.h>
#include <velmora/occ.h>
#include <velmora/prv.h>
#include <velmora/svt.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kFileNameSize = 256;

// The text handed out (HPA) as a string; the holder is emptied (it frees the text also when the copy unwinds).
std::string take(jolv::HpaText* text) {
    std::string copy = text->c_str();
    text->reset();
    return copy;
}

const char* yes_no(bool value) { return value ? "true" : "false"; }

// One "-key=value" line; the value is kept to one line. A failed write is remembered by the file.
void put(jolv::WholeFile& file, const char* key, std::string value) {
    jolv::blank_line_breaks(&value[0]);
    file.put(std::string("-") + key + "=" + value + "\n");
}

// The user whose group, mail and city a job file names.
struct ChosenUser {
    tag_t user = 0, group = 0, person = 0;
    std::string id_or_name, full_group, mail, city;
};

// What the long form reads of the workflow.
struct Workflow {
    tag_t job = 0, root_task = 0, group = 0, owner = 0, owner_person = 0;
    std::string owner_id, owner_person_name;
};

// The state of one run. Its files are made in the staged run folder, which shows up whole at the end.
struct Run {
    const JobFileRequest& request;
    Workflow workflow;
    std::vector<tag_t> targets;
    ChosenUser chosen;
    std::string job_status;
    std::string folder;
    int counter = 0;
    int status = 0;
    jolv::StagedFolder files;
    bool file_failed = false;  // a file of the run could not be made or written whole
};

// A job file of the run in the writing: the stream and its final path.
struct JobFile {
    jolv::WholeFile file;
    std::string path;
};

struct Attachment {
    tag_t object;
    tag_t relation_type;
};

int read_workflow(const JobFileRequest& request, Workflow* w, std::vector<tag_t>* targets) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> list;
    jolv::HpaText text;
    JOLV_TRACED_CALL(status, WKF_ask_job(request.task, &w->job));
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_root_task(w->job, &w->root_task));
    if (status == 0)
        JOLV_TRACED_CALL(status, WKF_ask_attachments(w->root_task, WKF_target_attachment, &count, list.out()));
    if (status == 0) targets->assign(list.get(), list.get() + count);
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_group(w->job, &w->group));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_owner(w->job, &w->owner));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_user_identifier2(w->owner, text.out()));
    w->owner_id = take(&text);
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_user_person(w->owner, &w->owner_person));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_person_name2(w->owner_person, text.out()));
    w->owner_person_name = take(&text);
    return status;
}

bool is_choice(const std::string& choice) {
    for (const char* word : {"JOBOWNER", "SIGNOFF", "true", "currentUserId", "currentUserName"})
        if (jolv::iequals(choice.c_str(), word)) return true;
    return false;
}

std::string person_attribute(tag_t person, const char* attribute, int* status) {
    char value[URG_person_attr_size_c + 1] = "";
    JOLV_TRACED_CALL(*status, URG_ask_person_attr(person, attribute, value));
    return value;
}

// Step 4: who the chosen user is, with its group's full name, id (or person name), city and mail.
int choose_user(const JobFileRequest& r, const Workflow& w, ChosenUser* c) {
    int status = 0;
    const char* choice = r.user_choice.c_str();
    if (r.long_form && jolv::iequals(choice, "JOBOWNER")) {
        c->user = w.owner;
        c->group = w.group;
        c->person = w.owner_person;
    } else if (r.long_form && (jolv::iequals(choice, "SIGNOFF") || jolv::iequals(choice, "true"))) {
        jolv::HpaText id;
        date_s when{};
        JOLV_cjfGetJobInfo(w.job, r.task, id.out(), &when, &c->user, &c->group);
    } else {
        tag_t member = NULLTAG;
        JOLV_TRACED_CALL(status, URG_ask_current_groupmember(&member));
        if (status == 0) JOLV_TRACED_CALL(status, URG_ask_groupmember_user(member, &c->user));
        if (status == 0) JOLV_TRACED_CALL(status, URG_ask_groupmember_group(member, &c->group));
    }
    jolv::HpaText text;
    if (status == 0 && c->group) {
        status = JOLV_getGroupFullName(c->group, text.out());
        c->full_group = take(&text);
        JOLV_TRACE("szFullGroupName = <%s>\n", c->full_group.c_str());
    }
    if (status == 0 && c->user) {
        if (!c->person) JOLV_TRACED_CALL(status, URG_ask_user_person(c->user, &c->person));
        if (status == 0 && jolv::iequals(choice, "currentUserName"))
            JOLV_TRACED_CALL(status, URG_ask_user_person_name2(c->user, text.out()));
        else if (status == 0)
            JOLV_TRACED_CALL(status, URG_ask_user_identifier2(c->user, text.out()));
        c->id_or_name = take(&text);
    }
    if (status == 0 && c->person && r.city) c->city = person_attribute(c->person, "PA2", &status);
    if (status == 0 && c->person && r.mail) c->mail = person_attribute(c->person, "PA9", &status);
    return status;
}

// Step 5: the type of the job's newest release status, else the text given.
int job_status_text(const JobFileRequest& r, const Workflow& w, std::string* text) {
    *text = r.job_status_text;
    if (!r.long_form || !r.state) return 0;
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> statuses;
    JOLV_TRACED_CALL(status, WKF_ask_release_statuses(w.job, &count, statuses.out()));
    if (status == 0 && count > 0) {
        char type[SVT_name_size + 1] = "";
        JOLV_TRACED_CALL(status, SVT_ask_release_status_type(statuses[count - 1], type));
        *text = type;
    }
    return status;
}

int refuse_run_folder(const std::string& folder) {
    JOLV_TRACE("ERROR:  FilePath:%s\n", folder.c_str());
    JOLV_ERROR("ERROR: Unable to create directory %s.\n", folder.c_str());
    DGN_store_error_s1(DGN_severity_error, kRunFolderNotCreated, "JOLV_createJobFile");
    return kRunFolderNotCreated;
}

// The run folder, claimed with one mkdir and staged (see jolv_staged_folder.hpp): a folder there already
// refuses the run.
int make_run_folder(Run& run) {
    jolv::HpaText name;  // freed also when the folder's path unwinds
    int status = JOLV_buildDirName(name.out());
    const std::string folder = run.request.destination + "/" + name.c_str();
    if (status != 0) return status;
    if (!run.files.create(folder, 0755)) return refuse_run_folder(folder);
    run.folder = folder;
    return 0;
}

// A file of the run that could not be made (opened: false) or written whole: the run leaves no file.
int refuse_file(Run& run, const std::string& path, bool opened, int reason) {
    run.file_failed = true;
    if (opened) jolv::log_file_not_written(path, reason);
    JOLV_ERROR("ERROR: File %s couldn't be created!\n", path.c_str());
    DGN_store_error(DGN_severity_error, kJobFileNotCreated);
    return kJobFileNotCreated;
}

int create_file(Run& run, const std::string& path, JobFile* file) {
    file->path = path;
    if (run.files.open(path, &file->file)) return 0;
    return refuse_file(run, path, false, errno);
}

// Closes the file in hand (if any): 1082 when it was not written whole.
int close_file(Run& run, JobFile* file) {
    if (!file->file.is_open()) return 0;
    JOLV_TRACE("close file\n");
    if (file->file.close()) return 0;
    return refuse_file(run, file->path, true, file->file.error());
}

// A new job file named after the target in the run folder (in append mode the one file of a job type, its
// folder and extension traced before its name).
int open_job_file(Run& run, tag_t target, JobFile* file) {
    char path[kFileNameSize] = "";
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_buildFileNameNew(target, run.folder.c_str(), path, "job", run.request.file_only_pid,
                                                   ++run.counter));
    if (status != 0) return status;
    if (run.request.append)
        JOLV_TRACE("file flag true: szFilePath <%s> extension <%s>\n", run.folder.c_str(), "job");
    JOLV_TRACE("fileName:<%s>\n", path);
    return create_file(run, path, file);
}

// A text file of the run folder holding exactly the text.
int write_text_file(Run& run, const char* name, const std::string& text) {
    JobFile file;
    int status = create_file(run, run.folder + "/" + name, &file);
    if (status != 0) return status;
    file.file.put(text);
    return file.file.close() ? 0 : refuse_file(run, file.path, true, file.file.error());
}

// The run's end: the run folder shows up with the files written (also after a failing call, which
// leaves those before it), or, when a file of the run failed, nothing is left of the run.
int finish_run(Run& run, int status) {
    if (!run.files.made()) return status;
    if (run.file_failed) {
        // Decision D-WKF-124: a file not written whole withdraws the whole folder; no program is started.
        run.files.withdraw();
        run.folder.clear();
        return status;
    }
    // Decision D-WKF-124: one rename that refuses a taken name publishes the synced folder whole.
    if (run.files.publish()) return status;
    // a name a peer took meanwhile is answered as one taken before the run; any other failure names the folder
    if (errno != EEXIST) jolv::log_file_not_written(run.folder, errno);
    const int refused = refuse_run_folder(run.folder);
    run.folder.clear();
    return status != 0 ? status : refused;
}

// Lines 1 to 15 of a job file.
void write_header(jolv::WholeFile& file, const Run& run, const std::string& type, const std::string& item_id,
                  const std::string& rev_id, tag_t target) {
    const JobFileRequest& r = run.request;
    put(file, "typ", type);
    put(file, "iid", item_id);
    put(file, "irv", rev_id);
    if (r.long_form) {
        put(file, "user", run.chosen.full_group);
    } else {
        put(file, "user", run.chosen.id_or_name);
        put(file, "usersgroup", run.chosen.full_group);
    }
    put(file, "mailto", run.chosen.mail);
    put(file, "city", run.chosen.city);
    put(file, "jobtype", r.job_type_name);
    put(file, "state", run.job_status);
    if (r.long_form) {
        put(file, "status", r.status_text);
        put(file, "owning_user", r.owner_text);
        put(file, "owning_group", r.group_text);
        put(file, "jobowner_userid", run.workflow.owner_id);
        put(file, "jobowner_person", run.workflow.owner_person_name);
        put(file, "jobstatus", run.job_status);
    }
    JOLV_write_bom_infos(file, target);
}

// The target's item and the ids and names its job files show.
struct TargetInfo {
    tag_t item = 0;
    std::string item_id, rev_id, item_type, item_name;
    std::vector<Attachment> attachments;
};

int read_target(const Run& run, tag_t target, TargetInfo* t) {
    int status = 0;
    jolv::HpaText text;
    JOLV_TRACED_CALL(status, ART_ask_item_of_rev(target, &t->item));
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_id2(t->item, text.out()));
    t->item_id = take(&text);
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_rev_id2(target, text.out()));
    t->rev_id = take(&text);
    if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_object_type2(t->item, text.out()));
    t->item_type = take(&text);
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_name2(t->item, text.out()));
    t->item_name = take(&text);
    for (tag_t relation_type : run.request.relation_types) {
        if (status != 0) break;
        int count = 0;
        jolv::HpaBlock<LNK_relation_t> relations;  // freed also when a push_back unwinds
        JOLV_TRACED_CALL(status, LNK_list_secondary_objects(target, relation_type, &count, relations.out()));
        for (int i = 0; i < count && status == 0; ++i)
            t->attachments.push_back({relations[i].secondary, relations[i].relation_type});
    }
    return status;
}

// Whether the attachment makes a job of the type; the first failure is kept in *status.
// Decision D-WKF-641: the check lines name the attachment by its tag, as "Attachment no. %d" does.
bool matches(const Run& run, const Attachment& a, const std::string& type, int* status) {
    if (run.request.targets_only) {
        JOLV_TRACE("Check if Attachment is a target to the workflow: %d\n", static_cast<int>(a.object));
        bool target = false;
        JOLV_TRACED_CALL(*status, JOLV_searchElementInArray(a.object, const_cast<tag_t*>(run.targets.data()),
                                                            static_cast<int>(run.targets.size()), &target));
        JOLV_TRACE("Attachment no. %d is %starget, so continue with next attachment.\n", static_cast<int>(a.object),
                   target ? "" : "NOT ");
        if (*status != 0 || !target) return false;
    }
    JOLV_TRACE("Check Attachment Type: %d\n", static_cast<int>(a.object));
    bool match = false;
    const char* wanted = jolv::iequals(type.c_str(), "all") ? "Dataset" : type.c_str();
    JOLV_TRACED_CALL(*status, JOLV_isObjectOfTypeExt(a.object, wanted, &match, true));
    JOLV_TRACE("%smatch for <%s>\n", match ? "" : "NO ", type.c_str());
    return *status == 0 && match;
}

// One attachment job: its header (once per file) and its "-obj="/"-rel=" pair.
int write_attachment_job(Run& run, tag_t target, const TargetInfo& t, const Attachment& a, JobFile* file,
                         bool* header_written) {
    int status = 0;
    jolv::HpaText name, type, relation;
    JOLV_TRACED_CALL(status, ELM_ask_name2(a.object, name.out()));
    if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_object_type2(a.object, type.out()));
    if (status == 0) JOLV_TRACED_CALL(status, KND_ask_name2(a.relation_type, relation.out()));
    const std::string object_name = take(&name), object_type = take(&type), relation_name = take(&relation);
    JOLV_TRACE("object_name=%s\n", object_name.c_str());
    JOLV_TRACE("object_type=%s\n", object_type.c_str());
    JOLV_TRACE("relation_type=%s\n", relation_name.c_str());
    if (status == 0 && !run.request.append) {
        status = open_job_file(run, target, file);
        JOLV_TRACE("file flag false, so create new jobfile\n");
    } else if (status == 0) {
        JOLV_TRACE("file flag true, so append\n");
    }
    if (status != 0) return status;
    if (!*header_written) write_header(file->file, run, object_type, t.item_id, t.rev_id, target);
    *header_written = run.request.append;
    put(file->file, "obj", object_name);
    put(file->file, "rel", relation_name);
    return run.request.append ? 0 : close_file(run, file);
}

// The jobs of one target and job type; *item_job tells whether an item-type job was written.
int write_type_jobs(Run& run, tag_t target, const TargetInfo& t, const std::string& type, bool* item_job) {
    int status = 0;
    JobFile file;
    if (run.request.append) status = open_job_file(run, target, &file);
    if (status == 0 && jolv::istarts_with(type.c_str(), "Item")) {
        JOLV_TRACE("type of attachment is Item, so do something!\n");
        *item_job = true;
        if (!run.request.append) status = open_job_file(run, target, &file);
        if (status == 0) {
            write_header(file.file, run, t.item_type, t.item_id, t.rev_id, target);
            put(file.file, "obj", t.item_name);
            put(file.file, "rel", "");
        }
    } else {
        bool header_written = false;
        for (size_t j = 0; j < t.attachments.size() && status == 0; ++j) {
            JOLV_TRACE("\nLoop (j) Attachments to search for types to create jobfiles: loop-nr = %d (attach_count = "
                       "%d)\n",
                       static_cast<int>(j), static_cast<int>(t.attachments.size()));
            if (matches(run, t.attachments[j], type, &status))
                status = write_attachment_job(run, target, t, t.attachments[j], &file, &header_written);
        }
    }
    const int closed = close_file(run, &file);
    return status != 0 ? status : closed;
}

int write_target_jobs(Run& run, tag_t target) {
    bool revision = false;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(target, "ItemRevision", &revision));
    if (status != 0 || !revision) return status;
    TargetInfo t;
    status = read_target(run, target, &t);
    JOLV_TRACE("Attachment Count for Target %d = %d\n", static_cast<int>(target), static_cast<int>(t.attachments.size()));
    bool item_job = false;
    for (size_t k = 0; k < run.request.types.size() && status == 0; ++k) {
        if (item_job && !run.request.all_types) break;
        JOLV_TRACE("\nLoop-nr. <%d> (k) over types found (iTypCount = <%d>)\n", static_cast<int>(k),
                   static_cast<int>(run.request.types.size()));
        // Decision D-WKF-641: the type's place and its name.
        JOLV_TRACE("Check Attachments for Type[%d] - Attachment No.: %s\n", static_cast<int>(k),
                   run.request.types[k].c_str());
        status = write_type_jobs(run, target, t, run.request.types[k], &item_job);
    }
    return status;
}

void log_request(const JobFileRequest& r) {
    JOLV_TRACE("szFilePath <%s>\n", r.destination.c_str());
    for (size_t i = 0; i < r.types.size(); ++i) JOLV_TRACE("TypesList[%d]=<%s> ", static_cast<int>(i), r.types[i].c_str());
    JOLV_TRACE("lFileFlag <%s> szJobType <%s>\n", yes_no(r.append), r.job_type_name.c_str());
}

}  // namespace

int JOLV_buildDirName(char** name) {
    *name = nullptr;
    int status = 0;
    jolv::HpaText user_id;  // freed also when the name's text unwinds
    JOLV_TRACED_CALL(status, KDB_get_user_id(user_id.out()));
    date_s now{};
    JOLV_GetTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", now.year, now.month + 1, now.day, now.hour,
                  now.minute, now.second);
    *name = JOLV_CopyString((std::string(stamp) + user_id.c_str()).c_str());
    return status;
}

int JOLV_write_bom_infos(jolv::WholeFile& file, tag_t revision) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> views;
    JOLV_TRACED_CALL(status, ART_rev_list_bom_view_revs(revision, &count, views.out()));
    JOLV_TRACE("Found <%d> BOMRevs\n", count);
    for (int i = 0; i < count && status == 0; ++i) {
        int occurrences = 0;
        jolv::HpaBlock<tag_t> list;
        JOLV_TRACED_CALL(status, OCC_list_occurrences_of_bvr(views[i], &occurrences, list.out()));
        if (status != 0 || occurrences == 0) continue;
        jolv::HpaText type, name;  // freed also when a line's writing unwinds
        JOLV_TRACED_CALL(status, ELM_ask_object_type2(views[i], type.out()));
        if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_name2(views[i], name.out()));
        if (status == 0) {
            put(file, "bom_rev_type", type.c_str());
            put(file, "bom_rev_name", name.c_str());
        }
    }
    return 0;
}

int JOLV_createJobFileExt(const JobFileRequest& request, std::string* run_folder) {
    JOLV_FUNCTION_TRACE("JOLV_createJobFileExt");
    log_request(request);
    Run run{request, Workflow(), request.targets, ChosenUser(), "", "", 0, 0, {}, false};
    int& status = run.status;
    if (request.long_form) status = read_workflow(request, &run.workflow, &run.targets);
    if (status == 0) status = make_run_folder(run);
    if (status == 0) {
        JOLV_TRACE("FilePath:%s\n", run.folder.c_str());
        JOLV_TRACE("We have <%d> target objects\n", static_cast<int>(run.targets.size()));
        JOLV_TRACE("user_flag = <%s>\n", request.user_choice.c_str());
        if (is_choice(request.user_choice)) status = choose_user(request, run.workflow, &run.chosen);
    }
    if (status == 0) status = job_status_text(request, run.workflow, &run.job_status);
    for (size_t i = 0; i < run.targets.size() && status == 0; ++i) {
        JOLV_TRACE("\n\nLoop-nr. <%d> over the targets (iTargetCount = <%d>)\n", static_cast<int>(i),
                   static_cast<int>(run.targets.size()));
        status = write_target_jobs(run, run.targets[i]);
    }
    if (status == 0 && request.long_form) {
        jolv::HpaText tag_text;
        JOLV_TRACED_CALL(status, PRV_tag_to_string(run.workflow.job, tag_text.out()));
        std::string text = take(&tag_text);
        jolv::blank_line_breaks(&text[0]);
        JOLV_TRACE("JobTag File: %s\n", (run.folder + "/jobtag.txt").c_str());
        JOLV_TRACE("JobTag:%s\n", text.c_str());
        if (status == 0) status = write_text_file(run, "jobtag.txt", text);
    }
    if (status == 0) {
        JOLV_TRACE("Options File: %s\n", (run.folder + "/options.txt").c_str());
        JOLV_TRACE("OptionsString:%s\n", request.options.c_str());
        status = write_text_file(run, "options.txt", request.options);
    }
    status = finish_run(run, status);
    if (run_folder) *run_folder = run.folder;
    JOLV_FUNCTION_EXIT();
    return status;
}
