// The BOM precision checks (JOLV-RH-checkBomPrecise, JOLV-RH-checkBomPrecision): each target view
// revision, and its children's view revisions down to a depth, must be precise or imprecise as the
// configuration requires for its item type. One row per view revision goes into a report dataset
// of the job or onto the error stack.
#include <jolv/jolv_doors.h>
#include <jolv/jolv_rh_bom_precision.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_condition_tasks.h>
#include <jolv/jolv_error.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_occurrences.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_text_datasets.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_whole_file.hpp>

#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/occ.h>
#include <velmora/rvr.h>
#include <velmora/wkf.h>

#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "jolv_bom_precision_rows.hpp"
#include "jolv_rh_bom_precision.hpp"
#include "jolv_rule_arguments.hpp"
#include "jolv_run_tmp_dir.hpp"

namespace {

using jolv::code::kBomPrecisionRow;
using jolv::code::kBomPrecisionFinal;
using jolv::code::kHandlerMessage;
constexpr const char* kLegacyFinalText =
    "JOLV-RH-checkBomPrecise\n                 attached Assemblies are not all precise\n";
constexpr const char* kBvrClass = "PSBOMViewRevision";
constexpr const char* kCatchAllType = "Item";
constexpr const char* kRulePreference = "VL_config_rule_name";
constexpr const char* kDefaultRule = "Latest Working";
constexpr const char* kMissingChildRow = "\tERROR : No configured revision found";
constexpr size_t kColumnWidth = 25;

bool non_empty(const char* value) { return value && *value; }

// The text left-aligned in a column of 25 characters; a longer text is kept whole.
std::string column(const char* text) {
    std::string s = text ? text : "";
    if (s.size() < kColumnWidth) s.append(kColumnWidth - s.size(), ' ');
    return s;
}

// Levels count from 1 for the target itself, so the default maxDepth of 1 checks the targets
// without their children; 0 means no limit.
struct Settings {
    bool toDataset = true, stop = true, checkSet = false;
    int maxDepth = 1, checkPrecision = kMustBePrecise;
    std::string viewType, configPreference, ruleName, conditionTask;
};

// Handles one handler argument; names and fixed words are compared without regard to case. Unknown
// names and empty values leave the defaults alone, and the result is 0 in each case, so an
// argument cannot stop the run here.
int read_argument(const char* name, const char* value, Settings* s) {
    if (jolv::iequals(name, "set_task_result")) {
        if (non_empty(value)) {
            s->conditionTask = value;
            JOLV_TRACE("set_task_result = %s\n", value);
        }
    } else if (jolv::iequals(name, "stop")) {
        if (jolv::iequals(value, "n")) s->stop = false;
    } else if (jolv::iequals(name, "maxdepth")) {
        if (non_empty(value)) s->maxDepth = ParseBomDepth(value);
    } else if (jolv::iequals(name, "view_type") || jolv::iequals(name, "ViewType")) {
        if (non_empty(value)) s->viewType = value;
    } else if (jolv::iequals(name, "check")) {
        if (non_empty(value)) {
            // Remembers that the argument was given, because read_configuration then applies
            // checkPrecision to item types without a row of their own. An unknown word sets this
            // too and leaves the precision as it was.
            s->checkSet = true;
            if (jolv::iequals(value, "imprecise") || jolv::iequals(value, "precise"))
                s->checkPrecision = BomPrecisionOfWord(value);
            else if (jolv::iequals(value, "both")) s->checkPrecision = kEitherPrecision;
        }
    } else if (jolv::istarts_with(name, "config")) {
        // Only the beginning of the name is compared, so longer spellings that start with "config"
        // are taken as well.
        if (non_empty(value)) s->configPreference = value;
    } else if (jolv::iequals(name, "rule")) {
        if (non_empty(value)) s->ruleName = value;
    } else if (jolv::iequals(name, "output")) {
        if (jolv::iequals(value, "error")) s->toDataset = false;
    }
    return 0;
}

// The configuration table: item types and their required precisions, "Item" last (HPA arrays).
struct ConfigTable {
    // Counts the finished entries only. The destructor passes it on as the number of texts to
    // free.
    int count = 0;
    char** types = nullptr;
    int* precisions = nullptr;
    ConfigTable() = default;
    ConfigTable(const ConfigTable&) = delete;
    ConfigTable& operator=(const ConfigTable&) = delete;
    ~ConfigTable() {
        jolv::free_text_array(count, types);
        HPA_free(precisions);
    }
    // One entry more than the preference has rows, for the closing "Item" entry; with no rows
    // there is still room for that one. add does not check the bounds, so it relies on this being
    // called first and on at most rows + 1 additions.
    bool make_room(int rows) {
        types = static_cast<char**>(HPA_alloc((rows + 1) * sizeof(char*)));
        precisions = static_cast<int*>(HPA_alloc((rows + 1) * sizeof(int)));
        return types && precisions;
    }
    bool add(const char* type, int precision) {
        types[count] = JOLV_CopyString(type);
        // The count is raised only after the copy succeeded, so a failed entry is never part of
        // the table.
        if (!types[count]) return false;
        precisions[count++] = precision;
        return true;
    }
};

// Adds the entry of one preference row "type;precision"; rows without ";" or with an empty part are
// skipped. False when memory runs out.
bool add_row(const char* row, ConfigTable* table) {
    std::string type;
    int precision = kEitherPrecision;
    // A skipped row counts as success; false comes only from a failed add.
    return !ParseBomPrecisionRow(row, &type, &precision) || table->add(type.c_str(), precision);
}

// Fills the table from the preference rows in their order and closes it with the "Item" entry.
// Without a configuration argument that entry is the whole table.
int read_configuration(const Settings& s, ConfigTable* table) {
    int status = 0;
    jolv::HpaTexts values;  // freed also when a row's parse unwinds
    if (!s.configPreference.empty()) {
        // settings: <config>
        JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(s.configPreference.c_str(), &values.count, &values.texts));
        JOLV_TRACE("-config='%s': Number of raw entries = [%d]\n", s.configPreference.c_str(), values.count);
    }
    const int rows = values.count;
    // Also false after a failed preference read, which is why the status is returned first below;
    // otherwise that failure would be reported as lack of memory.
    bool complete = status == 0 && table->make_room(rows);
    for (int i = 0; complete && i < rows; ++i)
        if (values.texts[i]) complete = add_row(values.texts[i], table);
    if (status != 0) return status;
    // With an empty table, checkPrecision applies to all items, by default precise. With rows and
    // no check argument, items matching no row are only listed as skipped; with check=imprecise
    // they must be imprecise.
    int itemPrecision = table->count == 0 || s.checkSet ? s.checkPrecision : kEitherPrecision;
    // Added last because the first match wins: placed earlier, it would take the items of its
    // subtypes away from the rows behind it.
    if (!complete || !table->add(kCatchAllType, itemPrecision)) {
        DGN_store_error(DGN_severity_error, HPA_ERR_NO_MEMORY);
        return HPA_ERR_NO_MEMORY;
    }
    return 0;
}

// The rule argument comes first, then the preference, then "Latest Working".
int find_rule(const Settings& s, tag_t* rule) {
    int status = 0;
    jolv::HpaBlock<char> name;
    if (s.ruleName.empty()) JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue(kRulePreference, name.out(), kDefaultRule));
    // Points into the settings or into name, so both must outlive the search for the rule.
    const char* ruleName = s.ruleName.empty() ? name.get() : s.ruleName.c_str();
    if (status == 0 && !ruleName) {  // the default could not be copied
        DGN_store_error(DGN_severity_error, HPA_ERR_NO_MEMORY);
        status = HPA_ERR_NO_MEMORY;
    }
    if (status == 0) JOLV_TRACED_CALL(status, RVR_find(ruleName, rule));
    return status;
}

// Writes a finished row: to the report, or onto the error stack as a warning.
void put_row(const std::string& row, FILE* report, bool toDataset) {
    // The row is passed as an argument to "%s", never as the format, since object names in it may
    // contain percent signs.
    if (toDataset) OutputError(true, 0, 0, report, "%s", row.c_str());
    else OutputError(false, kBomPrecisionRow, DGN_severity_warning, nullptr, "%s", row.c_str());
}

// The first configuration entry whose type the item is of (or a subtype of): its index, -1 when none.
int matching_entry(tag_t bvr, int configCount, char** types, int* status) {
    // The way from a view revision to its item type leads through the BOM view. After a failure
    // the result is -1 as well, so the caller has to look at *status to tell it from no match.
    tag_t view = NULLTAG, item = NULLTAG;
    JOLV_TRACED_CALL(*status, OCC_ask_bom_view_of_bvr(bvr, &view));
    if (*status == 0) JOLV_TRACED_CALL(*status, OCC_ask_item_of_bom_view(view, &item));
    // Subtypes match too, so the order of the rows matters: with "Item;imprecise" before
    // "Part;precise", a Part derived from Item is held to the first row.
    for (int i = 0; *status == 0 && i < configCount; ++i) {
        bool matches = false;
        JOLV_TRACED_CALL(*status, JOLV_isObjectOfTypeExt(item, types[i], &matches, true));
        if (*status == 0 && matches) return i;
    }
    return -1;
}

// Gives the word for the row and whether it is a problem. Required precise and found imprecise
// gives "ERROR: IMPRECISE" and a problem; when either precision will do, the row says skipped and
// is no problem.
const char* result_word(int required, bool precise, bool* problem) {
    *problem = false;
    if (required == kEitherPrecision) return precise ? "SKIPPED: PRECISE" : "SKIPPED: IMPRECISE";
    if (required == kMustBeImprecise) {
        *problem = precise;
        return precise ? "ERROR : PRECISE" : "IMPRECISE";
    }
    *problem = !precise;
    return precise ? "PRECISE" : "ERROR: IMPRECISE";
}

// What stays the same during the walk below one target. It owns nothing: the pointers belong to
// the run, and problems points to the one counter that all levels raise.
struct Walk {
    tag_t rule;
    int maxDepth;
    FILE* report;
    int configCount;
    char** types;
    int* precisions;
    bool legacy, toDataset;
    int* problems;
};

// The occurrences of the view revision: a child without a configured revision is a problem row, a
// child with a view revision is checked one level deeper.
int check_children(tag_t bvr, int currentDepth, const Walk& w) {
    int status = 0, count = 0;
    jolv::HpaBlock<tag_t> owned;  // freed also when a row unwinds
    JOLV_TRACED_CALL(status, OCC_list_occurrences_of_bvr(bvr, &count, owned.out()));
    const tag_t* occurrences = owned.get();
    for (int i = 0; status == 0 && i < count; ++i) {
        tag_t child = NULLTAG, childView = NULLTAG, item = NULLTAG, revision = NULLTAG, view = NULLTAG,
              childBvr = NULLTAG;
        jolv::HpaText seqNo;
        JOLV_TRACED_CALL(status, OCC_ask_occurrence_child(bvr, occurrences[i], &child, &childView));
        if (status == 0)
            JOLV_TRACED_CALL(status, JOLV_GetAllOccObjs(child, childView, w.rule, &item, &revision, &view, &childBvr,
                                                        &seqNo.slot()));
        // A failed lookup gets the same row as a missing revision and counts as a problem. The
        // loop condition then sees the status and ends the walk; with a mere missing revision it
        // goes on to the next child.
        if (status != 0 || revision == NULLTAG) {
            put_row(kMissingChildRow, w.report, w.toDataset);
            JOLV_TRACE("%s\n", kMissingChildRow);
            ++*w.problems;
            continue;
        }
        ELM_description_t d;
        JOLV_TRACED_CALL(status, ELM_describe(child, &d));
        if (status == 0) JOLV_TRACE("Occurrence Child: %s (Type: %s)\n", d.name, d.type);
        // A child without a view revision has no structure of its own, so there is nothing to
        // check and it gets no row.
        if (status != 0 || childBvr == NULLTAG) continue;
        JOLV_TRACED_CALL(status, ELM_describe(childBvr, &d));
        if (status != 0) continue;
        JOLV_TRACE("Occurrence Child BVR: %s (Type: %s)\n", d.name, d.type);
        JOLV_TRACE("\niCurrentDepth : <%d> , iMaxDepth : <%d>\n", currentDepth, w.maxDepth);
        JOLV_TRACE("Child BVR Tag : <%d>\n", static_cast<int>(childBvr));
        if (w.maxDepth == 0 || currentDepth < w.maxDepth) {
            JOLV_TRACE("We have to go a deeper level\n");
            // The level rises by one with each step down; it sets the indentation of the row and
            // is what the limit is compared with.
            status = JOLV_fct_checkBomPrecise(childBvr, w.rule, currentDepth + 1, w.maxDepth, w.report, w.configCount,
                                              w.types, w.precisions, w.legacy, w.toDataset, w.problems);
        }
    }
    return status;
}

// The state of one handler run.
struct PrecisionRun {
    WKF_rule_message_t msg;
    bool legacy;
    RuleArguments args;
    tag_t job = NULLTAG, rule = NULLTAG;
    Settings s;
    ConfigTable config;
    int targetCount = 0;
    jolv::HpaBlock<tag_t> targets;
    jolv::PrivateFolder tmpDir;
    std::string reportPath;
    jolv::WholeFile report;
    int status = 0;
    bool anyProblems = false;
    WKF_decision_t decision = WKF_go;

    PrecisionRun(WKF_rule_message_t m, bool l) : msg(m), legacy(l) {}
    PrecisionRun(const PrecisionRun&) = delete;
    PrecisionRun& operator=(const PrecisionRun&) = delete;

    // Each step runs only while the status is 0. The arguments must be read before the
    // configuration and the rule, which depend on them, and the report is opened last, so a run
    // without targets creates no file. A failure leaves the decision at go here; finish turns it
    // into no-go.
    void prepare() {
        status = ReadRuleArguments(msg, &args, &job);
        if (status == 0)
            status = VisitRuleArguments(
                args, [this](const char* name, const char* value) { return read_argument(name, value, &s); }, true,
                false);
        if (status == 0) status = read_configuration(s, &config);
        if (status == 0) status = find_rule(s, &rule);
        JOLV_TRACE("configuration count = %d\n", config.count);
        JOLV_TRACE("max depth = %d\n", s.maxDepth);
        if (status == 0)
            JOLV_TRACED_CALL(status,
                             WKF_ask_attachments(args.root, WKF_target_attachment, &targetCount, targets.out()));
        JOLV_TRACE("Job has [%d] targets\n", targetCount);
        if (status != 0) {
            JOLV_ERROR("Internal error %d occured, terminate process\n", status);
        } else if (targetCount == 0) {
            JOLV_ERROR("No targets found\n");
            decision = WKF_nogo;
        } else if (s.toDataset) {
            open_report();
        }
    }

    // The report file "jolv_rh_cbp_<pid>.txt" in the run's private temporary directory.
    void open_report() {
        std::string name = "jolv_rh_cbp_" + std::to_string(static_cast<long>(getpid())) + ".txt";
        // Decision D-WKF-178: the report keeps its name but lives in the run's private folder, no link followed.
        if (JOLV_make_run_tmp_dir(tmpDir)) reportPath = tmpDir.file(name);
        // With no private folder the path is still empty here; the refusal below then names the
        // bare file name.
        report.adopt(JOLV_open_run_file(reportPath));
        if (!report.is_open()) {
            refuse_report(reportPath.empty() ? name : reportPath);
            return;
        }
        JOLV_TRACE("Successfully opened log file <%s>\n", reportPath.c_str());
    }

    // A report that cannot be opened, or could not be written whole: its line, and no-go.
    void refuse_report(const std::string& path) {
        JOLV_ERROR("Unable to open log file <%s>\n", path.c_str());
        decision = WKF_nogo;
    }

    // Closes the report: false (after the lines of a report that cannot be opened) when it is not whole.
    bool close_report() {
        // A report that was never opened, as with output=error, counts as whole, so finish has to
        // test toDataset as well before it attaches anything.
        if (!report.is_open()) return true;
        if (report.close_reporting(reportPath)) return true;
        refuse_report(reportPath);
        return false;
    }

    // Checks one target; targets that are not BOM view revisions, or not of the wanted view type,
    // are passed over without a row. Problems are counted per target, while anyProblems keeps them
    // for the whole run.
    void check_target(tag_t target) {
        int problems = 0, mark = 0;
        // ofType starts as true, so without a view type argument each view revision is checked.
        bool marked = DGN_set_protect_mark(&mark) == 0, isBvr = false, ofType = true;
        JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(target, kBvrClass, &isBvr));
        if (status == 0 && isBvr) {
            JOLV_TRACE(" The selected object is a BOMviewRevision !\n");
            if (!s.viewType.empty()) JOLV_TRACED_CALL(status, JOLV_IsViewOfType(target, s.viewType.c_str(), &ofType));
            if (status == 0 && !ofType) JOLV_TRACE("View type did not match - SKIPPING!\n");
            if (status == 0 && ofType)
                status = JOLV_fct_checkBomPrecise(target, rule, 1, s.maxDepth, report.get(), config.count, config.types,
                                                  config.precisions, legacy, s.toDataset, &problems);
            if (status == 0 && problems > 0) {
                // Set regardless of stop: with stop=n the decision stays go, but the task result
                // and the report dataset still show the problems.
                anyProblems = true;
                if (s.stop) {
                    JOLV_TRACE("Found %d problems => NOGO\n", problems);
                    decision = WKF_nogo;
                } else {
                    JOLV_TRACE("Found %d problems, but stop=n given\n", problems);
                }
            }
        }
        if (status != 0) {
            JOLV_TRACE("Error Occured => NOGO\n");
            decision = WKF_nogo;
        } else if (!s.toDataset && ofType && (problems == 0 || !s.stop)) {
            // With output=error even good rows were put on the stack as warnings. They are dropped
            // when the target has no problem or when stop=n lets the job go on; otherwise they
            // stay to explain the no-go.
            DGN_clear_errors();
        }
        // Taken off only if it was set, since mark has no meaning after a failed call.
        if (marked) DGN_clear_protect_mark(mark);
    }

    // Ends the run after success and failure alike. The order matters: the report is closed before
    // it is attached, the folder goes after that, and the decision is settled once no further call
    // can change the status.
    void finish() {
        const bool reportWhole = close_report();
        // The condition task gets its result also when stop=n, so the workflow can branch on the
        // problems although the rule itself lets it pass.
        if (!s.conditionTask.empty() && status == 0)
            JOLV_TRACED_CALL(status, JOLV_set_named_condition_task_result(
                                         job, s.conditionTask.c_str(),
                                         anyProblems ? JOLV_QDKWKF_CONDITION_RESULT_FALSE : JOLV_QDKWKF_CONDITION_RESULT_TRUE));
        // A dataset is attached only when there are problems to show and the file was written
        // whole; otherwise the report disappears with its folder.
        if (anyProblems && s.toDataset && reportWhole && status == 0)
            JOLV_TRACED_CALL(status, JOLV_AddDatasetToJob(args.root, reportPath.c_str(), NULLTAG,
                                                          legacy ? "RH-check-bom-precise" : "RH-check-bom-precision",
                                                          nullptr, "Text", "Text", WKF_reference_attachment, true));
        // Not before the dataset is added, because the report file lies in this folder.
        tmpDir.remove();
        if (status != 0) decision = WKF_nogo;
        // The closing message comes after the rows of the targets. The older handler stores its
        // fixed text, the newer one a message code.
        if ((decision == WKF_nogo || anyProblems) && s.stop) {
            int severity = decision == WKF_nogo ? DGN_severity_error : DGN_severity_warning;
            if (legacy) DGN_store_error_s1(severity, kHandlerMessage, kLegacyFinalText);
            else DGN_store_error(severity, kBomPrecisionFinal);
        }
        if (status != 0) JOLV_TRACE("Internal Error => NOGO\n");
    }

    WKF_decision_t run() {
        prepare();
        // The first no-go ends the loop, so with stop on, the targets behind the first bad one are
        // not checked; with stop=n problems do not end it.
        for (int i = 0; status == 0 && decision == WKF_go && i < targetCount; ++i) check_target(targets[i]);
        finish();
        return decision;
    }
};

// The shared frame of both handlers. Running out of memory is turned into a decision inside the
// internal function, so the exit trace is reached in that case too.
WKF_decision_t entry(const char* name, WKF_rule_message_t msg, bool legacy) {
    JOLV_FUNCTION_TRACE(name);
    WKF_decision_t decision = JOLV_RH_checkBomPrecise_internal(msg, legacy);
    JOLV_FUNCTION_EXIT();
    return decision;
}

}  // namespace

// Checks one view revision, writes its row and goes on to its children. Both the targets and the
// recursion enter here. The row is written even when a call failed, with the columns known so far;
// *problems is only ever raised, so the caller sets it to 0 beforehand.
int JOLV_fct_checkBomPrecise(tag_t bvr, tag_t rule, int currentDepth, int maxDepth, FILE* report, int configCount,
                             char** types, int* precisions, bool legacy, bool toDataset, int* problems) {
    std::string row = toDataset ? "\n" : "";
    // One tab per level, so the target has one and its children two. A negative level is taken as
    // 0, because converted to size_t it would ask for a huge row.
    row.append(static_cast<size_t>(currentDepth < 0 ? 0 : currentDepth), '\t');
    int status = 0;
    ELM_description_t d;
    JOLV_TRACED_CALL(status, ELM_describe(bvr, &d));
    if (status == 0) row += column(d.type) + " " + column(d.name);
    int entry = status == 0 ? matching_entry(bvr, configCount, types, &status) : -1;
    // An item that matches no entry must be precise.
    int required = entry >= 0 ? precisions[entry] : kMustBePrecise;
    if (entry >= 0 && required != kEitherPrecision)
        JOLV_TRACE("For type=[%s], ensure BVR is %sprecise\n", types[entry], required == kMustBeImprecise ? "im" : "");
    bool precise = false, problem = false;
    if (status == 0) JOLV_TRACED_CALL(status, OCC_ask_is_bvr_precise(bvr, &precise));
    if (status == 0) {
        row += column(result_word(required, precise, &problem));
        if (problem) ++*problems;
        // Names the entry that decided, which may be a supertype of the item's own type. The older
        // handler's rows go without it.
        if (entry >= 0 && !legacy) row += std::string("(TYPE: ") + types[entry] + ")";
    }
    row += "\n";
    JOLV_TRACE("%s", row.c_str());
    // In the report a parent stands above its children, so its row is written before the descent.
    // For the error stack it is put after them, at the end.
    if (toDataset) put_row(row, report, true);
    // With a limit of 2 the target at level 1 lists its children, and they at level 2 do not list
    // theirs. Below a view revision that is itself a problem the walk does not go on, so problems
    // deeper down show only after that one is solved.
    if (status == 0 && !problem && (maxDepth == 0 || currentDepth < maxDepth))
        status = check_children(bvr, currentDepth,
                                Walk{rule, maxDepth, report, configCount, types, precisions, legacy, toDataset, problems});
    if (!toDataset) put_row(row, nullptr, false);
    return status;
}

// Runs the check with a fresh state for each call. Exhausted memory becomes an error on the stack
// and a no-go; finish is skipped then, and the members of the run are released by their
// destructors.
WKF_decision_t JOLV_RH_checkBomPrecise_internal(WKF_rule_message_t msg, bool legacy) {
    try {
        PrecisionRun run(msg, legacy);
        return run.run();
    } catch (const std::bad_alloc&) {
        JOLV_ERROR("ERROR: not enough memory available");
        DGN_store_error(DGN_severity_error, HPA_ERR_NO_MEMORY);
        return WKF_nogo;
    }
}

// The legacy flag changes only the output: no matched type in the rows, another dataset name and
// the fixed closing text. The checks are the same as in JOLV_RH_checkBomPrecision.
JOLV_RULE_HANDLER_OWN_TRACE(JOLV_RH_checkBomPrecise, msg) { return entry("JOLV_RH_checkBomPrecise", msg, true); }

JOLV_RULE_HANDLER_OWN_TRACE(JOLV_RH_checkBomPrecision, msg) {
    return entry("JOLV_RH_checkBomPrecision", msg, false);
}
