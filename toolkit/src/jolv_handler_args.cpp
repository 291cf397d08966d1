// The handler-argument reader: the task's arguments, a preference's values and
// arguments built from attributes of one workflow attachment.
// arguments: shared
#include "unit_extra_utilities.hpp"
#include <jolv/jolv_attachments.h>
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_error.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRefused = 1;
constexpr int kReferenceKind = 3;
constexpr int kSignoffKind = 4;
constexpr const char* kPrefixMark = "PREFIX:";

const char* or_null(const char* text) { return text ? text : "NULL"; }
bool is_set(const char* text) { return text && *text; }

// The names of the generic arguments; a null name switches its argument off.
struct GenericNames {
    const char* pref;
    const char* pref_alias;
    const char* obj_type;
    const char* obj_att;
    const char* attrs;
};

// One way of building arguments from the attachment's attributes.
struct AttributeRule {
    std::string name_or_prefix;  // the name attribute, or the fixed argument name after "PREFIX:"
    std::string value_attribute;
    bool has_value_attribute = false;
    bool prefix_given = false;
};

// What the generic arguments of one call asked for.
struct Request {
    std::string from_pref;
    std::string from_obj_type;
    int from_obj_att = kReferenceKind;
    std::vector<AttributeRule> rules;
};

// The answer to an allocation the platform refused: HPA_ERR_NO_MEMORY, also on the error stack (HPA_alloc
// pushes nothing), so that the caller's failure, a rule handler's no-go among them, carries its reason.
int no_memory() {
    jolv::guard::store_no_memory();
    return HPA_ERR_NO_MEMORY;
}

// The array handed to the caller: entries [0, count) are set, the rest null, so the
// first entry is set exactly when there is an argument.
class Result {
public:
    ~Result() { release(); }
    // Room for at least n entries; the new ones null.
    int reserve(int n) {
        if (n <= capacity_) return 0;
        void* grown = entries_ ? HPA_realloc(entries_, sizeof(char*) * n) : HPA_alloc(sizeof(char*) * n);
        // Decision D-TK-140: a refused allocation is 2002 on the error stack too.
        if (!grown) return no_memory();
        entries_ = static_cast<char**>(grown);
        for (int i = capacity_; i < n; ++i) entries_[i] = nullptr;
        capacity_ = n;
        return 0;
    }
    // Appends a copy of the text (nothing for no text).
    int append(const char* text) {
        if (!text) return 0;
        if (count_ == capacity_) {
            if (int status = reserve(capacity_ + 1)) return status;
        }
        char* copy = JOLV_CopyString(text);
        // Decision D-TK-140: a refused allocation is 2002 on the error stack too.
        if (!copy) return no_memory();
        entries_[count_++] = copy;
        return 0;
    }
    int count() const { return count_; }
    void hand_over(int* count, char*** list) {
        *count = count_;
        *list = entries_;
        entries_ = nullptr;
        count_ = capacity_ = 0;
    }

private:
    void release() {
        if (!entries_) return;
        jolv::free_text_array(count_, entries_);
    }
    char** entries_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

// Name and value of one argument text, released with it.
struct SplitArgument {
    char* name = nullptr;
    char* value = nullptr;
    SplitArgument() = default;
    SplitArgument(const SplitArgument&) = delete;
    SplitArgument& operator=(const SplitArgument&) = delete;
    ~SplitArgument() {
        HPA_free(name);
        HPA_free(value);
    }
};

// Texts of one attribute: a packed list of the platform or a one-entry array of
// our own with its text.
struct AttributeTexts {
    int count = 0;
    char** values = nullptr;
    bool packed = false;
    AttributeTexts() = default;
    AttributeTexts(const AttributeTexts&) = delete;
    AttributeTexts& operator=(const AttributeTexts&) = delete;
    ~AttributeTexts() {
        if (values && !packed) HPA_free(values[0]);
        HPA_free(values);
    }
    const char* at(int i) const { return i < count ? values[i] : nullptr; }
};

int attachment_kind(const char* word, int current) {
    static const struct {
        const char* word;
        int kind;
    } kinds[] = {{"reference", 3}, {"target", 1}, {"job", 1001}, {"task", 9}, {"status", 5}, {"signoff", 4}};
    for (const auto& k : kinds)
        if (jolv::iequals(word, k.word)) return k.kind;
    return current;
}

// Splits a rule at ";" into the request's rule list.
int add_rule(const char* value, Request* request) {
    int words_count = 0;
    char** words = nullptr;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_splitItemString(value, ";", &words_count, &words));
    if (status == 0 && words_count > 0 && words[0]) {
        AttributeRule rule;
        const char* first = words[0];
        rule.prefix_given = std::strncmp(first, kPrefixMark, std::strlen(kPrefixMark)) == 0;
        rule.name_or_prefix = rule.prefix_given ? first + std::strlen(kPrefixMark) : first;
        rule.has_value_attribute = words_count > 1 && is_set(words[1]);
        if (rule.has_value_attribute) rule.value_attribute = words[1];
        request->rules.push_back(rule);
    }
    jolv::free_text_array(words_count, words);
    return status;
}

// Records one of the generic arguments other than the preference argument;
// *internal tells whether the argument was one of them.
int CheckForInternalArgs(const char* name, const char* value, const GenericNames& names, Request* request,
                         bool* internal) {
    *internal = true;
    // arguments: caller (args_from_type unless the caller names another)
    if (jolv::iequals(name, names.obj_type)) {
        if (is_set(value)) request->from_obj_type = value;
        return 0;
    }
    // arguments: caller (args_from_att unless the caller names another)
    if (jolv::iequals(name, names.obj_att)) {
        if (is_set(value)) request->from_obj_att = attachment_kind(value, request->from_obj_att);
        return 0;
    }
    // arguments: caller (args_from_attrs unless the caller names another)
    if (jolv::iequals(name, names.attrs)) return is_set(value) ? add_rule(value, request) : 0;
    *internal = false;
    return 0;
}

// Reads one argument text into the result: split, trace, generic arguments recorded.
class ArgumentReader {
public:
    ArgumentReader(const GenericNames& names, bool keep_internal, Request* request, Result* result)
        : names_(names), keep_internal_(keep_internal), request_(request), result_(result) {}

    // An argument of the handler: the preference argument counts here.
    int handler_argument(const char* text, int number, int status) {
        return take(text, number, "Argument (%d): [%s]\tValue = [%s]\n", true, status);
    }
    // A value of the preference: the preference argument is an ordinary one here.
    int preference_value(const char* text, int number, int status) {
        return take(text, number, "Argument FROM PREF (%d): [%s]\tValue = [%s]\n", false, status);
    }

private:
    // After a failure the text is traced without name and value and appended unexamined.
    int take(const char* text, int number, const char* trace, bool pref_counts, int status) {
        SplitArgument arg;
        if (status == 0) JOLV_TRACED_CALL(status, QDK_ask_argument_named_value(text, &arg.name, &arg.value));
        JOLV_TRACE(trace, number, or_null(arg.name), or_null(arg.value));
        if (status != 0) return append_with(status, text);
        bool internal = false;
        if (pref_counts && (jolv::iequals(arg.name, names_.pref) || jolv::iequals(arg.name, names_.pref_alias))) {
            internal = true;
            if (is_set(arg.value)) request_->from_pref = arg.value;
        } else {
            JOLV_TRACED_CALL(status, CheckForInternalArgs(arg.name, arg.value, names_, request_, &internal));
        }
        if (internal && !keep_internal_) return status;
        return append_with(status, text);
    }
    // Appends the text; the first failure's status wins.
    int append_with(int status, const char* text) {
        int appended = result_->append(text);
        return status != 0 ? status : appended;
    }

    GenericNames names_;
    bool keep_internal_;
    Request* request_;
    Result* result_;
};

int read_handler_arguments(VL_argument_list_s* arguments, ArgumentReader* reader, int status) {
    for (int i = 0; i < arguments->count && status == 0; ++i)
        status = reader->handler_argument(VL_ask_next_argument(arguments), i + 1, status);
    return status;
}

int read_preference(const std::string& name, ArgumentReader* reader, Result* result, int status) {
    int m = 0;
    char** values = nullptr;
    // settings: <args_from_pref>
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(name.c_str(), &m, &values));
    int grown = result->reserve(result->count() + m);
    if (status == 0) status = grown;
    for (int i = 0; i < m; ++i) status = reader->preference_value(values[i], i + 1, status);
    JOLV_TRACE("We now have %d (from %d preference) args\n", result->count(), m);
    jolv::free_text_array(m, values);
    return status;
}

// The attribute's values as texts: a list attribute of strings as the platform's
// list, any other as one text (its string or display value).
int GetAttrValueAsStrings(tag_t object, const char* attribute, AttributeTexts* texts) {
    int value_type = 0, max = 0;
    jolv::HpaText type_name;
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_value_type(object, attribute, &value_type, &type_name.slot()));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_max_num_elements(object, attribute, &max));
    if (status != 0) return status;
    if (value_type == PRV_string && max != 1) {
        texts->packed = true;
        JOLV_TRACED_CALL(status, PRV_ask_value_strings(object, attribute, &texts->count, &texts->values));
        return status;
    }
    texts->values = static_cast<char**>(HPA_alloc(sizeof(char*)));
    // Decision D-TK-140: a refused allocation is 2002 on the error stack too.
    if (!texts->values) return no_memory();
    texts->values[0] = nullptr;
    if (value_type == PRV_string) {
        JOLV_TRACED_CALL(status, PRV_ask_value_string(object, attribute, &texts->values[0]));
    } else {
        JOLV_TRACED_CALL(status, PRV_UIF_ask_value(object, attribute, &texts->values[0]));
    }
    texts->count = texts->values[0] ? 1 : 0;
    return status;
}

// "-name=value" from one name and value of a rule; either may be missing.
std::string argument_text(const char* name, const char* value) {
    std::string text;
    if (name) text = name[0] == '-' ? std::string(name) : "-" + std::string(name);
    if (value) {
        if (!text.empty() && text.back() != '=') text += '=';
        text += value;
    }
    return text;
}

int apply_rule(tag_t object, const AttributeRule& rule, Result* result) {
    AttributeTexts names, values;
    int status = 0;
    if (!rule.prefix_given)
        JOLV_TRACED_CALL(status, GetAttrValueAsStrings(object, rule.name_or_prefix.c_str(), &names));
    if (status == 0 && rule.has_value_attribute)
        JOLV_TRACED_CALL(status, GetAttrValueAsStrings(object, rule.value_attribute.c_str(), &values));
    if (status != 0) return status;
    int name_count = rule.prefix_given ? values.count : names.count;
    if ((status = result->reserve(result->count() + name_count)) != 0) return status;
    for (int i = 0; i < name_count && status == 0; ++i) {
        const char* name = rule.prefix_given ? rule.name_or_prefix.c_str() : names.at(i);
        std::string text = argument_text(name, values.at(i));
        if (text.size() > 1) status = result->append(text.c_str());
    }
    return status;
}

// The last attachment of the asked type (or a subtype) among those of the task.
int find_source_object(tag_t task, const Request& request, tag_t* found) {
    int kinds[] = {request.from_obj_att};
    int k = 0;
    jolv::HpaBlock<tag_t> objects;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_GetWorkflowAttachments(task, 1, kinds, &k, &objects.slot()));
    for (int i = 0; i < k && status == 0; ++i) {
        bool of_type = false;
        JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(objects[i], request.from_obj_type.c_str(), &of_type, true));
        if (status == 0 && of_type) {
            *found = objects[i];
            JOLV_TRACE_TAG("Taking workflow parameters from %s\n", objects[i]);
        }
    }
    return status;
}

int read_attachment(tag_t cur_task, tag_t root_task, const Request& request, Result* result, int status) {
    tag_t task = request.from_obj_att == kSignoffKind ? cur_task : root_task;
    tag_t object = NULLTAG;
    if (status == 0) status = find_source_object(task, request, &object);
    for (size_t i = 0; object != NULLTAG && i < request.rules.size() && status == 0; ++i)
        status = apply_rule(object, request.rules[i], result);
    JOLV_TRACE("We now have %d args (after workflow input)\n", result->count());
    return status;
}

int set_up_task(tag_t cur_task, tag_t* root_task) {
    int status = 0;
    if (*root_task == NULLTAG && cur_task != NULLTAG) JOLV_TRACED_CALL(status, WKF_ask_root_task(cur_task, root_task));
    if (status == 0) JOLV_TRACED_CALL(status, WKF_setup_parser(cur_task));
    return status;
}

}  // namespace

JOLV_TOOLKIT_DOOR(int GetArgumentsFromPrefAndWorkflow(tag_t tCurTask, tag_t* p_tRootTask, VL_argument_list_s* arguments, int* count,
                                    char*** list, const char* szArgFromPrefAlias, bool lKeepInternalArgs,
                                    const char* szArgFromPref, const char* szArgFromObjType,
                                    const char* szArgFromObjAtt, const char* szArgFromAttrs)) {
    // Decision D-TK-093: null count or list pointers are refused with 1.
    if (!count || !list) return kRefused;
    tag_t own_root = NULLTAG;
    // Decision D-TK-093: a null root-task pointer is a root task of the call's own.
    tag_t* root_task = p_tRootTask ? p_tRootTask : &own_root;
    int status = set_up_task(tCurTask, root_task);
    *count = 0;
    *list = nullptr;
    int n = arguments ? arguments->count : 0;
    if (n <= 0) return status;

    Result result;
    Request request;
    if (int reserved = result.reserve(n)) return status != 0 ? status : reserved;
    GenericNames names{szArgFromPref, szArgFromPrefAlias, szArgFromObjType, szArgFromObjAtt, szArgFromAttrs};
    ArgumentReader reader(names, lKeepInternalArgs, &request, &result);

    status = read_handler_arguments(arguments, &reader, status);
    JOLV_TRACE("We have %d (from %d normal) args\n", result.count(), n);
    if (!request.from_pref.empty()) status = read_preference(request.from_pref, &reader, &result, status);
    if (*root_task != NULLTAG && !request.from_obj_type.empty() && !request.rules.empty())
        status = read_attachment(tCurTask, *root_task, request, &result, status);
    result.hand_over(count, list);
    return status;
} JOLV_TOOLKIT_END_STATUS
