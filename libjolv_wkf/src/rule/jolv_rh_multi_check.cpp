// The multi-check: the rule functions configured for a keyword run one after the other, their messages
// gathered from the error stack into one numbered summary; the dummy check; the growable text list.
#include <jolv/jolv_doors.h>
#include <jolv/jolv_rh_multi_check.h>

#include <jolv/jolv_attachments.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_error_stack.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "jolv_ah_handler_args.hpp"
#include "jolv_load_named_module.hpp"
#include "jolv_multi_check.hpp"

namespace {

using jolv::code::kHandlerMessage;
using jolv::code::kConditionTaskNotFound;
using jolv::code::kMultiCheckSummaryLine;
using jolv::code::kMultiCheckOverall;
constexpr size_t kLineMax = 4000;
constexpr int kListStep = 200;

std::string cut_line(const std::string& s) { return jolv::cut_text(s, kLineMax); }

// The two preferences, read once per process (every call while the local preference cache is disabled).
struct MultiConfig {
    bool read = false;
    std::vector<FunctionDefinition> functions;
    std::vector<CheckConfiguration> checks;
};
// One object per process, handed out by reference: the handler fills it, and later calls work on
// the same contents until the handler resets it.
MultiConfig& config() {
    static MultiConfig c;
    return c;
}

struct Words {
    int count = 0;
    char** words = nullptr;
    Words() = default;
    Words(const Words&) = delete;  // the owner of the texts: a copy would free them twice
    Words& operator=(const Words&) = delete;
    ~Words() {
        jolv::free_text_array(count, words);
    }
    std::string at(int i) const {
        // A field beyond the end of the row, or a null one, reads as empty. Leading blanks are
        // dropped and trailing ones stay: " CheckBom " gives "CheckBom ".
        if (i >= count || !words[i]) return "";
        const char* w = words[i];
        while (*w == ' ') ++w;
        return w;
    }
};

struct Values {
    int count = 0;
    char** values = nullptr;
    Values() = default;
    Values(const Values&) = delete;  // the owner of the texts: a copy would free them twice
    Values& operator=(const Values&) = delete;
    ~Values() {
        jolv::free_text_array(count, values);
    }
};

// The rows of a ";" list preference with at least two fields.
int read_rows(const char* preference, std::vector<std::vector<std::string>>* rows, std::vector<int>* counts) {
    int status = 0;
    Values v;
    // settings: JOLV_RH_MULTI_FCTS JOLV_RH_MULTI_CHECK_CONFIGS
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(preference, &v.count, &v.values));
    for (int i = 0; status == 0 && i < v.count; ++i) {
        if (!v.values[i]) continue;
        Words w;
        status = JOLV_splitItemString(v.values[i], ";", &w.count, &w.words);
        // A row with fewer than two fields is passed over without an error. A splitting error ends
        // the loop through its condition and is returned, while the rows read so far are kept.
        if (status != 0 || w.count < 2) continue;
        JOLV_TRACE("Function definition found: %s->%s\n", w.at(0).c_str(), w.at(1).c_str());
        std::vector<std::string> row;
        for (int k = 0; k < w.count; ++k) row.push_back(w.at(k));
        rows->push_back(row);
        counts->push_back(w.count);
    }
    return status;
}

void free_string_list(StringList* list) {
    jolv::free_text_array(list->count, list->texts);
    *list = StringList();
}

}  // namespace

// A row of two fields is completed: "f;m" becomes f, m, f, VL_USER_LIB. The defaults go by the
// number of fields, so a third field that is there but blank stays empty. Rows read before a
// failure are still added.
int GetFctListFromPref(std::vector<FunctionDefinition>* definitions) {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> counts;
    int status = read_rows("JOLV_RH_MULTI_FCTS", &rows, &counts);
    for (const auto& r : rows)
        definitions->push_back({r[0], r[1], r.size() > 2 ? r[2] : r[0], r.size() > 3 ? r[3] : "VL_USER_LIB"});
    return status;
}

int GetCheckConfigFromPref(std::vector<CheckConfiguration>* checks) {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> counts;
    int status = read_rows("JOLV_RH_MULTI_CHECK_CONFIGS", &rows, &counts);
    for (const auto& r : rows) {
        CheckConfiguration c;
        c.keyword = r[0];
        c.function = r[1];
        // A missing or blank third field gives a derived preference name: the keyword Release and
        // the function CheckBom lead to JOLV_RH_MULTI-Release-CheckBom.
        c.argumentPreference = r.size() > 2 && !r[2].empty() ? r[2] : "JOLV_RH_MULTI-" + r[0] + "-" + r[1];
        // The fourth field switches the condition task on, so a row that wants one together with
        // the derived preference name leaves the third field blank: "Release;CheckBom; ;Gate"
        // names the task Gate with the values True and False.
        c.hasConditionTask = r.size() > 3;
        if (c.hasConditionTask) {
            c.conditionTask = r[3];
            c.goValue = r.size() > 4 ? r[4] : "True";
            c.nogoValue = r.size() > 5 ? r[5] : "False";
        }
        checks->push_back(c);
    }
    return status;
}

// Adds a copy of the text and grows the list as needed. A result of 0 does not mean that the text
// was added: null, empty and refused duplicate texts return 0 as well, and the added flag tells
// the difference. Sorted insertion relies on the list being in order already.
int AddToStringList(const char* text, StringList* list, bool* added, bool duplicatesAllowed, bool sorted) {
    if (added) *added = false;
    if (!text || !*text) return 0;
    if (!list->texts || list->capacity == 0) {
        JOLV_TRACE("Initial allocation\n");
        list->capacity = kListStep;
        // There is one slot more than the capacity and all of them start as null, so a null
        // follows the last text.
        list->texts = static_cast<char**>(HPA_alloc(sizeof(char*) * (kListStep + 1)));
        if (!list->texts) {
            list->capacity = 0;
            return HPA_ERR_NO_MEMORY;
        }
        for (int i = 0; i <= kListStep; ++i) list->texts[i] = nullptr;
    } else if (list->count + 1 >= list->capacity) {
        JOLV_TRACE("Re-allocation to %d elements\n", list->capacity);
        // Growth comes one slot early: with 199 texts and a capacity of 200, adding the 200th text
        // first takes the list to 400.
        int capacity = list->capacity + kListStep;
        char** grown =
            static_cast<char**>(HPA_realloc(list->texts, sizeof(char*) * static_cast<size_t>(capacity + 1)));
        if (!grown) return HPA_ERR_NO_MEMORY;
        list->texts = grown;
        list->capacity = capacity;
        for (int i = list->count; i <= capacity; ++i) list->texts[i] = nullptr;
    }
    // The copy is made before any text is moved, so a failed allocation leaves the texts as they
    // were. HpaText holds the copy until release, which covers the early return for a duplicate.
    jolv::HpaText copy(JOLV_CopyString(text));
    if (!copy.get()) return HPA_ERR_NO_MEMORY;
    int place = list->count;
    for (int i = 0; i < list->count; ++i) {
        // Tested before the sort position, because an equal text also satisfies the comparison
        // below and would end the search as a place to insert.
        if (!duplicatesAllowed && std::strcmp(list->texts[i], text) == 0) {
            JOLV_TRACE("String %s already in list\n", text);
            return 0;
        }
        // Adding "B" to the sorted texts "A" and "C" stops at index 1; "C" then moves to 2 and "B"
        // takes 1.
        if (sorted && std::strcmp(list->texts[i], text) >= 0) {
            JOLV_TRACE("Inserting string %s into position %d\n", text, i);
            place = i;
            break;
        }
    }
    if (place == list->count) JOLV_TRACE("Adding string %s to bottom of the list\n", text);
    // Runs from the end down, so that each pointer is moved on before its slot is overwritten.
    for (int i = list->count; i > place; --i) list->texts[i] = list->texts[i - 1];
    list->texts[place] = copy.release();
    list->count++;
    if (added) *added = true;
    return 0;
}

int GetErrorCount(int* count) {
    std::vector<jolv::ErrorStackEntry> entries;
    const int status = jolv::read_error_stack(&entries);
    *count = static_cast<int>(entries.size());
    return status;
}

int CopyErrorsIntoList(StringList* list, int leave) {
    std::vector<jolv::ErrorStackEntry> entries;
    const int status = jolv::read_error_stack(&entries);
    if (status != 0) return status;
    const int count = static_cast<int>(entries.size());
    std::vector<std::string> lines;
    // Walks from the highest index down and leaves the first entries alone: with five entries and
    // leave = 2 it takes 4, 3 and 2. The test i >= 0 covers a negative leave.
    for (int i = count - 1; i >= leave && i >= 0; --i) {
        const jolv::ErrorStackEntry& e = entries[static_cast<size_t>(i)];
        JOLV_TRACE("Processing error %d of %d: severity=%d, error=%d\n", i + 1, count, e.severity, e.code);
        const char* label = e.severity == 1 ? "Info" : e.severity == 2 ? "Warning" : e.severity == 3 ? "Error" : nullptr;
        if (!label) continue;
        char buffer[kLineMax + 1];
        if (!e.text.empty())
            std::snprintf(buffer, sizeof buffer, "\t%s: %s (%d)", label, e.text.c_str(), e.code);
        else
            std::snprintf(buffer, sizeof buffer, "\t%s: %d", label, e.code);
        lines.push_back(buffer);
    }
    for (const std::string& l : lines) AddToStringList(l.c_str(), list, nullptr, true, false);
    return 0;
}

// Hands a verdict over to a condition task of the job: the task gets the go or the nogo value, and
// a WKF_nogo becomes WKF_go, so the result is carried by the task instead of by a refusal.
int SetDecisionAsConditionResult(tag_t job, const char* taskName, const char* goValue, const char* nogoValue,
                                 WKF_decision_t* decision) {
    int status = 0;
    JOLV_TRACE("decision will be set as condition task result ...\n");
    int count = 0;
    jolv::HpaBlock<tag_t> tasks;
    tag_t task = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_get_type_tasks(job, eWKFConditionTask, &count, &tasks.slot()));
    for (int i = 0; status == 0 && i < count && !task; ++i) {
        jolv::HpaText name;
        JOLV_TRACED_CALL(status, WKF_ask_name2(tasks[i], &name.slot()));
        // arguments: none (a task's name)
        if (status == 0 && name.get() && jolv::iequals(name.get(), taskName)) task = tasks[i];
    }
    if (status != 0) return status;
    if (!task) {
        DGN_store_error(DGN_severity_error, kConditionTaskNotFound);
        return kConditionTaskNotFound;
    }
    JOLV_TRACED_CALL(status, PRV_refresh(task, true));
    if (status == 0 && *decision != WKF_nogo) JOLV_TRACED_CALL(status, WKF_set_task_result(task, goValue));
    // Has to follow the go case: in the other order a nogo would first be turned into go, and the
    // task would then be overwritten with goValue.
    if (status == 0 && *decision == WKF_nogo) {
        JOLV_TRACED_CALL(status, WKF_set_task_result(task, nogoValue));
        *decision = WKF_go;
    }
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(task));
    // Has its own status, because the closing refresh also runs after a failed write or save; its
    // result is returned just when nothing failed before.
    int unlock = 0;
    JOLV_TRACED_CALL(unlock, PRV_refresh(task, false));
    return status != 0 ? status : unlock;
}

// Finds the function's definition, builds its arguments from a preference, loads the module and
// calls the function as a rule handler. passed carries the rule's own answer and index the
// definition used; without a matching definition they stay false and -1.
WKF_decision_t RunConfiguredCheck(tag_t job, WKF_rule_message_t msg, const CheckConfiguration& check,
                                  const std::vector<FunctionDefinition>& definitions, bool* passed, int* index) {
    *passed = false;
    *index = -1;
    for (size_t i = 0; i < definitions.size() && *index < 0; ++i)
        if (jolv::iequals(definitions[i].function.c_str(), check.function.c_str())) *index = static_cast<int>(i);
    if (*index < 0) return WKF_go;
    const FunctionDefinition& d = definitions[static_cast<size_t>(*index)];
    int status = 0;
    Values values;
    // settings: JOLV_RH_MULTI-<keyword>-<function>
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(check.argumentPreference.c_str(), &values.count, &values.values));
    // The entries borrow the texts held by values, and the argument list borrows the entries, so
    // both have to live until the rule has returned.
    std::vector<VL_argument_t> entries;
    for (int i = 0; i < values.count; ++i) {
        if (!values.values[i]) continue;
        VL_argument_t e{};
        e.type = KDB_string;
        e.array_size = 1;
        e.val_union.str_value = values.values[i];
        entries.push_back(e);
    }
    VL_argument_list_s list{0, static_cast<int>(entries.size()), entries.empty() ? nullptr : entries.data()};
    void* module = LoadNamedModule(d.module.c_str(), d.location.c_str());
    auto rule = reinterpret_cast<WKF_rule_handler_t>(JOLV_named_module_function(module, d.function.c_str()));
    if (!rule) {
        DGN_store_error_s1(DGN_severity_error, kHandlerMessage, "Could not find given function and/or module\n");
        JOLV_ERROR("WKF_nogo: iRetcode = %d\n", kHandlerMessage);
        return WKF_nogo;
    }
    JOLV_TRACE("Calling rule handler %s.%s()\n", d.module.c_str(), d.function.c_str());
    // The called rule sees the task, action and object of the multi-check's message, but the
    // arguments from the preference instead of those given to the multi-check.
    WKF_rule_message_t own(msg.task, msg.proposed_action, &list, msg.object);
    WKF_decision_t result = rule(own);
    JOLV_TRACE("Rule Handler %s.%s() returned %d\n", d.module.c_str(), d.function.c_str(), result);
    *passed = result == WKF_go;
    // passed was taken from the rule's answer just above, before the condition task can turn the
    // result into WKF_go. The summary can therefore show a failed check that does not refuse.
    if (check.hasConditionTask) {
        JOLV_TRACE("Setting result %s in conditional task %s\n",
                   result == WKF_go ? check.goValue.c_str() : check.nogoValue.c_str(), check.conditionTask.c_str());
        if (status == 0)
            JOLV_TRACED_CALL(status, SetDecisionAsConditionResult(job, check.conditionTask.c_str(),
                                                                 check.goValue.c_str(), check.nogoValue.c_str(),
                                                                 &result));
        JOLV_TRACE("Rule Handler %s.%s() now returns %d\n", d.module.c_str(), d.function.c_str(), result);
    }
    // A failed preference read or condition task update refuses, whatever the rule answered.
    if (status != 0) {
        JOLV_ERROR("WKF_nogo: iRetcode = %d\n", status);
        return WKF_nogo;
    }
    return result;
}

namespace {

struct MultiCall {
    jolv::ah::HandlerArguments arguments;
    std::string keyword;
    std::string attType;
    StringList messages;
    ~MultiCall() { free_string_list(&messages); }
};

int read_arguments(MultiCall& c, WKF_rule_message_t msg, tag_t* root, tag_t* job) {
    int status = jolv::ah::read_arguments(msg, &c.arguments);
    *root = c.arguments.root;
    JOLV_TRACE("Number of RH arguments = [%d]\n", c.arguments.count);
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_job(msg.task, job));
    if (status != 0) return status;
    return jolv::ah::split_each_argument(c.arguments, false, [&c](const char* name, const char* value, const char*) {
        JOLV_TRACE("Argument = [%s]\tValue = [%s]\n", name ? name : "", value ? value : "");
        if (value && name && jolv::iequals(name, "config")) c.keyword = value;
        if (value && name && jolv::iequals(name, "att_type")) c.attType = value;
        return 0;
    });
}

int collect_attachments(const MultiCall& c, tag_t root) {
    int types[2] = {WKF_target_attachment, WKF_reference_attachment};
    // Targets alone are the default; "both" extends the range to the second entry, and "reference"
    // replaces the first.
    int typeCount = 1;
    if (jolv::iequals(c.attType.c_str(), "both")) typeCount = 2;
    if (jolv::iequals(c.attType.c_str(), "reference")) types[0] = WKF_reference_attachment;
    int count = 0;
    jolv::HpaBlock<tag_t> objects;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_GetWorkflowAttachments(root, typeCount, types, &count, &objects.slot()));
    return status;
}

}  // namespace

// Runs the rows configured for the keyword and gathers what each leaves on the error stack into
// one list. DGN_clear_errors follows each row, and the list goes back on the stack after the loop,
// with the overall result behind it. A failed row does not keep the following ones from running.
JOLV_RULE_HANDLER_OWN_TRACE(JOLV_RH_MultiCheck, msg) {
    JOLV_FUNCTION_TRACE("JOLV_RH_MultiCheck");
    const char* passText = VL_text("web_vo_result_pass");
    const char* failed = VL_text("web_vo_result_fail");
    std::string pass = passText ? passText : "";
    std::string failText = failed ? failed : "";
    // Starts as go and is changed in one direction, to nogo, so a keyword without configured
    // checks passes unless one of the calls here failed.
    WKF_decision_t decision = WKF_go;
    MultiCall c;
    tag_t root = NULLTAG, job = NULLTAG;
    int status = read_arguments(c, msg, &root, &job);
    if (status == 0 && c.keyword.empty()) {
        jolv::HpaText name;
        JOLV_TRACED_CALL(status, WKF_ask_procedure_name2(job, &name.slot()));
        c.keyword = name.c_str();
    }
    if (status == 0) status = collect_attachments(c, root);
    JOLV_TRACE("Will look up configuration with keyword = [%s]\n", c.keyword.c_str());
    MultiConfig& cfg = config();
    if (!cfg.read && status == 0) {
        JOLV_TRACED_CALL(status, GetFctListFromPref(&cfg.functions));
        if (status == 0) JOLV_TRACED_CALL(status, GetCheckConfigFromPref(&cfg.checks));
        cfg.read = true;
    }
    // The entries already on the stack do not come from the configured checks. The same number is
    // used in each round, so the stack has to be back at this depth after each DGN_clear_errors.
    int before = 0;
    GetErrorCount(&before);
    JOLV_TRACE("Will ignore %d errors already on stack\n", before);
    int n = 0;
    for (size_t r = 0; !c.keyword.empty() && r < cfg.checks.size(); ++r) {
        const CheckConfiguration& check = cfg.checks[r];
        if (!jolv::iequals(check.keyword.c_str(), c.keyword.c_str())) continue;
        ++n;
        int mark = 0;
        bool marked = DGN_set_protect_mark(&mark) == 0;
        bool passed = false;
        int index = -1;
        WKF_decision_t result = RunConfiguredCheck(job, msg, check, cfg.functions, &passed, &index);
        // Has to come before DGN_clear_errors, or the messages would be lost. In the list they
        // stand ahead of the numbered line of their check.
        if (status == 0) JOLV_TRACED_CALL(status, CopyErrorsIntoList(&c.messages, before));
        const std::string& shown = index >= 0 ? cfg.functions[static_cast<size_t>(index)].displayName : check.function;
        char line[kLineMax + 1];
        // The number counts the matching rows, not the configured ones: the third match gives "03.
        // ", its name, a colon and the pass or fail text.
        std::snprintf(line, sizeof line, "%02d. %s: %s", n, shown.c_str(), passed ? pass.c_str() : failText.c_str());
        AddToStringList(cut_line(line).c_str(), &c.messages, nullptr, true, false);
        DGN_clear_errors();
        if (result != WKF_go) decision = WKF_nogo;
        if (marked) DGN_clear_protect_mark(mark);
    }
    if (status != 0) {
        JOLV_ERROR("WKF_nogo: iRetcode = %d\n", status);
        decision = WKF_nogo;
    }
    JOLV_TRACE("We now have %d errors to re-add to the stack\n", c.messages.count);
    // The gathered lines go back as information, so of the entries stored here just the overall
    // line has error severity when the check refuses.
    for (int i = 0; i < c.messages.count; ++i)
        DGN_store_error_s1(DGN_severity_information, kMultiCheckSummaryLine, c.messages.texts[i]);
    if (decision == WKF_go)
        DGN_store_error_s1(DGN_severity_information, kMultiCheckOverall, pass.c_str());
    else
        DGN_store_error_s1(DGN_severity_error, kMultiCheckOverall, failText.c_str());
    // Assigning a fresh MultiConfig also clears its read flag, so the next call reads both
    // preferences again.
    if (JOLV_IsLocPrefCacheDisabled()) cfg = MultiConfig();
    JOLV_FUNCTION_EXIT();
    return decision;
}

// Produces a chosen outcome from its arguments: each text given is stored with its severity, and
// error_text alone decides on WKF_nogo.
JOLV_RULE_HANDLER_OWN_TRACE(JOLV_RH_DummyTest, msg) {
    JOLV_FUNCTION_TRACE("JOLV_RH_DummyTest");
    int count = msg.arguments ? msg.arguments->count : 0;
    JOLV_TRACE("Number of RH arguments = [%d]\n", count);
    std::string error, warning, info;
    bool hasError = false, hasWarning = false, hasInfo = false;
    int status = 0;
    // Without an argument list the loop is not entered. A failed split ends it, and the texts
    // found by then are still stored.
    while (status == 0 && msg.arguments) {
        const char* text = VL_ask_next_argument(msg.arguments);
        if (!text) break;
        jolv::HpaText name;
        jolv::HpaText value;
        JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(text, &name.slot(), &value.slot()));
        if (status == 0) {
            JOLV_TRACE("Argument = [%s]\tValue = [%s]\n", name.c_str(), value.c_str());
            if (value && name && jolv::iequals(name.get(), "error_text")) error = value.get(), hasError = true;
            if (value && name && jolv::iequals(name.get(), "warn_text")) warning = value.get(), hasWarning = true;
            if (value && name && jolv::iequals(name.get(), "info_text")) info = value.get(), hasInfo = true;
        }
    }
    // Storing waits until the arguments are read, so the order is information, warning, error,
    // whatever the order of the arguments.
    if (hasInfo) DGN_store_error_s1(DGN_severity_information, kHandlerMessage, info.c_str());
    if (hasWarning) DGN_store_error_s1(DGN_severity_warning, kHandlerMessage, warning.c_str());
    if (hasError) DGN_store_error_s1(DGN_severity_error, kHandlerMessage, error.c_str());
    JOLV_FUNCTION_EXIT();
    return hasError ? WKF_nogo : WKF_go;
}
