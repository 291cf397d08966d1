// The short-form job-file writer (see jolv_crj_writer.hpp).
#include "jolv_crj_writer.hpp"

#include <jolv/jolv_arrays.h>
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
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
#include <velmora/lnk.h>
#include <velmora/occ.h>
#include <velmora/urg.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {


constexpr size_t kMaxPath = 256;
constexpr size_t kMaxGroupName = 1023;
constexpr size_t kMaxCity = 32;
using jolv::code::kGeneralError;
// Answered when no file name could be built. It does not set file_failed, so the files written
// before it still show up at the end.
constexpr int kNameTooLong = 1;

const char* or_empty(const char* text) { return text ? text : ""; }
// Only the exact text "true" counts; a null flag, "TRUE" and "1" are all false.
bool is_true(const char* flag) { return flag && std::strcmp(flag, "true") == 0; }

// A value as one line of a job file: line breaks made blanks.
std::string one_line(const char* text) {
    // Works on a copy, so the caller's text stays as it was. A break left in a value would split
    // its entry over two lines of the job file.
    std::string v = or_empty(text);
    jolv::blank_line_breaks(&v[0]);
    return v;
}

// The user, group, mail and city lines of the header, the same for every file of a call.
struct HeaderValues {
    std::string user, group, mail, city, jobtype, state;
};

// The nine lines are written in this fixed order even when a value is empty, so a reader finds
// "-mailto=" with nothing behind it when no address was asked for.
void write_header(jolv::WholeFile& f, const HeaderValues& h, const char* type, const char* item_id,
                  const char* rev_id) {
    f.print("-typ=%s\n-iid=%s\n-irv=%s\n-user=%s\n-usersgroup=%s\n-mailto=%s\n-city=%s\n-jobtype=%s\n-state=%s\n",
            one_line(type).c_str(), one_line(item_id).c_str(), one_line(rev_id).c_str(),
            one_line(h.user.c_str()).c_str(), one_line(h.group.c_str()).c_str(), one_line(h.mail.c_str()).c_str(),
            one_line(h.city.c_str()).c_str(), one_line(h.jobtype.c_str()).c_str(), one_line(h.state.c_str()).c_str());
}

void write_object(jolv::WholeFile& f, const char* name, const char* relation) {
    f.print("-obj=%s\n-rel=%s\n", one_line(name).c_str(), one_line(relation).c_str());
}

// The state of one call: the file-name counter and the job directory, staged so that it shows up with
// its files whole at the end (see jolv_staged_folder.hpp).
struct Writer {
    std::string folder;
    // Raised before each file name is built, so the first file gets 1, and not set back between
    // types or targets; a file whose name could not be built uses up its number too.
    int counter = 0;
    bool file_only_pid = false;
    HeaderValues header;
    jolv::StagedFolder files;
    bool file_failed = false;  // a file of the call could not be made or written whole
};

// A job file in the writing: the stream and its final path.
struct JobFile {
    jolv::WholeFile file;
    std::string path;
};

// A file of the call that could not be made (opened: false) or written whole: the call leaves no file.
int refuse_file(Writer* w, const std::string& path, bool opened, int reason) {
    // From here on the call is lost as a whole: finish_job_directory sees the flag and withdraws
    // the folder, whatever was written before.
    w->file_failed = true;
    if (opened) jolv::log_file_not_written(path, reason);
    JOLV_ERROR("ERROR: File %s couldn't be created!\n", path.c_str());
    std::string text = "ERROR: File " + path + " couldn't be created!\n";
    DGN_store_error_s1(DGN_severity_error, kGeneralError, text.c_str());
    return kGeneralError;
}

int create_file(Writer* w, const std::string& path, JobFile* f) {
    f->path = path;
    return w->files.open(path, &f->file) ? 0 : refuse_file(w, path, false, errno);
}

// A new job file of the revision; a status when it cannot be made.
int open_job_file(Writer* w, tag_t revision, JobFile* f) {
    char path[JOLV_MAX_PATH_LEN + 1] = "";
    JOLV_TRACE("szFilePath <%s>  szFileName <%s> extension <%s>\n", w->folder.c_str(), "", "job");
    if (JOLV_buildFileNameNew(revision, w->folder.c_str(), path, "job", w->file_only_pid, ++w->counter) != 0)
        return kNameTooLong;
    JOLV_TRACE("fileName:<%s>\n", path);
    return create_file(w, path, f);
}

// Closes the file in hand (if any): 2010 when it was not written whole.
int close_job_file(Writer* w, JobFile* f) {
    // Lets serve_target close its TypeFile without asking whether one was opened, which happens
    // only with the file flag "true".
    if (!f->file.is_open()) return 0;
    JOLV_TRACE("close file\n");
    return f->file.close() ? 0 : refuse_file(w, f->path, true, f->file.error());
}

// Step 5: the user, mail and city values per the flags; failures leave them empty.
void read_user(const char* user_flag, const char* mail_flag, const char* city_flag, HeaderValues* h) {
    bool by_name = user_flag && std::strcmp(user_flag, "currentUserName") == 0;
    bool by_id = user_flag && std::strcmp(user_flag, "currentUserId") == 0;
    // Without one of the two user values nothing else is read: mail and city stay empty even when
    // their flags are "true".
    if (!by_name && !by_id) return;
    int status = 0;
    jolv::HpaBlock<char> name;
    tag_t user = NULLTAG;
    JOLV_TRACED_CALL(status, KDB_get_user(name.out(), &user));
    if (by_name && status == 0) h->user = or_empty(name.get());
    JOLV_TRACE("Username: %s, usertag: %d\n", h->user.c_str(), static_cast<int>(user));
    if (by_id && status == 0) {
        char id[URG_user_id_size_c + 1] = "";
        JOLV_TRACED_CALL(status, URG_ask_user_identifier(user, id));
        if (status == 0) h->user = id;
    }
    if (status != 0 || user == NULLTAG) return;
    tag_t person = NULLTAG;
    JOLV_TRACED_CALL(status, URG_ask_user_person(user, &person));
    if (status != 0 || person == NULLTAG) return;
    char value[URG_person_attr_size_c + 1] = "";
    if (is_true(city_flag)) {
        JOLV_TRACED_CALL(status, URG_ask_person_attr(person, "PA2", value));
        if (status != 0) return;  // the mail address is not asked either
        h->city = jolv::cut_text(value, kMaxCity);
    }
    if (is_true(mail_flag)) {
        // The buffer still holds the city when that was asked; emptied, it cannot turn up as the
        // mail address.
        value[0] = '\0';
        JOLV_TRACED_CALL(status, URG_ask_person_attr(person, "PA9", value));
        h->mail = status == 0 ? value : "";
    }
}

// Step 6: the full name of the user's current group.
int read_group(HeaderValues* h) {
    int status = 0;
    tag_t member = NULLTAG;
    tag_t group = NULLTAG;
    JOLV_TRACED_CALL(status, URG_ask_current_groupmember(&member));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_groupmember_group(member, &group));
    if (status != 0) return status;
    // Starts empty because JOLV_getGroupFullName leaves the buffer alone when the name would be
    // too long; the group line is then empty and the status still 0.
    char full[kMaxGroupName + 1] = "";
    status = JOLV_getGroupFullName(group, full);
    h->group = full;
    return status;
}

// Step 7.2: the relation records of the target, all relation types in order.
int collect(tag_t target, const tag_t* types, int type_count, std::vector<LNK_relation_t>* records) {
    // The first failing query ends the loop, and the records found until then stay in the list.
    // With a null types array NULLTAG is asked type_count times, so a count of 0 yields no records
    // in either case.
    int status = 0;
    for (int i = 0; status == 0 && i < type_count; ++i) {
        int n = 0;
        jolv::HpaBlock<LNK_relation_t> found;
        JOLV_TRACED_CALL(status, LNK_list_secondary_objects(target, types ? types[i] : NULLTAG, &n, found.out()));
        for (int k = 0; status == 0 && k < n; ++k) records->push_back(found.get()[k]);
    }
    return status;
}

// The item of the target with its id and the revision id.
struct TargetIds {
    tag_t item = NULLTAG;
    char item_id[ART_id_size + 1] = "";
    char rev_id[ART_id_size + 1] = "";
};

int read_ids(tag_t target, TargetIds* t) {
    int status = 0;
    JOLV_TRACED_CALL(status, ART_ask_item_of_rev(target, &t->item));
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_id(t->item, t->item_id));
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_rev_id(target, t->rev_id));
    return status;
}

// The file of the item itself: its object type, BOM lines and name.
int write_item_file(Writer* w, tag_t target, const TargetIds& ids) {
    JOLV_TRACE("type of attachment is Item, so do something!\n");
    JobFile f;
    int status = open_job_file(w, target, &f);
    if (status != 0) return status;
    char item_type[ELM_type_size + 1] = "";
    char name[ART_name_size + 1] = "";
    int type_status = 0;
    JOLV_TRACED_CALL(type_status, ELM_ask_object_type(ids.item, item_type));  // only logged
    // A name that cannot be read does not stop the file: it is still completed, and the status is
    // returned after closing, where a failed close takes precedence.
    JOLV_TRACED_CALL(status, ART_ask_name(ids.item, name));
    write_header(f.file, w->header, item_type, ids.item_id, ids.rev_id);
    JOLV_write_bom_infos(f.file, target);
    f.file.print("-obj=%s\n-rel=\n", one_line(name).c_str());
    const int closed = close_job_file(w, &f);
    return closed != 0 ? closed : status;
}

// One matching dataset: its own file (file flag "false") or a pair in the type's file ("true").
struct TypeFile {
    JobFile f;
    // The header waits for the first match, so it is written once however many pairs follow.
    bool has_header = false;
};

// Writes one dataset that matched. Three matches of a type give one file with one header and three
// name and relation pairs when the file flag is "true", and three files with a header each when it
// is "false"; any other flag value writes nothing.
int write_match(Writer* w, tag_t target, const TargetIds& ids, const char* type, const LNK_relation_t& r,
                const char* file_flag, TypeFile* type_file) {
    char name[ELM_name_size + 1] = "";
    char relation[ELM_type_size + 1] = "";
    int status = 0;
    int name_status = 0;
    JOLV_TRACED_CALL(name_status, ELM_ask_name(r.secondary, name));  // only logged
    JOLV_TRACED_CALL(status, JOLV_KND_ask_name(r.relation_type, relation));
    JOLV_TRACE("object_name=%s\n", name);
    JOLV_TRACE("relation_type=%s\n", relation);
    if (is_true(file_flag)) {
        JOLV_TRACE("file flag true, so append\n");
        if (!type_file->f.file.is_open()) return status;
        if (!type_file->has_header) {
            write_header(type_file->f.file, w->header, type, ids.item_id, ids.rev_id);
            JOLV_write_bom_infos(type_file->f.file, target);
            type_file->has_header = true;
        }
        write_object(type_file->f.file, name, relation);
        return status;
    }
    if (!file_flag || std::strcmp(file_flag, "false") != 0) return status;
    JOLV_TRACE("file flag false, so create new jobfile\n");
    JobFile f;
    if (int opened = open_job_file(w, target, &f)) return opened;
    write_header(f.file, w->header, type, ids.item_id, ids.rev_id);
    JOLV_write_bom_infos(f.file, target);
    write_object(f.file, name, relation);
    const int closed = close_job_file(w, &f);
    return closed != 0 ? closed : status;
}

}  // namespace

// Builds the job directory's name from the local time, as 14 digits down to the second, followed
// by the user id: with id "u42" it has 17 characters. Two calls of one user within the same second
// get the same name. The name is empty when the id query fails, and the caller's buffer must hold
// kMaxPath + 1 characters.
int JOLV_buildDirName(char* name) {
    JOLV_FUNCTION_TRACE("JOLV_buildDirName");
    name[0] = '\0';
    int status = 0;
    jolv::HpaBlock<char> id;
    JOLV_TRACED_CALL(status, KDB_get_user_id(id.out()));
    if (status == 0) {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32] = "";
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
        JOLV_TRACE("pid:<%s>\n", stamp);
        std::string dir = std::string(stamp) + or_empty(id.get());
        jolv::copy_bounded(name, kMaxPath + 1, dir.c_str());
        JOLV_TRACE("dirName:<%s>\n", name);
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

// Walks from the group up through its parents and joins the names with dots, the group itself
// first: "design" below "plant" below "corp" becomes "design.plant.corp". The caller's buffer must
// hold kMaxGroupName + 1 characters.
int JOLV_getGroupFullName(tag_t group, char* full_name) {
    JOLV_FUNCTION_TRACE("JOLV_getGroupFullName");
    int status = 0;
    char name[URG_group_name_size_c + 1] = "";
    tag_t parent = NULLTAG;
    JOLV_TRACED_CALL(status, URG_ask_group_name(group, name));
    std::string text = name;
    JOLV_TRACE("s_group = <%s>\n", name);
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_group_parent(group, &parent));
    while (status == 0 && parent != NULLTAG) {
        JOLV_TRACE("parent group tag is %d\n", static_cast<int>(parent));
        JOLV_TRACED_CALL(status, URG_ask_group_name(parent, name));
        if (status != 0) break;
        // The 1 is the dot. With 1000 characters gathered, a parent name of 22 still fits (1023),
        // one of 23 does not (1024); the status returned then is 0.
        if (text.size() + 1 + std::strlen(name) > kMaxGroupName) {
            JOLV_FUNCTION_EXIT();
            return status;  // the caller's buffer is left as it was
        }
        text += std::string(".") + name;
        JOLV_TRACE("dummy = <%s>\n", text.c_str());
        JOLV_TRACED_CALL(status, URG_ask_group_parent(parent, &parent));
    }
    // Reached after a failed query as well: the part of the name gathered so far is handed over
    // together with the failing status.
    jolv::copy_bounded(full_name, kMaxGroupName + 1, text.c_str());
    JOLV_FUNCTION_EXIT();
    return status;
}

// Writes a type and a name line for each BOM view revision of the revision that has occurrences.
// Only a failure to list the view revisions is returned, and the callers in this file do not look
// at it, so a job file goes on without its BOM lines.
int JOLV_write_bom_infos(jolv::WholeFile& job_file, tag_t revision) {
    JOLV_FUNCTION_TRACE("JOLV_write_bom_infos");
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> bvrs;
    JOLV_TRACED_CALL(status, ART_rev_list_bom_view_revs(revision, &count, bvrs.out()));
    if (status == 0) JOLV_TRACE("Found <%d> BOMRevs\n", count);
    for (int i = 0; status == 0 && i < count; ++i) {
        int occurrences = 0;
        jolv::HpaBlock<tag_t> list;
        int listed = 0;
        JOLV_TRACED_CALL(listed, OCC_list_occurrences_of_bvr(bvrs.get()[i], &occurrences, list.out()));
        // A view revision whose occurrences cannot be listed is passed over like an empty one; the
        // others are still written.
        if (listed != 0 || occurrences == 0) continue;
        char type[ELM_type_size + 1] = "";
        char name[ELM_name_size + 1] = "";
        int read = 0;
        JOLV_TRACED_CALL(read, ELM_ask_object_type(bvrs.get()[i], type));
        JOLV_TRACED_CALL(read, ELM_ask_name(bvrs.get()[i], name));
        job_file.print("-bom_rev_type=%s\n-bom_rev_name=%s\n", one_line(type).c_str(), one_line(name).c_str());
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

namespace {

// The new status, owner and group go no further than this trace; no line of a job file carries
// them.
void trace_parameters(const char* destination_path, const char* type, const char* all_types, const char* target_flag,
                      int iRelationTypeCount, const char* jobtype, const char* options, const char* state_flag,
                      const char* file_flag, const char* user_flag, const char* mail_flag, const char* city_flag,
                      const char* new_status, const char* new_owner, const char* new_group, bool bFileOnlyPid) {
    JOLV_TRACE("destination_path = %s\n", or_empty(destination_path));
    JOLV_TRACE("type = %s\n", or_empty(type));
    JOLV_TRACE("all_types = %s\n", or_empty(all_types));
    JOLV_TRACE("target_flag = %s\n", or_empty(target_flag));
    JOLV_TRACE("iRelationTypeCount = %d\n", iRelationTypeCount);
    JOLV_TRACE("jobtype = %s\n", or_empty(jobtype));
    JOLV_TRACE("options = %s\n", or_empty(options));
    JOLV_TRACE("state_flag = %s\n", or_empty(state_flag));
    JOLV_TRACE("file_flag = %s\n", or_empty(file_flag));
    JOLV_TRACE("user_flag = %s\n", or_empty(user_flag));
    JOLV_TRACE("mail_flag = %s\n", or_empty(mail_flag));
    JOLV_TRACE("city_flag = %s\n", or_empty(city_flag));
    JOLV_TRACE("new_status = %s\n", or_empty(new_status));
    JOLV_TRACE("new_owner = %s\n", or_empty(new_owner));
    JOLV_TRACE("new_group = %s\n", or_empty(new_group));
    JOLV_TRACE("bFileOnlyPid = %d\n", bFileOnlyPid ? 1 : 0);
}

int refuse_job_directory(const std::string& path) {
    JOLV_TRACE("ERROR:  FilePath:%s\n", path.c_str());
    JOLV_ERROR("ERROR: Unable to create directory %s.\n", path.c_str());
    DGN_store_error_s1(DGN_severity_error, kRunFolderNotCreated, "JOLV_fct_CRJ_from_vantix");
    return kRunFolderNotCreated;
}

// Step 3: the job directory (one level, staged); 515186 when it cannot be made, also when no name can be
// made for it (the user id query failed): the files never go into the destination itself, where another
// call's files of the same names would be replaced.
int make_job_directory(const std::string& destination, Writer* w, char* job_directory) {
    char name[kMaxPath + 1] = "";
    const int named = JOLV_buildDirName(name);
    std::string path = destination + "/" + name;
    // The order matters: without a name the path would end at the destination's slash, so create
    // is not tried then.
    if (named != 0 || !*name || !w->files.create(path, 0777)) return refuse_job_directory(path);
    JOLV_TRACE("FilePath:%s\n", path.c_str());
    // Handed out only after the folder was made; until then the caller's text is empty. The path
    // is the final one, and the files are named under it although they are still staged.
    jolv::copy_bounded(job_directory, kJobDirectorySize + 1, path.c_str());
    w->folder = path;
    return 0;
}

// The call's end: the job directory shows up with the files written (also after a failing call, which
// leaves those before it), or, when a file of the call failed, nothing is left of the call.
int finish_job_directory(Writer* w, int status, char* job_directory) {
    if (!w->files.made()) return status;
    if (w->file_failed) {
        w->files.withdraw();
        // Emptied so that the caller is not left with the path of a folder that does not exist.
        job_directory[0] = '\0';
        return status;
    }
    if (w->files.publish()) return status;
    // a name a peer took meanwhile is answered as one taken before the run; any other failure names the folder
    if (errno != EEXIST) jolv::log_file_not_written(w->folder, errno);
    const int refused = refuse_job_directory(w->folder);
    job_directory[0] = '\0';
    return status != 0 ? status : refused;
}

// Step 7.3, one type name other than "Item": the matching datasets among the records.
int serve_type(Writer* w, tag_t target, const TargetIds& ids, const char* type, const std::vector<LNK_relation_t>& records,
               const char* target_flag, const char* file_flag, int target_count, tag_t* targets, TypeFile* type_file,
               bool* served) {
    int status = 0;
    for (size_t k = 0; status == 0 && k < records.size(); ++k) {
        const LNK_relation_t& r = records[k];
        JOLV_TRACE("Loop Attachments to search for types to create jobfiles: %d\n", static_cast<int>(k));
        // With any value but "true" every record is looked at; with "true" only those whose object
        // is itself among the targets of the call.
        if (is_true(target_flag)) {
            JOLV_TRACE("Check if Attachment is a target to the workflow: %d\n", static_cast<int>(k));
            bool found = false;
            status = JOLV_searchElementInArray(r.secondary, targets, target_count, &found);
            if (status != 0) return status;
            JOLV_TRACE("Answer: %d\n", found ? 1 : 0);
            if (!found) {
                JOLV_TRACE("Attachment no. %d is no target, so continue with next attachment.\n", static_cast<int>(k));
                continue;
            }
        }
        JOLV_TRACE("Check Attachment Type: %d\n", static_cast<int>(k));
        bool dataset = false;
        // The class is asked before the type, so an object that merely shares the type name but is
        // no dataset is passed over.
        status = JOLV_isObjectOfClass(r.secondary, "Dataset", &dataset);
        if (status != 0) return status;
        JOLV_TRACE("Answer: %d\n", dataset ? 1 : 0);
        JOLV_TRACE(dataset ? "This attachment is a dataset\n" : "This attachment not a dataset\n");
        if (!dataset) continue;
        char object_type[ELM_type_size + 1] = "";
        JOLV_TRACED_CALL(status, ELM_ask_object_type(r.secondary, object_type));
        if (status != 0) return status;
        JOLV_TRACE("type of attachment:<%s> argument to compare with:<%s>\n", object_type, type);
        // Compared exactly, so upper and lower case and blanks around a name in the type list
        // matter.
        if (std::strcmp(object_type, type) != 0) continue;
        JOLV_TRACE("type of attachment fits, so do something\n");
        *served = true;
        // The type counts as served from the first match on, even when the file flag has
        // write_match write nothing.
        status = write_match(w, target, ids, type, r, file_flag, type_file);
    }
    return status;
}

// Step 7 for one target revision.
int serve_target(Writer* w, int index, tag_t target, const std::vector<std::string>& types, bool all_types,
                 const tag_t* relation_types, int relation_type_count, const char* target_flag, const char* file_flag,
                 int target_count, tag_t* targets) {
    // The empty tag (an item without revision, as the client call hands it on) is no revision either.
    if (target == NULLTAG) return 0;
    bool revision = false;
    int status = JOLV_isObjectOfClass(target, "ItemRevision", &revision);
    if (status != 0 || !revision) return status;
    std::vector<LNK_relation_t> records;
    status = collect(target, relation_types, relation_type_count, &records);
    TargetIds ids;
    if (status == 0) status = read_ids(target, &ids);
    JOLV_TRACE("Attachment Count for Target %d = %d\n", index, static_cast<int>(records.size()));
    bool served = false;
    // Unless all types are asked for, the order of the list is a ranking: with "TypeA;TypeB;TypeC"
    // and datasets of TypeB and TypeC, TypeA finds nothing, TypeB is served, and TypeC is not
    // looked at. With all_types "true" the three are gone through one after the other.
    for (size_t t = 0; status == 0 && t < types.size() && !(served && !all_types); ++t) {
        JOLV_TRACE("Check Attachments for Type[%d] - Attachment No.: %s\n", static_cast<int>(t), types[t].c_str());
        TypeFile type_file;
        // The file is opened before it is known whether a dataset matches, so with the flag "true"
        // a type without a match still uses a number and leaves a file without lines.
        if (is_true(file_flag)) {
            status = open_job_file(w, target, &type_file.f);
            if (status != 0) return status;
        }
        // Needs no relation record: the item of the revision is served at once, whatever the
        // target flag says, and this also ends the list when not all types are asked for.
        if (types[t] == "Item") {
            served = true;
            status = write_item_file(w, target, ids);
        } else {
            status = serve_type(w, target, ids, types[t].c_str(), records, target_flag, file_flag, target_count, targets,
                                &type_file, &served);
        }
        // Closed after a failure too; the failure that came first stays the status. For a failed
        // close refuse_file has already set file_failed, so the folder is withdrawn either way.
        const int closed = close_job_file(w, &type_file.f);
        if (status == 0) status = closed;
    }
    return status;
}

// The names of the type list; HPA_ERR_NO_MEMORY when it cannot be split (no name then).
int split_types(const char* type, std::vector<std::string>* names) {
    jolv::HpaTexts words;  // freed also when a name's copy unwinds
    // Decision D-SE-008: a type list that cannot be split fails the writer before the job folder is made.
    if (JOLV_splitItemString(type, ";", &words.count, &words.texts) != 0) {
        JOLV_ERROR("No memory to split the type list %s\n", or_empty(type));
        return HPA_ERR_NO_MEMORY;
    }
    // The order of the words is kept, as serve_target takes it as the order of preference. A null
    // word becomes an empty type name.
    for (int i = 0; i < words.count; ++i) {
        JOLV_TRACE("spTypes[%d]=%s\n", i, or_empty(words.texts[i]));
        names->emplace_back(or_empty(words.texts[i]));
    }
    return 0;
}

// Step 9: "options.txt" with exactly the text given.
int write_options(Writer* w, const char* options) {
    std::string path = w->folder + "/options.txt";
    // The name "/options.txt" takes 12 characters, so a folder path of 244 just fits (256) and one
    // of 245 is refused. The refusal does not set file_failed, so the job files written before it
    // stay.
    if (path.size() > kMaxPath) {
        JOLV_ERROR("File Name exceeds allowed file length of %d.\n", static_cast<int>(kMaxPath));
        std::string text = "File Name exceeds allowed file length of " + std::to_string(kMaxPath) + ".\n";
        DGN_store_error_s1(DGN_severity_error, kGeneralError, text.c_str());
        return kGeneralError;
    }
    JOLV_TRACE("Options File: %s\n", path.c_str());
    JobFile f;
    if (int opened = create_file(w, path, &f)) return opened;
    JOLV_TRACE("OptionsString:%s\n", or_empty(options));
    // Written as it stands: line breaks are not blanked, unlike in the values of a job file, and a
    // null text is written as an empty one.
    f.file.put(or_empty(options));
    return f.file.close() ? 0 : refuse_file(w, path, true, f.file.error());
}

}  // namespace

// Writes the job files of all targets into one new folder below the destination. It splits the
// type list, makes the staged folder, reads the header values once, serves the targets in order,
// adds options.txt and lets the folder show up under its final name. job_directory receives that
// path and is empty when no folder is left. A failing status ends the work, but once the folder is
// made the way out leads through finish_job_directory.
int JOLV_fct_CRJ_from_vantix(const char* destination_path, const char* type, const char* all_types,
                             const char* target_flag, const tag_t* tpRelationTypes, int iRelationTypeCount,
                             const char* jobtype, const char* options, const char* state_flag,
                             const char* file_flag, const char* user_flag, const char* mail_flag,
                             const char* city_flag, const char* new_status, const char* new_owner,
                             const char* new_group, bool bFileOnlyPid, int target_count, tag_t* of_targetList,
                             char* job_directory) {
    JOLV_FUNCTION_TRACE("JOLV_fct_CRJ_from_vantix");
    jolv::HpaBlock<tag_t> targets;
    // The target array belongs to this call from here on and is released on each way out, so the
    // caller must not free or use it afterwards. of_targetList stays valid until the return.
    targets.reset(of_targetList);
    job_directory[0] = '\0';
    trace_parameters(destination_path, type, all_types, target_flag, iRelationTypeCount, jobtype, options, state_flag,
                     file_flag, user_flag, mail_flag, city_flag, new_status, new_owner, new_group, bFileOnlyPid);
    for (int i = 0; i < target_count; ++i) {
        JOLV_TRACE("Targets-tags %d\n", static_cast<int>(of_targetList[i]));
        jolv::HpaBlock<char> id;
        int traced = 0;
        JOLV_TRACED_CALL(traced, ELM_ask_id_string(of_targetList[i], id.out()));
        JOLV_TRACE("id = %s\n", or_empty(id.get()));
    }
    const bool all = is_true(all_types);
    JOLV_TRACE("szTyp <%s> szFileFlag <%s> szJobtype <%s>\n", or_empty(type), or_empty(file_flag), or_empty(jobtype));
    JOLV_TRACE("szFilePath <%s>\n", or_empty(destination_path));
    std::vector<std::string> types;
    int status = split_types(type, &types);
    Writer w;
    w.file_only_pid = bFileOnlyPid;
    if (status == 0) status = make_job_directory(or_empty(destination_path), &w, job_directory);
    if (status != 0) {
        JOLV_FUNCTION_EXIT();
        return status;
    }
    JOLV_TRACE("We have <%d> target objects\n", target_count);
    // read_user answers no status, as missing user, mail or city values just leave empty lines; a
    // group that cannot be read does fail the call.
    read_user(user_flag, mail_flag, city_flag, &w.header);
    w.header.jobtype = or_empty(jobtype);
    w.header.state = or_empty(state_flag);
    status = read_group(&w.header);
    JOLV_TRACE("szUser = <%s>    szusers_group = <%s>\n", w.header.user.c_str(), w.header.group.c_str());
    JOLV_TRACE("FilePath:%s user=<%s> city=<%s> mailto=<%s> state=<%s>\n", w.folder.c_str(), w.header.user.c_str(),
               w.header.city.c_str(), w.header.mail.c_str(), w.header.state.c_str());
    // A failed read_group leaves out this loop and options.txt, yet the folder is already made and
    // still has to be finished below.
    for (int i = 0; status == 0 && i < target_count; ++i)
        status = serve_target(&w, i, of_targetList[i], types, all, tpRelationTypes, iRelationTypeCount, target_flag,
                              file_flag, target_count, of_targetList);
    if (status == 0) status = write_options(&w, options);
    status = finish_job_directory(&w, status, job_directory);
    JOLV_FUNCTION_EXIT();
    return status;
}
