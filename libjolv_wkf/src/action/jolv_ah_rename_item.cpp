// JOLV-AH-renameItem: new item ids for the job's targets from named counters or an identifier
// context, items matching a skip pattern left alone, the rename through the rename engine, and the
// run's log kept in the job as the Text dataset "AH-renameItem".
#include <jolv/jolv_ah_rename.h>

#include "jolv_ah_rename_ids.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_helpers.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_patterns.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_related.h>
#include <jolv/jolv_rename.h>
#include <jolv/jolv_run_folder.hpp>
#include <jolv/jolv_text.h>
#include <jolv/jolv_text_datasets.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_users.h>
#include <jolv/jolv_staged_folder.hpp>
#include <jolv/jolv_whole_file.hpp>

#include "jolv_named_counter.hpp"

#include <velmora/aic.h>
#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <fcntl.h>
#include <regex.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#undef JOLV_FILE
#define JOLV_FILE "jolv_ah_rename_item"

namespace {

constexpr const char* kHandlerName = "JOLV_AH_renameItem";
constexpr const char* kSkipPreference = "JOLV_renameItem_skipPattern";
using jolv::code::kMissingArgument;
using jolv::code::kInvalidArgument;
using jolv::code::kLogNotOpened;
using jolv::code::kLogNotDeleted;
using jolv::code::kNoMatch;
constexpr size_t kIdLength = 128;
const char kRegexSpecials[] = ".[]{}()\\*+?^$|";

struct Generator {
    std::string counter, format, itemType;  // itemType empty: every type
};

// The skip patterns of the preference, kept for the process.
struct SkipCache {
    bool loaded = false;
    std::vector<std::string> values;
};
SkipCache& skip_cache() {
    static SkipCache cache;
    return cache;
}

// The run's log: a file of its own name in a private directory of the temporary directory
// (jolv_run_folder.hpp), both removed when the run ends.
class RunLog {
public:
    // False when the directory or the file cannot be made; path() then names the wanted file.
    bool open(const char* userId) {
        const std::string prefix = jolv::run_folder_prefix("jolv_ah_renameItem.");
        std::vector<char> user(userId, userId + std::strlen(userId) + 1);
        JOLV_KillExtraChars(user.data());
        name_ = "jolv_ah_renameItem_" + std::string(user.data()) + "_" + std::to_string(static_cast<long>(getpid())) +
                ".txt";
        if (!jolv::make_run_folder(dir_, prefix)) {
            path_ = jolv::folder_of(prefix) + "/" + name_;
            return false;
        }
        path_ = dir_.file(name_);
        // Decision D-WKF-118: the log is made exclusively in the run's private folder, never in the shared one.
        file_.adopt(jolv::create_own_stream(path_, 0600));
        return file_.is_open();
    }
    void write(const char* format, ...) JOLV_PRINTF_LIKE(2, 3) {
        va_list args;
        va_start(args, format);
        file_.vprint(format, args);
        va_end(args);
    }
    // True when the log was written whole; otherwise the error line names the file and the reason.
    bool close() {
        if (!file_.is_open()) return true;
        return file_.close_reporting(path_);
    }
    // The file and the directory go; false when the file could not be deleted.
    bool remove() {
        file_.discard();
        bool ok = true;
        if (dir_.made()) {
            ok = std::remove(path_.c_str()) == 0;
            dir_.remove();
        }
        return ok;
    }
    const std::string& path() const { return path_; }

private:
    std::string name_, path_;
    jolv::PrivateFolder dir_;  // before the file: the file is closed when the run ends, then the folder goes
    jolv::WholeFile file_;
};

// A log that cannot be opened, or could not be written whole: 1071 with its path.
int refuse_log(const RunLog& log) {
    JOLV_TRACE("Unable to open temp logfile <%s>\n", log.path().c_str());
    DGN_store_error_s1(DGN_severity_error, kLogNotOpened, log.path().c_str());
    return kLogNotOpened;
}

struct Run {
    WKF_action_message_t& msg;
    RunLog log;
    tag_t root = NULLTAG, job = NULLTAG;
    jolv::HandlerArgumentList arguments;
    std::vector<Generator> generators;
    tag_t context = NULLTAG;
    std::vector<std::string> skips;
    bool preferenceMode = false;
    bool invalid = false;

    explicit Run(WKF_action_message_t& m) : msg(m) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
};

// The line goes to the trace (level 1) and the log file.
#define RUN_NOTE(run, ...)              \
    do {                                \
        JOLV_TRACE(__VA_ARGS__);        \
        (run).log.write(__VA_ARGS__);   \
    } while (0)
#define RUN_WARNING(run, ...)           \
    do {                                \
        JOLV_WARNING(__VA_ARGS__);      \
        (run).log.write(__VA_ARGS__);   \
    } while (0)
#define RUN_ERROR(run, ...)             \
    do {                                \
        JOLV_ERROR(__VA_ARGS__);        \
        (run).log.write(__VA_ARGS__);   \
    } while (0)

struct Words {
    int count = 0;
    char** items = nullptr;
    Words() = default;
    Words(const Words&) = delete;  // the owner of the texts: a copy would free them twice
    Words& operator=(const Words&) = delete;
    ~Words() {
        jolv::free_text_array(count, items);
    }
    const char* at(int i) const { return i < count && items[i] ? items[i] : ""; }
};

// The cache from the non-null values of the skip preference, made in full before it is kept. A first use while
// the status is not 0 reads nothing and keeps the empty list for the process.
int load_skip_cache(SkipCache* cache, int status) {
    SkipCache read;
    read.loaded = true;
    jolv::HpaTexts values;  // freed also when the copying unwinds
    if (status == 0) {
        JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(kSkipPreference, &values.count, &values.texts));
        // Decision D-WKF-572: a read that failed keeps nothing, the next run reads the preference again
        if (status != 0) return status;
    }
    for (int i = 0; values.texts && i < values.count; ++i)
        if (values.texts[i]) read.values.push_back(values.texts[i]);
    *cache = std::move(read);
    return status;
}

// The skip list from the preference, read once per process (while the status is 0).
int use_preference_patterns(Run& run, int status) {
    SkipCache& cache = skip_cache();
    if (!cache.loaded) status = load_skip_cache(&cache, status);
    for (size_t i = 0; i < cache.values.size(); ++i) {
        run.skips.push_back(cache.values[i]);
        RUN_NOTE(run, "SkipPattern FROM PREF (%d): [%s]\n", static_cast<int>(i + 1), cache.values[i].c_str());
    }
    return status;
}

// "^" and the text with its pattern characters escaped: ids beginning with the text.
int starting_pattern(const char* text, std::string* pattern) {
    jolv::HpaText escaped;
    int status = EscapeInString(text, kRegexSpecials, escaped.out(), '\\');
    if (status == 0) *pattern = std::string("^") + escaped.c_str();
    return status;
}

int read_argument(Run& run, int number, const char* name, const char* value) {
    int status = 0;
    RUN_NOTE(run, "Argument (%d) = [%s]\tValue = [%s]\n", number, name, value ? value : "");
    Words words;
    if (value && *value) JOLV_TRACED_CALL(status, JOLV_splitItemString(value, ";", &words.count, &words.items));
    // Decision D-WKF-208: the split's answers for memory running out are 2002 on the error stack
    if (status != 0) {
        jolv::guard::store_no_memory();
        return HPA_ERR_NO_MEMORY;
    }
    bool isStarting = jolv::iequals(name, "skip_starting"), isPattern = jolv::iequals(name, "skip_pattern");
    if ((isStarting || isPattern) && run.preferenceMode) {
        RUN_ERROR(run, "Cannot mix -skip_preference_pattern with -%s!\n", name);
        run.invalid = true;
    } else if (isStarting || isPattern) {
        if (!value || !*value) return 0;
        std::string pattern = value;
        if (isStarting) JOLV_TRACED_CALL(status, starting_pattern(value, &pattern));
        if (status != 0) return status;
        run.skips.push_back(pattern);
        RUN_NOTE(run, isStarting ? "skip_starting (%d): [%s]\n" : "skip_pattern (%d): [%s]\n",
                 static_cast<int>(run.skips.size()), pattern.c_str());
    } else if (jolv::iequals(name, "skip_preference_pattern")) {
        if (!run.skips.empty())
            RUN_WARNING(run, "Values from -skip_starting=, -skip_pattern=, ... will now be replaced with values from "
                             "preference!\n");
        run.skips.clear();
        run.preferenceMode = true;
        if (value) status = use_preference_patterns(run, status);
    } else if (jolv::iequals(name, "context")) {
        JOLV_TRACED_CALL(status, AIC_find_idcontext(value ? value : "", &run.context));
    } else if (jolv::iequals(name, "generator")) {
        if (words.count >= 2) run.generators.push_back({words.at(0), words.at(1), words.at(2)});
    } else {
        run.invalid = true;
    }
    return status;
}

int read_arguments(Run& run) {
    int status = 0;
    JOLV_TRACED_CALL(status, GetArgumentsFromPrefAndWorkflow(run.msg.task, &run.root, run.msg.arguments,
                                                             &run.arguments.count, &run.arguments.list, nullptr, false,
                                                             "args_from_pref", "args_from_type", "args_from_att",
                                                             "args_from_attrs"));
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_job(run.msg.task, &run.job));
    RUN_NOTE(run, "--------------  Reading Arguments: ----------------\n");
    RUN_NOTE(run, "Number of AH arguments = [%d]\n", run.arguments.count);
    for (int i = 0; status == 0 && i < run.arguments.count; ++i) {
        jolv::HpaText name, value, substituted;  // freed also when the argument's reading unwinds
        JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(run.arguments.list[i], name.out(), value.out()));
        if (status == 0 && value) JOLV_TRACED_CALL(status, WKF_substitute_keyword(value.get(), substituted.out()));
        if (status == 0) status = read_argument(run, i + 1, name.c_str(), substituted.get());
    }
    return status;
}

// 33032 or 33020 for arguments the run cannot go on with; a format that is not one number
// conversion counts as an invalid argument.
int check_arguments(Run& run) {
    for (const Generator& g : run.generators)
        // Decision D-WKF-116: a generator format of anything but one number conversion is 33020 before any target.
        if (!jolv::counter::format_is_valid(g.format.c_str(), false)) {
            RUN_ERROR(run, "Invalid format \"%s\" of generator %s\n", g.format.c_str(), g.counter.c_str());
            run.invalid = true;
        }
    int status = 0;
    if (run.generators.empty()) {
        RUN_ERROR(run, "Missing or invalid mandatory argument to handler \"%s\"\n", kHandlerName);
        JOLV_ERROR("Usage: [-context=<altid context>] [-skip_starting=|-skip_pattern=|-skip_preference_pattern] "
                   "-generator=<NumberGenerator Name>;Format[;ItemType]\n");
        status = kMissingArgument;
    }
    if (run.invalid) {
        RUN_ERROR(run, "Invalid argument to handler \"%s\"\n", kHandlerName);
        JOLV_ERROR("Usage:  [-context=<altid context>] [-skip_starting=|-skip_pattern=|-skip_preference_pattern] "
                   "-generator=<NumberGenerator Name>;<Format>[;ItemType]\n");
        status = kInvalidArgument;
    }
    return status;
}

bool MatchSkipPattern(const std::string& pattern, const char* itemId) {
    regex_t re;
    if (regcomp(&re, pattern.c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
        JOLV_ERROR("Error in Pattern:%s\n", pattern.c_str());
        return false;
    }
    bool match = regexec(&re, itemId, 0, nullptr, 0) == 0;
    regfree(&re);
    return match;
}

}  // namespace

int CheckIfModifiable(tag_t item, bool* modifiable) {
    int status = 0;
    *modifiable = true;
    std::vector<tag_t> objects{item};
    int revCount = 0;
    jolv::HpaBlock<tag_t> revs;  // freed also when the list's growth unwinds
    JOLV_TRACED_CALL(status, ART_list_all_revs(item, &revCount, revs.out()));
    if (status == 0 && revs) objects.insert(objects.end(), revs.get(), revs.get() + revCount);
    for (int i = 0; status == 0 && i < revCount; ++i) {
        int n = 0;
        jolv::HpaBlock<tag_t> specs;
        JOLV_TRACED_CALL(status, JOLV_GetAttachedObjs(revs[i], "ROMB_specification", &n, specs.out()));
        if (specs) objects.insert(objects.end(), specs.get(), specs.get() + n);
    }
    JOLV_TRACE("Checking rights on %d objects in list\n", static_cast<int>(objects.size()));
    for (tag_t o : objects)
        if (!JOLV_TestModifiableAndNotCheckout(o)) {
            JOLV_TRACE("Tag %d is not modifiable!\n", static_cast<int>(o));
            *modifiable = false;
            break;
        }
    return status;
}

namespace {

const Generator* choose_generator(const Run& run, const char* itemType) {
    for (const Generator& g : run.generators)
        if (!g.itemType.empty() && jolv::iequals(g.itemType.c_str(), itemType)) return &g;
    for (const Generator& g : run.generators)
        if (g.itemType.empty()) return &g;
    return nullptr;
}

// The target's item, or 0 (with the note written) for one to skip.
int item_of_target(Run& run, tag_t target, tag_t* item) {
    int status = 0;
    *item = NULLTAG;
    bool isRevision = false, isItem = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(target, "ItemRevision", &isRevision, true));
    if (status == 0 && !isRevision) JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(target, "Item", &isItem, true));
    if (status != 0 || (!isRevision && !isItem)) {
        RUN_NOTE(run, "Not an Item or ItemRevision\n");
        return status;
    }
    if (!isRevision) {
        *item = target;
        return 0;
    }
    JOLV_TRACED_CALL(status, ART_ask_item_of_rev(target, item));
    if (status != 0) RUN_WARNING(run, "Cannot write to all objects in tree\n");
    return status;
}

// The new id of the item: drawn from the chosen generator's counter or asked of the context.
int new_id_for(Run& run, tag_t item, const char* itemType, std::string* newId) {
    int status = 0;
    const Generator* g = choose_generator(run, itemType);
    if (g && run.context == NULLTAG) {
        RUN_NOTE(run, "Using %s number generator\n", g->counter.c_str());
        tag_t counter = NULLTAG, nextId = NULLTAG;
        int number = -1;
        JOLV_TRACED_CALL(status, FindOrCreateCounter(g->counter.c_str(), &counter, &nextId));
        if (status == 0) JOLV_TRACED_CALL(status, SelAndIncCounter(counter, nextId, &number));
        if (status != 0) return status;
        char id[kIdLength + 1] = "";
        if (!jolv::counter::format_id(g->format.c_str(), false, nullptr, number, id, kIdLength)) {
            RUN_ERROR(run, "New item id of format \"%s\" and number %d would be longer than %d characters\n",
                      g->format.c_str(), number, static_cast<int>(kIdLength));
            return 1;
        }
        *newId = id;
    } else {
        RUN_NOTE(run, "Using ERP number generator\n");
        jolv::HpaText id;
        JOLV_TRACED_CALL(status, GetNewIdFromContext(run.context, item, id.out()));
        if (id) *newId = jolv::cut_text(id.get(), kIdLength);
    }
    if (!newId->empty()) RUN_NOTE(run, "New item id will be: %s\n", newId->c_str());
    return status;
}

void report_failure(Run& run, int status, const char* oldId) {
    if (status == kNoMatch) {
        RUN_ERROR(run, " ==> Error: %s: No match for item %s\n", kHandlerName, oldId);
        return;
    }
    jolv::HpaText text;  // freed also when the error line's writing unwinds
    DGN_ask_error_text(status, text.out());
    RUN_ERROR(run, " ==> Error: %s: %s\n", kHandlerName, *text.c_str() ? text.get() : " ");
}

int rename_target(Run& run, tag_t target) {
    int status = 0;
    tag_t item = NULLTAG;
    status = item_of_target(run, target, &item);
    if (status != 0 || item == NULLTAG) return status;
    bool modifiable = false;
    JOLV_TRACED_CALL(status, CheckIfModifiable(item, &modifiable));
    if (status != 0) return status;
    if (!modifiable) {
        RUN_WARNING(run, "Cannot write to all objects in tree\n");
        return 0;
    }
    char name[ELM_name_size + 1] = "", type[ELM_type_size + 1] = "", desc[ELM_desc_size + 1] = "";
    char oldId[ART_id_size + 1] = "";
    JOLV_TRACED_CALL(status, ELM_ask_name(item, name));
    if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_object_type(item, type));
    if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_description(item, desc));
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_id(item, oldId));
    if (status != 0) return status;
    for (const std::string& pattern : run.skips)
        if (MatchSkipPattern(pattern, oldId)) {
            RUN_WARNING(run, "ITEM ID %s matches %s, NOT renumbering\n", oldId, pattern.c_str());
            return 0;
        }
    std::string newId;
    status = new_id_for(run, item, type, &newId);
    if (newId.empty()) return status;
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_HandlerReName(item, newId.c_str(), name, desc));
    if (status == 0) {
        RUN_NOTE(run, " ==> OK\n");
    } else {
        report_failure(run, status, oldId);
    }
    return status;
}

int rename_targets(Run& run) {
    int status = 0, count = 0;
    jolv::HpaBlock<tag_t> targets;  // freed also when a target's rename unwinds
    JOLV_TRACED_CALL(status, WKF_ask_attachments(run.root, WKF_target_attachment, &count, targets.out()));
    for (int i = 0; status == 0 && i < count; ++i) status = rename_target(run, targets[i]);
    return status;
}

// Closes the log and, after a successful run, keeps it in the job; the file goes in every case.
int finish_log(Run& run, int status) {
    const char* path = run.log.path().c_str();
    if (!run.log.close()) {  // a cut log is never kept in the job
        const int refused = refuse_log(run.log);
        if (status == 0) status = refused;
    }
    if (status == 0) {
        tag_t root = NULLTAG;
        JOLV_TRACED_CALL(status, WKF_ask_root_task(run.job, &root));
        if (status == 0)
            JOLV_TRACED_CALL(status, JOLV_AddDatasetToJob(root, path, NULLTAG, "AH-renameItem", "AH-renameItem",
                                                          "Text", "Text", WKF_reference_attachment, true));
    }
    std::string kept = run.log.path();
    if (!run.log.remove()) {
        JOLV_ERROR("Unable to delete temp logfile %s\n", kept.c_str());
        DGN_store_error_s1(DGN_severity_error, kLogNotDeleted, kept.c_str());
    }
    return status;
}

int handle(WKF_action_message_t& msg) {
    int status = 0;
    // Decision D-WKF-206: every platform block of the run is held by an owner from the call that fills it
    jolv::HpaText userId;  // freed also when the log's opening unwinds
    JOLV_TRACED_CALL_SHORT(status, KDB_get_user_id(userId.out()));
    Run run(msg);
    if (!run.log.open(userId.c_str())) return refuse_log(run.log);
    run.log.write("\n======================================================\n");
    run.log.write("Start of %s\n", kHandlerName);
    run.log.write("======================================================\n");
    status = read_arguments(run);
    if (status == 0) status = check_arguments(run);
    if (status == 0) status = rename_targets(run);
    return finish_log(run, status);
}

}  // namespace

JOLV_ACTION_HANDLER_OWN_TRACE(JOLV_AH_renameItem, msg) {
    JOLV_FUNCTION_TRACE("JOLV_AH_renameItem");
    int status = 0;
    try {
        status = handle(msg);
    } catch (const std::bad_alloc&) {
        JOLV_ERROR("ERROR: not enough memory available");
        status = HPA_ERR_NO_MEMORY;
    }
    if (JOLV_IsLocPrefCacheDisabled()) skip_cache() = SkipCache();
    JOLV_FUNCTION_EXIT();
    return status;
}
