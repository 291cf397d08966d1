// The delete check with file backup (see jolv_delete_backup.hpp).
#include "jolv_delete_backup.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_error.h>
#include <jolv/jolv_error_stack.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_staged_folder.hpp>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/dtx.h>
#include <velmora/fld.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/lnk.h>
#include <velmora/occ.h>
#include <velmora/prv.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

namespace {


const char kBackupDirPreference[] = "JOLV_DELBackupTopDirCentral";
const char kTypesPreference[] = "JOLV_DEL_DELUXE_TYPES";
const char* const kDefaultTypes[] = {"ProPrt",        "ProAsm",    "CATPart",  "CATProduct", "catia",
                                     "QZ Part",       "QZ Assembly", "SWPrt",  "SWAsm",      "OrvexPart",
                                     "OrvexAssembly", "ME10PART",  "NQMASTER"};
const char kHoldingRelation[] = "ROMB_specification";
// Decision D-DB-017: one path limit of 1024 characters, more refused, for folders and copied files alike.
constexpr size_t kMaxFolderPath = 1024;

const char* text_or_empty(const char* text) { return text ? text : ""; }

// The settings of the process: read on the first call (again after a failed read, and at every
// call while the local preference cache is disabled).
struct DeleteSettings {
    bool read = false;
    std::string backup_dir;
    std::vector<std::string> types;
    bool backup_on() const { return !backup_dir.empty(); }
};

DeleteSettings& settings() {
    static DeleteSettings s;
    return s;
}

int read_types(std::vector<std::string>* types) {
    int status = 0;
    // Decision D-SE-101: the preference's texts are held by an owner, freed also when a copy unwinds
    jolv::HpaTexts held;
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(kTypesPreference, &held.count, &held.texts));
    for (int i = 0; i < held.count; ++i)
        if (held.texts[i]) types->emplace_back(held.texts[i]);
    return status;
}

int read_settings(DeleteSettings* s) {
    if (s->read) return 0;
    *s = DeleteSettings();
    int status = 0;
    jolv::HpaBlock<char> dir;
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue(kBackupDirPreference, dir.out(), nullptr));
    if (status == 0) status = read_types(&s->types);
    if (status != 0) {
        *s = DeleteSettings();  // a failed read is not kept: the next call reads both again
        return status;
    }
    s->backup_dir = text_or_empty(dir.get());
    if (s->types.empty()) s->types.assign(std::begin(kDefaultTypes), std::end(kDefaultTypes));
    s->read = true;
    return 0;
}

bool is_checked_type(const DeleteSettings& s, const char* type) {
    for (const std::string& t : s.types)
        if (t == text_or_empty(type)) return true;
    return false;
}

// The type of the relation by which a revision holds its datasets, looked up once per cache (0 until found).
int holding_relation_type(tag_t* cache) {
    int status = 0;
    if (*cache == NULLTAG) JOLV_TRACED_CALL(status, LNK_find_relation_type(kHoldingRelation, cache));
    return status;
}

tag_t& check_relation_cache() {
    static tag_t type = NULLTAG;
    return type;
}

tag_t& backup_relation_cache() {
    static tag_t type = NULLTAG;
    return type;
}

int is_of_class(tag_t object, const char* class_name, bool* answer) {
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, class_name, answer));
    return status;
}

// Pushes the refusal with the object's display name (the empty text when it cannot be read).
int refuse(tag_t named, int refusal) {
    int read = 0;
    jolv::HpaBlock<char> name;
    JOLV_TRACED_CALL(read, PRV_UIF_ask_value(named, "object_name", name.out()));
    DGN_store_error_s1(DGN_severity_error, refusal, read == 0 ? text_or_empty(name.get()) : "");
    return refusal;
}

int refuse_folder(const std::string& path) {
    std::string text = "Error during backup folder creation ( " + path + " )";
    DGN_store_error_s1(DGN_severity_error, kGeneralError, text.c_str());
    return kGeneralError;
}

// The current local time in the format (HPA text).
int time_text(const char* format, jolv::HpaBlock<char>* text) {
    date_s now{};
    JOLV_GetTime(&now);
    int status = 0;
    JOLV_TRACED_CALL(status, DTX_date_to_string(now, format, text->out()));
    return status;
}

int read_string(tag_t object, const char* property, jolv::HpaBlock<char>* value) {
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(object, property, value->out()));
    return status;
}

// Control characters (bytes below 0x20 and 0x7f) made "_": no name on disk holds one.
// Decision D-DB-020: control characters never reach a name on disk.
void underscore_controls(std::string* name) {
    for (char& c : *name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
}

// A text as one level of a path: special and control characters made "_".
std::string cleaned(const char* text) {
    std::vector<char> copy(text_or_empty(text), text_or_empty(text) + std::strlen(text_or_empty(text)) + 1);
    JOLV_RepSpecialChar(copy.data());
    std::string level = copy.data();
    // Decision D-DB-005: control characters in every folder level become "_", as in the file names.
    underscore_controls(&level);
    return level;
}

// A level that would leave its parent folder.
bool climbs(const std::string& level) { return level == "." || level == ".."; }

bool path_exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The holders of a dataset when no revision was given: its first revision (a revision holding it by the
// holding relation ends the walk, and one found before it stays the revision), first item and first other
// primary object.
struct Holders {
    tag_t revision = NULLTAG;
    tag_t item = NULLTAG;
    tag_t other = NULLTAG;
};

int find_holders(tag_t dataset, tag_t holding, Holders* h) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<LNK_relation_t> relations;
    JOLV_TRACED_CALL(status, LNK_list_primary_objects(dataset, NULLTAG, &count, relations.out()));
    for (int i = 0; status == 0 && i < count; ++i) {
        const LNK_relation_t& r = relations.get()[i];
        bool revision = false;
        bool item = false;
        status = is_of_class(r.primary, "ItemRevision", &revision);
        if (status == 0 && !revision) status = is_of_class(r.primary, "Item", &item);
        if (status != 0) break;
        if (revision) {
            // the first revision stays the revision; one holding the dataset by the holding relation ends the walk
            if (h->revision == NULLTAG) h->revision = r.primary;
            if (holding != NULLTAG && r.relation_type == holding) break;
        } else if (item) {
            if (h->item == NULLTAG) h->item = r.primary;
        } else if (h->other == NULLTAG) {
            h->other = r.primary;
        }
    }
    return status;
}

// The name level of the folder and the parent text of the log: item id [and revision id], else the
// other holder's name, else the user id.
int name_part(const Holders& h, const char* user_id, EmptyHolderName empty_holder, std::string* level,
              std::string* parent) {
    int status = 0;
    if (h.revision != NULLTAG || h.item != NULLTAG) {
        jolv::HpaBlock<char> item_id;
        jolv::HpaBlock<char> rev_id;
        status = read_string(h.item != NULLTAG ? h.item : h.revision, "item_id", &item_id);
        if (status == 0 && h.revision != NULLTAG) status = read_string(h.revision, "item_revision_id", &rev_id);
        if (status != 0) return status;
        *parent = text_or_empty(item_id.get());
        *level = cleaned(item_id.get());
        if (h.revision != NULLTAG) {
            *parent += std::string("/") + text_or_empty(rev_id.get());
            *level += "_" + cleaned(rev_id.get());
        }
        return 0;
    }
    jolv::HpaBlock<char> other_name;
    if (h.other != NULLTAG) status = read_string(h.other, "object_name", &other_name);
    if (status != 0) return status;
    const bool named = other_name.get() && *other_name.get();
    if (h.other != NULLTAG && !named && empty_holder == EmptyHolderName::AsItIs) {
        // Decision D-DB-642: the log names the holder as it is (empty); its folder level is "_".
        parent->clear();
        *level = "_";
        return 0;
    }
    *parent = named ? other_name.get() : text_or_empty(user_id);
    *level = cleaned(parent->c_str());
    return 0;
}

// Makes one folder of a backup path (mode 0777 less the umask) synced into its parent, counted in *made;
// one that exists already is taken as it is. False with errno when it could not be made or synced (a
// folder whose parent could not be synced is removed again: jolv::make_folder_durably).
bool make_folder(const std::string& path, std::vector<std::string>* made) {
    // Decision D-DB-022: each folder made is synced into its parent; a failed sync fails the backup.
    if (jolv::make_folder_durably(path, 0777)) {
        if (made) made->push_back(path);
        return true;
    }
    return errno == EEXIST;
}

// Makes the folder and every missing parent, each made one synced into its parent (a backup's folders are
// on the disk before the dataset goes), the folders made counted in *made; true when it exists afterwards
// and every folder made is on the disk.
bool make_folders(const std::string& path, std::vector<std::string>* made) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string parent = path.substr(0, at);
        if (parent.empty() || make_folder(parent, made)) continue;
        JOLV_WARNING("Creating directory %s failed (%d)\n", path.c_str(), errno);
        return false;
    }
    if (!make_folder(path, made)) {
        JOLV_WARNING("Creating directory %s failed (%d)\n", path.c_str(), errno);
        return false;
    }
    return is_directory(path);
}

// Removes the folders a refused call made (the deepest first, each only while it is empty).
void remove_made_folders(const std::vector<std::string>& made) {
    // Decision D-DB-023: a refused backup removes the folders it made, the deepest first, while empty.
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) ::rmdir(folder->c_str());
}

// The backup file could not be made or written whole: its error line, and the refusal of a path that
// cannot be made.
int refuse_file(const std::string& path, int reason) {
    jolv::log_file_not_written(path, reason);
    return refuse_folder(path);
}

// One copy of a dataset's backup: its backup file name, where the export wrote it, and the name it got.
struct BackupCopy {
    std::string name;
    std::string exported;  // in the private folder
    std::string path;      // in the time-stamp folder ("" until it got its name)
};

// The copies of one dataset's backup into its time-stamp folder, made in steps over all of them: each
// exported into one private folder (in the dataset's folder that holds the time-stamp folders,
// ".backup.<pid>-<n>-<clock>-<pidns>-<host>", mode 0700: the next backup of the dataset, whatever its time
// stamp, removes what a killed one left there) with its write-back started, then each synced, then each
// given the first free name in the time-stamp folder, then that folder synced once. Until the copies are
// handed on, a failure gives up every name they got; the private folder, with what the export left in it,
// is removed on every path.
// Decision D-DB-030: the time-stamp folder is synced once, after the last copy got its name and before any
// log line names a copy (and so before the delete); a failed sync of a copy or of the folder refuses the
// whole dataset's backup and gives up the names it took.
class BackupCopies {
public:
    explicit BackupCopies(const std::string& folder) : folder_(folder) {}
    BackupCopies(const BackupCopies&) = delete;
    BackupCopies& operator=(const BackupCopies&) = delete;
    ~BackupCopies() { give_up_names(); }

    // Exports the file into the private folder (made with the first copy) and starts its write-back.
    int add(tag_t reference, const std::string& name) {
        const std::string path = folder_ + "/" + name;
        if (path.size() > kMaxFolderPath) return refuse_folder(path);
        // Decision D-DB-010: exported into a private folder beside the time-stamp folders, swept by later backups.
        if (!scratch_.made() && !scratch_.make_temporary(jolv::folder_of(folder_) + "/.backup."))
            return refuse_file(path, errno);
        // numbered in the private folder: two files of one original name are exported side by side
        const std::string exported = scratch_.take_in(std::to_string(copies_.size() + 1));
        int status = 0;
        JOLV_TRACED_CALL(status, FXR_export_file(reference, exported.c_str()));
        if (status != 0) {
            jolv::log_file_not_written(path, jolv::platform_reason(status).c_str());
            return status;
        }
        jolv::start_write_back_at(exported);
        copies_.push_back({name, exported, std::string()});
        return 0;
    }

    // Syncs every copy, names each, and syncs the time-stamp folder once: 0 when every copy is on the disk
    // under its name, else the refusal (every name taken given up).
    int make_durable() {
        // Decision D-DB-011: every copy is synced before it gets its name.
        for (const BackupCopy& copy : copies_)
            if (!jolv::sync_file_at(copy.exported)) return refuse_file(folder_ + "/" + copy.name, errno);
        for (BackupCopy& copy : copies_) {
            const int status = publish_free_name(&copy);
            if (status != 0) return status;
        }
        if (!copies_.empty() && !jolv::sync_folder(folder_)) return refuse_file(folder_, errno);
        return 0;
    }

    // The copies on the disk, handed on: their names stay whatever follows (a log line that fails among them).
    std::vector<BackupCopy> hand_on() {
        std::vector<BackupCopy> made;
        made.swap(copies_);
        return made;
    }

private:
    // Gives the synced copy the first free name in the folder: the name, else the name with "_1", "_2", ...
    // Each is taken in one step that refuses a taken name (jolv::publish_file_no_replace_unsynced), so the
    // name never holds less than the whole copy, and a name another process takes at the same moment is
    // passed over as a taken one; a name an earlier copy of this call took is not tried again.
    int publish_free_name(BackupCopy* copy) {
        const std::string base = folder_ + "/" + copy->name;
        long& n = next_number_[copy->name];
        std::string path = n == 0 ? base : base + "_" + std::to_string(n);
        if (n > 0) {
            JOLV_TRACE("File <%s> already exists\n", (n == 1 ? base : base + "_" + std::to_string(n - 1)).c_str());
            JOLV_TRACE("File will be: <%s> \n", path.c_str());
        }
        for (;; path = base + "_" + std::to_string(n)) {
            if (path.size() > kMaxFolderPath) return refuse_folder(path);
            ++n;
            copy->path = path;  // before the name is taken: a call that unwinds gives up what it took
            // Decision D-DB-010: taken in one step that refuses a taken name; a taken one moves on to the next.
            if (jolv::publish_file_no_replace_unsynced(copy->exported, copy->path)) return 0;
            const int reason = errno;
            copy->path.clear();  // not ours: a peer's name, or none
            if (reason != EEXIST) return refuse_file(path, reason);
            JOLV_TRACE("File <%s> already exists\n", path.c_str());
            JOLV_TRACE("File will be: <%s> \n", (base + "_" + std::to_string(n)).c_str());
        }
    }

    // Removes what the copies not handed on got as their names. errno is kept.
    void give_up_names() {
        const int reason = errno;
        for (const BackupCopy& copy : copies_)
            if (!copy.path.empty()) ::unlink(copy.path.c_str());
        copies_.clear();
        errno = reason;
    }

    std::string folder_;
    jolv::PrivateFolder scratch_;
    std::vector<BackupCopy> copies_;
    std::unordered_map<std::string, long> next_number_;  // per backup file name: the next number to try
};

// The file name of one file object of the dataset into *name; 0 with an empty name for a named reference
// that is no file or has no name.
int backup_name_of(tag_t reference, std::string* name) {
    bool is_file = false;
    int status = is_of_class(reference, "RombFile", &is_file);
    if (status != 0 || !is_file) return status;
    char original[FXR_NAME_SIZE + 1] = "";
    JOLV_TRACED_CALL(status, FXR_ask_original_file_name(reference, original));
    if (status != 0 || !*original) return status;
    *name = backup_file_name(original);
    // Decision D-DB-002: a name that is empty once cleaned refuses the backup (1).
    if (name->empty()) {
        JOLV_ERROR("No backup file name can be made of <%s>\n", original);
        return kBackupRefused;
    }
    return 0;
}

// The delete-log lines of the copies on the disk; a line that cannot be written ends the backups (the delete
// log's error lines follow at its close).
int log_copies(const std::vector<BackupCopy>& copies, jolv::WholeFile* log, const char* user_id, const char* parent,
               const char* dataset_name, const char* dataset_type) {
    for (const BackupCopy& copy : copies) {
        WriteToDeleteLog(log, user_id, parent, dataset_name, dataset_type, copy.path.c_str());
        if (log && !log->flush()) return kBackupRefused;
    }
    return 0;
}

// The datasets to back up, each with the revision its check found.
struct QueuedDataset {
    tag_t dataset;
    tag_t revision;
};

// What one call does: the checks, the backups, and the user exits' rules (a relation stands for its secondary,
// only a dataset that is its own current version is checked or backed up, the object's id in the trace).
struct CallForm {
    bool checks;
    bool backups;
    bool user_exits;
};
constexpr CallForm kServerForm{true, true, false};

// The user exits' rule: whether the dataset is its own current version (traced with both ids).
int is_current_version(tag_t dataset, bool* current) {
    int status = 0;
    tag_t newest = NULLTAG;
    JOLV_TRACED_CALL(status, DSK_ask_dataset(dataset, &newest));
    if (status != 0) return status;
    JOLV_TRACE_TAG("tCurObj=%s\n", dataset);
    JOLV_TRACE_TAG("tVersionNeutralDataset=%s\n", newest);
    *current = newest == dataset;
    return 0;
}

// The object a relation stands for: its secondary (the user exits' rule); any other object itself.
int object_to_check(tag_t object, const CallForm& form, tag_t* checked) {
    *checked = object;
    bool relation = false;
    int status = form.user_exits ? is_of_class(object, "RombRelation", &relation) : 0;
    if (status == 0 && relation) JOLV_TRACED_CALL(status, LNK_ask_secondary(object, checked));
    return status;
}

// The structure check of a dataset of a checked type; a refusal is remembered (*refused) and answers 0.
int check_dataset_of_type(tag_t dataset, const CallForm& form, const DeleteSettings& s, const DeleteRefusals& refusals,
                          bool* refused, tag_t* revision) {
    jolv::HpaBlock<char> type;
    int status = read_string(dataset, "object_type", &type);
    if (status != 0) return status;
    JOLV_TRACE("Dataset Type: %s\n", text_or_empty(type.get()));
    if (!is_checked_type(s, type.get())) return 0;
    bool current = true;
    if (form.user_exits) status = is_current_version(dataset, &current);
    if (status != 0 || !current) return status;
    JOLV_TRACED_CALL(status, check_dataset(dataset, revision, refusals.dataset_in_structure));
    if (status == refusals.dataset_in_structure) {
        *refused = true;
        status = 0;
    }
    return status;
}

// Step 4: the checks of one object; a refusal is remembered and the walk goes on.
int check_object(tag_t given, const CallForm& form, const DeleteSettings& s, const DeleteRefusals& refusals,
                 bool* folder_refused, bool* dataset_refused, std::vector<QueuedDataset>* queue) {
    tag_t object = NULLTAG;
    bool folder = false;
    bool dataset = false;
    int status = object_to_check(given, form, &object);
    if (status == 0 && form.checks) status = is_of_class(object, "Folder", &folder);
    if (status == 0) status = is_of_class(object, "Dataset", &dataset);
    if (status != 0) return status;
    if (folder) {
        JOLV_TRACE("Object is a Folder\n");
        JOLV_TRACED_CALL(status, check_folder(object, refusals.folder_has_entries));
        if (status == refusals.folder_has_entries) {
            *folder_refused = true;
            status = 0;
        }
        return status;
    }
    if (!dataset) return 0;
    JOLV_TRACE("Object is a Dataset\n");
    tag_t revision = NULLTAG;
    if (form.checks) status = check_dataset_of_type(object, form, s, refusals, dataset_refused, &revision);
    if (status != 0 || !form.backups || !s.backup_on()) return status;
    bool current = true;
    if (form.user_exits) status = is_current_version(object, &current);
    if (status == 0 && current) queue->push_back({object, revision});
    return status;
}

// The delete log could not be opened or written whole: its two error lines.
void report_delete_log(const std::string& path, int reason) {
    JOLV_ERROR("Error opening delete log ( %s )\n", path.c_str());
    jolv::log_file_not_written(path, reason);
}

// Decision D-DB-018: the delete log's folder is shared: a link in its place is not followed.
// The existing delete log opened for appending (no link followed), or -1 with errno.
int open_existing_log(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC); }

// Opens the delete log for appending; a link in its place is not followed (the backup directory is shared).
// Where there is none yet, a new log is made under a private name beside it (*fresh), named only when the
// call ends (name_new_delete_log): a refused first backup leaves no empty log. Null with errno when neither
// can be opened.
std::FILE* open_delete_log(const std::string& path, std::string* fresh) {
    int fd = open_existing_log(path);
    if (fd < 0 && errno == ENOENT) {
        jolv::sweep_private_names(jolv::folder_of(path));
        *fresh = jolv::take_private_name(path, [&fd](const std::string& name) {
            // Decision D-DB-023: a first log is a private file (O_EXCL, no link), named when the call ends.
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
            return fd >= 0;
        });
    }
    if (fd < 0) return nullptr;
    std::FILE* log = ::fdopen(fd, "a");
    if (!log) {
        const int reason = errno;
        ::close(fd);
        if (!fresh->empty()) ::unlink(fresh->c_str());
        fresh->clear();
        errno = reason;
    }
    return log;
}

// The lines of this call's new log (a small file: the lines of one call). False with errno.
bool read_new_log(const std::string& fresh, std::string* lines) {
    const int fd = ::open(fresh.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) lines->append(buffer, static_cast<size_t>(n));
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return n == 0;
}

// Appends the lines of the new log to the log a peer made meanwhile, synced, and removes the new log.
// False with errno.
bool append_to_peers_log(const std::string& fresh, const std::string& path) {
    std::string lines;
    if (!read_new_log(fresh, &lines)) return false;
    const int fd = open_existing_log(path);
    if (fd < 0) return false;
    std::FILE* stream = ::fdopen(fd, "a");
    if (!stream) {
        const int reason = errno;
        ::close(fd);
        errno = reason;
        return false;
    }
    jolv::WholeFile log(stream);
    log.sync_on_close();
    log.put(lines);
    if (!log.close()) {
        errno = log.error();
        return false;
    }
    ::unlink(fresh.c_str());
    return true;
}

// Gives the new log of this call (closed and synced) the log's name, unless it holds no line (then it is
// removed); a log a peer made meanwhile takes its lines instead. False with errno.
bool name_new_delete_log(const std::string& fresh, const std::string& path) {
    struct stat st;
    if (::lstat(fresh.c_str(), &st) == 0 && st.st_size == 0) {
        ::unlink(fresh.c_str());  // no peer knows the private name: nothing else is lost
        return true;
    }
    if (jolv::publish_file_no_replace(fresh, path)) return true;
    if (errno != EEXIST) return false;
    return append_to_peers_log(fresh, path);
}

// Step 6: the backups of the queued datasets, logged in the user's delete log.
int back_up(const DeleteSettings& s, const std::vector<QueuedDataset>& queue, EmptyHolderName empty_holder) {
    int status = 0;
    jolv::HpaBlock<char> user_id;
    JOLV_TRACED_CALL(status, KDB_get_user_id(user_id.out()));
    if (status != 0) return status;
    // the delete log lies in the backup directory, which the first backup of a site makes
    JOLV_TRACED_CALL(status, CreateAndCheckSubDir(s.backup_dir.c_str()));
    if (status != 0) return status;
    std::string log_path = s.backup_dir + "/delete_" + text_or_empty(user_id.get()) + ".log";
    JOLV_TRACE("Using central log file=%s\n", log_path.c_str());
    std::string fresh;  // the new log's private name, while there was none
    // The new log's private name goes also when the call unwinds (after the log's own close, declared below).
    struct FreshLogRemoval {
        const std::string& name;
        bool kept = false;
        ~FreshLogRemoval() {
            if (!kept && !name.empty()) ::unlink(name.c_str());
        }
    } fresh_removal{fresh};
    jolv::WholeFile log(open_delete_log(log_path, &fresh));
    if (!log.is_open()) {
        report_delete_log(log_path, errno);
        return kBackupRefused;
    }
    // Decision D-DB-011: the delete log is synced at its close, then its folder, before the dataset goes.
    log.sync_on_close();  // the lines are on the disk before the datasets go
    for (size_t i = 0; status == 0 && i < queue.size(); ++i)
        JOLV_TRACED_CALL(status, PerformCentralBackup(queue[i].dataset, queue[i].revision, s.backup_dir.c_str(), &log,
                                                      empty_holder));
    if (!log.close()) {
        if (!fresh.empty()) ::unlink(fresh.c_str());
        report_delete_log(log_path, log.error());
        return kBackupRefused;
    }
    // the log's name too: a new log is named now, an existing one's folder synced (this call may have made it)
    if (fresh.empty() ? !jolv::sync_folder_of(log_path) : !name_new_delete_log(fresh, log_path)) {
        const int reason = errno;
        if (!fresh.empty()) ::unlink(fresh.c_str());
        report_delete_log(log_path, reason);
        return kBackupRefused;
    }
    fresh_removal.kept = true;  // named (or its lines handed to a peer's log): nothing of it is left to remove
    return status;
}

}  // namespace

std::string backup_file_name(const char* original_name) {
    std::string name = text_or_empty(original_name);
    size_t cut = name.find_last_of("/\\");
    // Decision D-DB-002: only the last component, leading dots made "_": no name can write outside the folder.
    if (cut != std::string::npos) name.erase(0, cut + 1);
    underscore_controls(&name);
    for (char& c : name) {
        if (c != '.') break;
        c = '_';
    }
    return name;
}

namespace {

int run_check(int count, const tag_t* objects, const DeleteRefusals& refusals, const CallForm& form) {
    DeleteSettings& s = settings();
    // settings: JOLV_DELBackupTopDirCentral JOLV_DEL_DELUXE_TYPES
    int status = read_settings(&s);
    std::vector<QueuedDataset> queue;
    bool folder_refused = false;
    bool dataset_refused = false;
    if (status == 0) {
        JOLV_TRACE("number of objects to check: %d\n", count);
        for (int i = 0; status == 0 && i < count; ++i) {
            if (form.user_exits) {
                JOLV_TRACE("check object no.: %d", i + 1);
                JOLV_TRACE_TAG(" (%s)\n", objects[i]);
            } else {
                JOLV_TRACE("check object no.: %d\n", i + 1);
            }
            status = check_object(objects[i], form, s, refusals, &folder_refused, &dataset_refused, &queue);
        }
    }
    if (status == 0 && folder_refused) status = refusals.folder_has_entries;
    if (status == 0 && dataset_refused) status = refusals.dataset_in_structure;
    const EmptyHolderName empty_holder = form.user_exits ? EmptyHolderName::AsItIs : EmptyHolderName::UserId;
    if (status == 0 && form.backups && s.backup_on() && !queue.empty()) status = back_up(s, queue, empty_holder);
    if (JOLV_IsLocPrefCacheDisabled()) s = DeleteSettings();
    return status;
}

}  // namespace

int delete_deluxe_check(int count, const tag_t* objects, const DeleteRefusals& refusals) {
    return run_check(count, objects, refusals, kServerForm);
}

int delete_deluxe_check(int count, const tag_t* objects, int mode, const DeleteRefusals& refusals) {
    const CallForm form{mode == DelDeluxeCheck, mode == DelDeluxeBackup, true};
    return run_check(count, objects, refusals, form);
}

int check_folder(tag_t folder, int refusal) {
    int status = 0;
    int entries = 0;
    JOLV_TRACED_CALL(status, FLD_ask_size(folder, &entries));
    if (status != 0) return status;
    return entries > 0 ? refuse(folder, refusal) : 0;
}

int check_dataset(tag_t dataset, tag_t* revision, int refusal) {
    *revision = NULLTAG;
    int status = holding_relation_type(&check_relation_cache());
    // without the relation type no revision holds the dataset by it (type 0 would list every relation)
    if (status != 0 || check_relation_cache() == NULLTAG) return status;
    int count = 0;
    jolv::HpaBlock<tag_t> primaries;
    JOLV_TRACED_CALL(status, LNK_list_primary_objects_only(dataset, check_relation_cache(), &count, primaries.out()));
    for (int i = 0; status == 0 && i < count; ++i) {
        bool is_revision = false;
        status = is_of_class(primaries.get()[i], "ItemRevision", &is_revision);
        if (status != 0 || !is_revision) continue;
        JOLV_TRACED_CALL(status, check_revision(primaries.get()[i], dataset, refusal));
        *revision = primaries.get()[i];
    }
    return status;
}

int check_revision(tag_t revision, tag_t dataset, int refusal) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> parents;
    JOLV_TRACED_CALL(status, OCC_where_used_all(revision, 1, &count, parents.out()));
    if (status != 0) return status;
    return count > 0 ? refuse(dataset, refusal) : 0;
}

int PerformCentralBackup(tag_t dataset, tag_t revision, const char* backup_dir, jolv::WholeFile* log,
                         EmptyHolderName empty_holder) {
    int status = 0;
    jolv::HpaBlock<char> user_id;
    JOLV_TRACED_CALL(status, KDB_get_user_id(user_id.out()));
    if (status == 0) status = holding_relation_type(&backup_relation_cache());
    Holders holders;
    holders.revision = revision;
    if (status == 0 && revision == NULLTAG) status = find_holders(dataset, backup_relation_cache(), &holders);
    jolv::HpaBlock<char> type;
    jolv::HpaBlock<char> name;
    if (status == 0) status = read_string(dataset, "object_type", &type);
    if (status == 0) status = read_string(dataset, "object_name", &name);
    std::string level;
    std::string parent;
    if (status == 0) status = name_part(holders, user_id.get(), empty_holder, &level, &parent);
    jolv::HpaBlock<char> stamp;
    if (status == 0) status = time_text("%Y%m%d%H%M%S", &stamp);
    // Decision D-DB-019: a failing lookup ends the backups with its status, so the deletion is refused.
    if (status != 0) return status;
    std::string name_level = cleaned(name.get());
    std::string folder = std::string(text_or_empty(backup_dir)) + "/" + level;
    if (!name_level.empty()) folder += "/" + name_level;
    folder += std::string("/") + text_or_empty(stamp.get());
    // Decision D-DB-003: a level "." or ".." refuses like a folder that cannot be made (2010).
    if (climbs(level) || climbs(name_level)) return refuse_folder(folder);
    std::vector<std::string> made;  // what a refused backup removes again (nothing of it is left)
    JOLV_TRACED_CALL(status, CreateAndCheckSubDir(folder.c_str(), &made));
    if (status == 0)
        JOLV_TRACED_CALL(status, ExportAllNamedRefs(dataset, folder.c_str(), log, user_id.get(), parent.c_str(),
                                                    text_or_empty(name.get()), text_or_empty(type.get())));
    if (status != 0) remove_made_folders(made);
    return status;
}

int CreateAndCheckSubDir(const char* path) { return CreateAndCheckSubDir(path, nullptr); }

int CreateAndCheckSubDir(const char* path, std::vector<std::string>* made) {
    if (!path || !*path) return 0;
    std::string folder = path;
    if (folder.size() > kMaxFolderPath) return refuse_folder(folder);
    if (path_exists(folder) && is_directory(folder)) return 0;
    return make_folders(folder, made) ? 0 : refuse_folder(folder);
}

int ExportAllNamedRefs(tag_t dataset, const char* folder, jolv::WholeFile* log, const char* user_id,
                       const char* parent, const char* dataset_name, const char* dataset_type) {
    int status = 0;
    tag_t current = NULLTAG;
    bool cached = false;
    JOLV_TRACED_CALL(status, DSK_ask_dataset(dataset, &current));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_is_cached(dataset, &cached));
    if (status != 0 || current != dataset || cached || !folder || !*folder) return status;
    int count = 0;
    jolv::HpaBlock<tag_t> references;
    JOLV_TRACED_CALL(status, DSK_ask_dataset_named_refs(dataset, &count, references.out()));
    if (status != 0) return status;
    JOLV_TRACE("%d named references found for dataset\n", count);
    BackupCopies copies(folder);
    for (int i = 0; status == 0 && i < count; ++i) {
        std::string name;
        status = backup_name_of(references.get()[i], &name);
        if (status == 0 && !name.empty()) status = copies.add(references.get()[i], name);
    }
    if (status == 0) status = copies.make_durable();
    if (status != 0) return status;
    // the copies are on the disk under their names: they stay (also when a line fails), and the lines say so
    return log_copies(copies.hand_on(), log, user_id, parent, dataset_name, dataset_type);
}

int WriteToDeleteLog(jolv::WholeFile* log, const char* user_id, const char* parent, const char* dataset_name,
                     const char* dataset_type, const char* path) {
    jolv::HpaBlock<char> now;
    int status = time_text("%Y-%m-%d %H:%M:%S", &now);
    if (!log) return status;
    std::string values[] = {text_or_empty(now.get()), text_or_empty(user_id), text_or_empty(parent),
                            text_or_empty(dataset_name), text_or_empty(dataset_type), text_or_empty(path)};
    for (std::string& v : values) jolv::blank_line_breaks(&v[0]);
    log->print("%s,%s:%s;%s (%s);%s\n", values[0].c_str(), values[1].c_str(), values[2].c_str(), values[3].c_str(),
               values[4].c_str(), values[5].c_str());
    return status;
}
