// Extended dynamic properties: the values of the property named after "->FINALPROP:" on every object
// that the rows of JOLV_RTP_DYN_PROP_SOURCES reach, formatted and joined by the row's keywords, or
// handed out one by one as a text array.
#include <jolv/jolv_codes.h>
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_dyn_prop_ext.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "jolv_fct_dyn_prop.hpp"
#include "jolv_rtp_dyn_prop_ext.hpp"
#include "jolv_rtp_frame.hpp"

namespace jolv {
namespace rtp {

namespace {

constexpr const char* JOLV_PREF_DELIMITER = "JOLV_RTP_DYN_PROP_DELIMITER";
constexpr const char* JOLV_PREF_FORMATS = "JOLV_RTP_DYN_PROP_FORMATS";
constexpr const char* JOLV_PREF_REGEX = "JOLV_RTP_DYN_PROP_REGEX";
constexpr const char* JOLV_PREF_ARRAY_CONFIG = "JOLV_RTP_DYN_PROP_ARRAY_CONFIG";
constexpr const char* kDefaultDelimiter = ",";
constexpr const char* kFinalMarker = "->FINALPROP:";
constexpr const char* kBomLineType = "BOMLine";
constexpr const char* kClassificationType = "icm0";
using jolv::code::kPropertyNotFound;
constexpr int kArrayStep = 20;

struct ArrayRows {
    bool loaded = false;
    std::vector<std::pair<std::string, ArrayShape>> rows;
};
ArrayRows g_arrayRows;

// All values of a multi-valued preference; the status of the read.
int read_rows(const char* name, std::vector<std::string>* rows) {
    // Decision D-RTP-080: the preference's texts are held, so a row that cannot be kept frees them all
    jolv::HpaTexts held;
    int status = 0;
    // settings: caller
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(name, &held.count, &held.texts));
    for (int i = 0; status == 0 && i < held.count; ++i)
        if (held.texts[i]) rows->push_back(held.texts[i]);
    return status;
}

// The delimiter, the format rows and the regex rows; a failing read skips the reads after it.
// Decision D-RTP-561: the configuration is kept only when read whole; after a failing read (or one that unwinds)
// the call goes on with what was read, and the next call reads it afresh
void load_configuration(ExtConfiguration* c) {
    c->delimiter = kDefaultDelimiter;
    c->formats.clear();
    c->regexes.clear();
    jolv::HpaText delimiter;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue(JOLV_PREF_DELIMITER, &delimiter.slot(), kDefaultDelimiter));
    if (status == 0 && delimiter) c->delimiter = delimiter.get();
    try {
        std::vector<std::string> rows;
        if (status == 0) status = read_rows(JOLV_PREF_FORMATS, &rows);  // settings: JOLV_RTP_DYN_PROP_FORMATS
        for (const std::string& text : rows) {
            FormatRow row;
            if (ParseFormatRow(text.c_str(), &row)) c->formats.push_back(row);
        }
        rows.clear();
        if (status == 0) status = read_rows(JOLV_PREF_REGEX, &rows);  // settings: JOLV_RTP_DYN_PROP_REGEX
        for (const std::string& text : rows) {
            RegexRow row;
            if (ParseRegexRow(text.c_str(), &row)) c->regexes.push_back(row);
        }
    } catch (const std::bad_alloc&) {  // a row that could not be read for want of memory: not read whole
        jolv::guard::store_no_memory();
        status = HPA_ERR_NO_MEMORY;
    }
    c->loaded = status == 0;
}

// What the part of a row's path after "->FINALPROP:" asks for.
struct FinalStep {
    jolv_dyn_attr_flags_e modifier = DYN_ATTR_MOD_FIRST;
    int maxCount = 0;
    int length = 0;
    std::string separator;
    bool hasSeparator = false;
    std::string property;  // the property, or the classification attribute number, or the default text
};

// False for a path without "->FINALPROP:".
bool read_final_step(const char* path, FinalStep* step) {
    const char* at = path ? std::strstr(path, kFinalMarker) : nullptr;
    if (!at) return false;
    std::string rest = at + std::strlen(kFinalMarker);
    std::vector<std::string> tokens;
    size_t start = 0;
    for (size_t colon = rest.find(':'); colon != std::string::npos; colon = rest.find(':', start)) {
        tokens.push_back(rest.substr(start, colon - start));
        start = colon + 1;
    }
    step->property = rest.substr(start);
    objpath::StepSettings s;
    s.modifier = DYN_ATTR_MOD_FIRST;
    for (const std::string& token : tokens)
        objpath::ParseKeywordOrModifier(token.c_str(), &s.source, &s.modifier, &s.relationObjects, &s.property,
                                        &s.reverse, &s.active, &s.maxCount, &s.length, &s.index, &s.separator,
                                        &s.statusCapacity, &s.statusCount, &s.statuses);
    step->modifier = s.modifier == DYN_ATTR_MOD_LAST || s.modifier == DYN_ATTR_MOD_INDEX ? DYN_ATTR_MOD_FIRST
                                                                                        : s.modifier;
    step->maxCount = s.maxCount;
    step->length = s.length;
    step->hasSeparator = s.separator != nullptr;
    if (s.separator) step->separator = s.separator;
    return true;
}

void cut_to(int length, std::string* text) {
    if (length > 0) *text = jolv::cut_text(*text, static_cast<size_t>(length));
}

// A regex row for the property whose type is the message object's type or one of its parents.
int regex_row_applies(const RegexRow& row, const char* property, tag_t object, bool* applies) {
    *applies = false;
    if (!jolv::iequals(row.name.c_str(), property)) return 0;
    JOLV_TRACE("RegexRTPNames=%s\n", row.name.c_str());
    if (row.objectType.empty() || row.objectType == "*") {
        *applies = true;
        return 0;
    }
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(object, row.objectType.c_str(), applies, true));
    return status;
}

// Step 4: the value by the property's format row and, when the row asks for it, its regex rows.
void format_value(const ExtConfiguration& c, tag_t object, const char* property, std::string* value) {
    const FormatRow* row = FindFormatRow(c.formats, property);
    if (!row) return;
    JOLV_TRACE("FormatRTPNames=%s, Flag=%d\n", row->name.c_str(), row->caseFlag);
    FormatByRow(*row, value);
    bool found = false;
    for (size_t i = 0; row->regex && !found && !value->empty() && i < c.regexes.size(); ++i) {
        bool applies = false;
        if (regex_row_applies(c.regexes[i], property, object, &applies) != 0) break;
        if (applies) RegexSplit(c.regexes[i].pattern.get(), c.regexes[i].outFormat.c_str(), &found, value);
    }
}

// The result of one collecting call.
struct Collected {
    bool array = false;
    std::vector<std::string> values;  // array: every value; else at most the one result
    bool allAppended = false;
    int joined = 0;
    bool empty() const { return values.empty(); }
};

// The value of the final step on the object; has false for none. A failure ends collecting.
int read_value(tag_t object, bool classification, const FinalStep& step, std::string* value, bool* has) {
    *has = false;
    if (classification) return GetSingleIcoAttrValue(object, step.property.c_str(), value, has);
    jolv::HpaText text;
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_UIF_ask_value(object, step.property.c_str(), &text.slot()));
    if (status == kPropertyNotFound) {
        DGN_clear_last_error(status);
        status = 0;
    } else if (status == 0) {
        *has = true;
        *value = text.c_str();
    }
    return status;
}

// Step 2.5: the value into the result by the row's modifier; true when collecting ends.
bool take_value(const FinalStep& step, const ExtConfiguration& c, const std::string& value, Collected* out) {
    if (out->array) {
        out->values.push_back(value);
        return false;
    }
    if (step.modifier == DYN_ATTR_MOD_ALL) {
        if (out->values.empty()) out->values.emplace_back();
        std::string& result = out->values.front();
        if (out->allAppended) result += step.hasSeparator ? step.separator : c.delimiter;
        result += value;
        out->allAppended = true;
        cut_to(step.length, &result);
        ++out->joined;
        return step.maxCount > 0 && out->joined >= step.maxCount;
    }
    out->values.assign(1, value);
    return step.modifier != DYN_ATTR_MOD_LATEST;
}

// Whether the found object is a BOM line and, when that could be asked, a classification object.
int object_kinds(tag_t object, bool* bomLine, bool* classification) {
    *bomLine = *classification = false;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(object, kBomLineType, bomLine, true));
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(object, kClassificationType, classification,
                                                                       true));
    return status;
}

// Step 2 for one found object; *stop when collecting ends.
int collect_object(const ExtConfiguration& c, HKS_message_t* m, tag_t object, int row, Collected* out,
                   bool* stop) {
    bool bomLine = false, classification = false;
    int status = object_kinds(object, &bomLine, &classification);
    FinalStep step;
    if (status != 0 || !read_final_step(c.sources.paths[row], &step)) return status;
    std::string value;
    bool has = false;
    if (step.modifier == DYN_ATTR_MOD_DEFAULT) {
        has = out->empty();
        value = step.property;
    } else {
        status = read_value(object, classification, step, &value, &has);
    }
    if (status != 0 || !has) return status;
    format_value(c, m->object_tag, m->prop_name, &value);
    cut_to(step.length, &value);
    if (!value.empty()) *stop = take_value(step, c, value, out);
    return 0;
}

// The configuration of the process, read at the first call.
ExtConfiguration& loaded_configuration() {
    ExtConfiguration& c = ExtConfig();
    if (!c.loaded) load_configuration(&c);
    return c;
}

// The objects that the source rows of the message's property reach from its object, each with the number
// of the row that reached it; the blocks are freed with the holder.
struct SourceObjects {
    int count = 0;
    tag_t* objects = nullptr;
    int* rows = nullptr;
    int find(ExtConfiguration& c, HKS_message_t* m) {
        return c.sources.Find(false, m->object_tag, m->prop_name, &count, &objects, &rows);
    }
    SourceObjects() = default;
    SourceObjects(const SourceObjects&) = delete;
    SourceObjects& operator=(const SourceObjects&) = delete;
    ~SourceObjects() {
        HPA_free(objects);
        HPA_free(rows);
    }
};

int collect(HKS_message_t* m, Collected* out) {
    ExtConfiguration& c = loaded_configuration();
    SourceObjects found;
    int status = found.find(c, m);
    bool stop = false;
    for (int i = 0; i < found.count && status == 0 && !stop; ++i)
        status = collect_object(c, m, found.objects[i], found.rows[i], out, &stop);
    return status;
}

// The write-back: the input to the final property of the first found object whose row is writable (none
// when that row has no "->FINALPROP:"). The status of the first failing call, or WriteValueIfNeeded's.
int write_first_writable(HKS_message_t* m, const char* input) {
    ExtConfiguration& c = loaded_configuration();
    SourceObjects found;
    int status = found.find(c, m);
    for (int i = 0; i < found.count && status == 0; ++i) {
        bool bomLine = false, classification = false;
        if ((status = object_kinds(found.objects[i], &bomLine, &classification)) != 0) break;
        int row = found.rows[i];
        FinalStep step;
        bool named = read_final_step(c.sources.paths[row], &step);
        if (!c.sources.writable[row]) continue;
        if (named) {
            // Decision D-RTP-065: the setter answers the status of a value that was not kept.
            status = WriteValueIfNeeded(m->object_tag, found.objects[i], step.property.c_str(), input,
                                        c.sources.groupCounts[row], c.sources.groups[row], classification, bomLine);
            JOLV_TRACE("WriteValueIfNeeded: status %d\n", status);
        }
        break;
    }
    return status;
}

// The texts into an HPA array of HPA copies (grown in steps of 20 entries); null for none.
char** hand_out(const std::vector<std::string>& values) {
    if (values.empty()) return nullptr;
    size_t room = (values.size() + kArrayStep - 1) / kArrayStep * kArrayStep;
    auto* out = static_cast<char**>(HPA_alloc(sizeof(char*) * room));
    if (!out) return nullptr;
    for (size_t i = 0; i < values.size(); ++i) {
        out[i] = JOLV_CopyString(values[i].c_str());
        if (!out[i]) {
            jolv::free_text_array(static_cast<int>(i), out);
            return nullptr;
        }
    }
    return out;
}

// The property's longest text on the message's object; 0 (no limit) when it cannot be asked.
int max_length(HKS_message_t* m) {
    int length = 0, status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_max_string_length(m->object_tag, m->prop_name, &length));
    return status == 0 ? length : 0;
}

// Decision D-RTP-561: the array rows are kept only when read whole; a failing read (or one that unwinds)
// leaves none, and the next call reads them afresh
void load_array_rows() {
    g_arrayRows = ArrayRows{};
    std::vector<std::string> rows;
    if (read_rows(JOLV_PREF_ARRAY_CONFIG, &rows) != 0) return;  // settings: JOLV_RTP_DYN_PROP_ARRAY_CONFIG
    ArrayRows read;
    for (const std::string& text : rows) {
        std::vector<std::string> fields = SplitAtSemicolons(text);
        if (fields.size() < 2) continue;
        JOLV_TRACE("Array configuration found: %s\n", text.c_str());
        ArrayShape shape;
        shape.size = std::atoi(fields[1].c_str());
        if (fields.size() > 2) shape.maximum = std::atoi(fields[2].c_str());
        if (fields.size() > 3) shape.fill = fields[3];
        read.rows.emplace_back(fields[0], shape);
    }
    read.loaded = true;
    g_arrayRows = std::move(read);
}

// Each text cut to the length (0: no limit), in place.
void cut_texts(int length, int count, char** texts) {
    for (int i = 0; length > 0 && i < count; ++i) jolv::cut_in_place(texts[i], static_cast<size_t>(length));
}

// The array cut to the maximum and filled up to the size with copies of the fill text.
void shape_array(const ArrayShape& shape, int* count, char*** texts) {
    if (shape.maximum > 0 && *count > shape.maximum) {
        for (int i = shape.maximum; i < *count; ++i) HPA_free((*texts)[i]);
        *count = shape.maximum;
    }
    if (shape.size < 1 || *count >= shape.size) return;
    auto* grown = static_cast<char**>(*texts ? HPA_realloc(*texts, sizeof(char*) * static_cast<size_t>(shape.size))
                                             : HPA_alloc(sizeof(char*) * static_cast<size_t>(shape.size)));
    if (!grown) return;
    *texts = grown;
    while (*count < shape.size && ((*texts)[*count] = JOLV_CopyString(shape.fill.c_str())) != nullptr) ++*count;
}

}  // namespace

ExtConfiguration& ExtConfig() {
    static ExtConfiguration config;
    return config;
}

int _dyn_prop_ext(bool write, bool array, int* count, char*** values, HKS_message_t* m) {
    JOLV_FUNCTION_TRACE("_dyn_prop_ext");
    int status = 0;
    if (write) {
        status = write_first_writable(m, *count > 0 && *values && (*values)[0] ? (*values)[0] : "");
    } else {
        Collected out;
        out.array = array;
        status = collect(m, &out);
        *values = hand_out(out.values);
        *count = *values ? static_cast<int>(out.values.size()) : 0;
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

int GetArrayConfiguration(const char* property, bool* found, ArrayShape* shape) {
    ::jolv::wrap::FunctionTrace trace("GetArrayConfiguration", "jolv_fct_dyn_prop", __LINE__);
    *found = false;
    if (!g_arrayRows.loaded) load_array_rows();
    for (const auto& row : g_arrayRows.rows) {
        if (property && row.first == property) {
            *found = true;
            *shape = row.second;
            break;
        }
    }
    trace.leave(__LINE__);
    return 0;
}

void ReleaseExtConfigurationIfUncached() {
    if (!JOLV_IsLocPrefCacheDisabled()) return;
    ExtConfiguration& c = ExtConfig();
    c.sources.Release();
    c.formats.clear();
    c.regexes.clear();
    c.delimiter = kDefaultDelimiter;
    c.loaded = false;
    g_arrayRows = ArrayRows{};
}

namespace {

// The joined result (what was collected before a failure too), cut to the longest text when collecting
// succeeded.
int ask_joined(HKS_message_t* m, char** value) {
    // Decision D-RTP-080: the collected texts are held until the one result is handed out, last
    jolv::HpaTexts held;
    int status = _dyn_prop_ext(false, false, &held.count, &held.texts, m);
    if (status != 0) JOLV_TRACE("_dyn_prop_ext: status %d\n", status);
    if (held.count > 0) {
        // Decision D-RTP-027: what was collected before a failure is handed out; the cut only after a success.
        if (status == 0) cut_texts(max_length(m), 1, held.texts);
        if (value) *value = held.texts[0];
        else HPA_free(held.texts[0]);
        held.texts[0] = nullptr;
    }
    return 0;
}

int ask_array(HKS_message_t* m, TextArrayOutput out) {
    // Decision D-RTP-080: the array is held until it is handed out, last
    jolv::HpaTexts held;
    int status = _dyn_prop_ext(false, true, &held.count, &held.texts, m);
    if (status != 0) JOLV_TRACE("_dyn_prop_ext: status %d\n", status);
    if (held.count > 0 && status == 0) cut_texts(max_length(m), held.count, held.texts);
    bool found = false;
    ArrayShape shape;
    GetArrayConfiguration(m->prop_name, &found, &shape);
    if (found) shape_array(shape, &held.count, &held.texts);
    if (held.count == 0) held.clear();
    if (out.count && out.values) {
        *out.count = held.count;
        *out.values = held.texts;
        held.count = 0;
        held.texts = nullptr;
    }
    return 0;
}

// The configuration a call read, let go when the call unwinds unless the process keeps it (on a return the
// call lets it go itself, at its place among the trace lines).
struct UnwoundConfiguration {
    bool released = false;
    UnwoundConfiguration() = default;
    UnwoundConfiguration(const UnwoundConfiguration&) = delete;
    UnwoundConfiguration& operator=(const UnwoundConfiguration&) = delete;
    void release() {
        released = true;
        ReleaseExtConfigurationIfUncached();
    }
    ~UnwoundConfiguration() {
        if (!released) ReleaseExtConfigurationIfUncached();
    }
};

// One answer of a getter between the getter's trace lines; the configuration is let go after it unless
// the process keeps it.
template <class Answer> int answer_and_release(const char* getter, Answer answer) {
    JOLV_FUNCTION_TRACE(getter);
    // Decision D-RTP-095: the configuration is let go also when the answer unwinds
    UnwoundConfiguration configuration;
    int status = answer();
    configuration.release();
    JOLV_FUNCTION_EXIT();
    return status;
}

}  // namespace
}  // namespace rtp
}  // namespace jolv

JOLV_PROPERTY_DOOR(int JOLV_RTP_dyn_prop_ext_ask(HKS_message_t* m, va_list args)) {
    return jolv::rtp::answer_and_release("JOLV_RTP_dyn_prop_ext_ask",
                                         [&] { return jolv::rtp::ask_joined(m, jolv::rtp::TextOutput(args)); });
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_RTP_dyn_prop_ext_ask_array(HKS_message_t* m, va_list args)) {
    return jolv::rtp::answer_and_release("JOLV_RTP_dyn_prop_ext_ask_array",
                                         [&] { return jolv::rtp::ask_array(m, jolv::rtp::TextArrayOutputs(args)); });
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_RTP_dyn_prop_ext_set(HKS_message_t* m, va_list args)) {
    JOLV_TRACE("+++START JOLV_RTP_dyn_prop_ext_set\n");
    // Decision D-RTP-095: the configuration is let go also when the write unwinds
    jolv::rtp::UnwoundConfiguration configuration;
    const char* text = jolv::rtp::TextInput(args);
    // Decision D-RTP-080: the one-text list is held, so it is freed also when the write unwinds
    jolv::HpaTexts list;
    list.texts = static_cast<char**>(HPA_alloc(sizeof(char*)));
    if (list.texts) {
        list.texts[0] = JOLV_CopyString(text ? text : "");
        list.count = 1;
    }
    int status = list.texts && list.texts[0] ? jolv::rtp::_dyn_prop_ext(true, false, &list.count, &list.texts, m)
                                             : HPA_ERR_NO_MEMORY;
    JOLV_TRACE("+++END JOLV_RTP_dyn_prop_ext_set\n");
    configuration.release();
    return status;
} JOLV_PROPERTY_END
