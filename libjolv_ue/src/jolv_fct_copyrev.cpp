// Typed default values. This one source is compiled into libjolv_ue and libjolv_se (by name in its
// CMakeLists.txt); each exports JOLV_SetFormValue_byType and calls its own copy.
#include <jolv/jolv_fct_copyrev.h>

#include <jolv/jolv_format_fields.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_paramline.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dtx.h>
#include <velmora/frm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>

#include <cstring>
#include <string>

#include "fct_copyrev_internal.hpp"

namespace {

// Fields, names and values are cut to this length, and the local character buffers add one more
// byte for the terminating zero.
constexpr size_t kTextLimit = 1024;
constexpr const char* kDefaultDateFormat = "%d.%m.%Y";

using jolv::HpaText;

enum class Kind { Value, Prop, PropMF, UserId, UserName, Group, StrDate, DateDate, DelDate, Unknown };

// The comparison is exact, including case, so "value" does not match "Value". A null kind matches
// no row and ends as Unknown, like any unlisted text.
Kind kind_of(const char* kind) {
    static const struct {
        const char* name;
        Kind kind;
    } kKinds[] = {{"Value", Kind::Value},       {"Prop", Kind::Prop},         {"PropMF", Kind::PropMF},
                  {"UserId", Kind::UserId},     {"UserName", Kind::UserName}, {"Group", Kind::Group},
                  {"Str_Date", Kind::StrDate},  {"Date_Date", Kind::DateDate}, {"Del_Date", Kind::DelDate}};
    for (const auto& k : kKinds)
        if (kind && std::strcmp(kind, k.name) == 0) return k.kind;
    return Kind::Unknown;
}

std::string cut(const std::string& text) { return jolv::cut_text(text, kTextLimit); }

// A field "name=second[=dropped]": the name, and the text between the first and a second "=".
void split_field(const std::string& field, std::string* name, std::string* second) {
    // For "Name=Title=x" the first "=" is at 4 and the next at 10, so the second text takes 10 - 4
    // - 1 = 5 characters, "Title", and "x" is dropped. Without any "=" the whole field is the name
    // and the second text is emptied.
    size_t first = field.find('=');
    *name = cut(field.substr(0, first));
    if (first == std::string::npos) {
        second->clear();
        return;
    }
    size_t next = field.find('=', first + 1);
    *second = cut(field.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1));
}

// The display value of a property; status of the read.
int display_value(tag_t object, const std::string& property, std::string* value) {
    int status = 0;
    HpaText text;
    // The function's own last line returns 0, so a failing read can reach the caller only through
    // this macro.
    JOLV_TRACED_CALL_SHORT(status, PRV_UIF_ask_value(object, property.c_str(), &text.slot()));
    *value = cut(text.c_str());
    return 0;
}

// The present local time as text in the format (the profile's, else dd.mm.yyyy, when empty).
int date_text(const std::string& format, std::string* value) {
    char configured[kTextLimit + 1] = "";
    // The profile is asked only when the field brought no format, so a format given in the field
    // takes precedence over the configured one.
    if (format.empty()) JOLV_GetIniString("JOLV_DateFormat", "DateFormat", configured, kDefaultDateFormat);
    date_s now{};
    JOLV_GetTime(&now);
    int status = 0;
    HpaText text;
    const std::string used = jolv::fitting_format(format.empty() ? configured : format, kDefaultDateFormat, "DateFormat");
    JOLV_TRACED_CALL_SHORT(status, DTX_date_to_string(now, used.c_str(), &text.slot()));
    *value = cut(text.c_str());
    return 0;
}

// The value of a field by its kind (step 1 for the kinds that compute one).
int value_of(Kind kind, tag_t destination, tag_t source, const std::string& second, std::string* value) {
    int status = 0;
    HpaText text;
    tag_t tag = NULLTAG;
    // Prop reads from the source while PropMF reads the same way from the destination itself. The
    // kinds that break out leave their text in the owned block, which is cut and copied below the
    // switch.
    switch (kind) {
    case Kind::Value: *value = second; return 0;
    case Kind::Prop: return display_value(source, second, value);
    case Kind::PropMF: return display_value(destination, second, value);
    case Kind::UserId: JOLV_TRACED_CALL_SHORT(status, KDB_get_user_id(&text.slot())); break;
    case Kind::UserName: JOLV_TRACED_CALL_SHORT(status, KDB_get_user(&text.slot(), &tag)); break;
    case Kind::Group: JOLV_TRACED_CALL_SHORT(status, KDB_ask_group(&text.slot(), &tag)); break;
    case Kind::StrDate: return date_text(second, value);
    // DateDate arrives here and leaves the value empty, because write_field takes the time itself.
    // DelDate and Unknown are already handled in set_one_field.
    default: return 0;
    }
    *value = cut(text.c_str());
    return 0;
}

// Writes the value into every form property of the destination whose name begins with the prefix.
int write_prefixed(tag_t destination, const std::string& prefix, const std::string& value) {
    int status = 0;
    int count = 0;
    char** names = nullptr;
    JOLV_TRACED_CALL_SHORT(status, FRM_ask_prop_names(destination, &count, &names));
    // The owner takes the array right after the read, so its block is freed on every way out of
    // the loop.
    HpaText held(reinterpret_cast<char*>(names));
    for (int i = 0; i < count; ++i) {
        // An empty prefix, from a name that begins with "*", compares zero characters and
        // therefore matches every property.
        if (std::strncmp(names[i], prefix.c_str(), prefix.size()) != 0) continue;
        JOLV_TRACED_CALL_SHORT(status, PRV_UIF_set_value(destination, names[i], value.c_str()));
    }
    return 0;
}

int write_field(Kind kind, tag_t destination, const std::string& name, const std::string& value) {
    int status = 0;
    // The date is set as a typed value and not as display text, so the value argument is unused
    // here. This branch returns before the "*" test, so such a name is not expanded.
    if (kind == Kind::DateDate) {
        date_s now{};
        JOLV_GetTime(&now);
        JOLV_TRACED_CALL_SHORT(status, PRV_set_value_date(destination, name.c_str(), now));
        return 0;
    }
    size_t star = name.find('*');
    // Only the part before the first "*" counts: "ab*cd" writes to every property that begins with
    // "ab".
    if (star != std::string::npos) return write_prefixed(destination, name.substr(0, star), value);
    JOLV_TRACED_CALL_SHORT(status, PRV_UIF_set_value(destination, name.c_str(), value.c_str()));
    return 0;
}

// Handles one field in a fixed order: split it, settle the kinds that need no value, get the
// value, check the present content if asked, then write.
int set_one_field(Kind kind, const char* kindName, tag_t destination, tag_t source, const std::string& field,
                  bool onlyIfEmpty) {
    int status = 0;
    std::string name, second;
    // The other kinds carry no second text, so their whole field is the name, even if it contains
    // "=".
    const bool has_equals = kind == Kind::Value || kind == Kind::Prop || kind == Kind::PropMF || kind == Kind::StrDate;
    if (has_equals) split_field(field, &name, &second);
    else name = cut(field);
    // An unknown kind is logged and returns 0, so the caller's loop goes on and logs it again for
    // each further field.
    if (kind == Kind::Unknown) {
        JOLV_ERROR("Wrong ConfigType %s\n", kindName ? kindName : "");
        return 0;
    }
    // Clearing a date comes before the onlyIfEmpty test, so it also happens when that flag is set.
    if (kind == Kind::DelDate) {
        JOLV_TRACED_CALL_SHORT(status, PRV_set_value_date(destination, name.c_str(), KDB_null_date()));
        return 0;
    }
    std::string value;
    // The value is obtained before the destination is checked, so a failing read is returned even
    // if the destination is already filled.
    if (int failed = value_of(kind, destination, source, second, &value)) return failed;
    if (onlyIfEmpty) {
        std::string present;
        if (int failed = display_value(destination, name, &present)) return failed;
        // A filled destination counts as success, and the remaining fields are still handled.
        if (!present.empty()) return 0;
    }
    return write_field(kind, destination, name, value);
}

}  // namespace

namespace jolv {
namespace copyrev {

// The kind is resolved once and applies to the whole list: "A=1;B=2" with "Value" sets A to "1"
// and B to "2". A null list is treated as an empty text.
int set_form_value_by_type(tag_t destination, tag_t source, const char* fields, const char* kind, bool onlyIfEmpty) {
    JOLV_FUNCTION_TRACE("JOLV_SetFormValue_byType");
    const Kind k = kind_of(kind);
    CJOLV_ParamLine line(fields ? fields : "", ';');
    const int count = line.GetCount();
    for (int i = 0; i < count; ++i) {
        char field[kTextLimit + 1] = "";
        line.GetParamString(i, field);
        // The first failure ends the loop and is returned; fields written before it are not undone
        // here.
        if (int status = set_one_field(k, kind, destination, source, field, onlyIfEmpty)) return status;
    }
    JOLV_FUNCTION_EXIT();
    return 0;
}

}  // namespace copyrev
}  // namespace jolv

JOLV_TOOLKIT_DOOR(int JOLV_SetFormValue_byType(tag_t destination, tag_t source, const char* fields, const char* kind, bool onlyIfEmpty)) {
    return jolv::copyrev::set_form_value_by_type(destination, source, fields, kind, onlyIfEmpty);
} JOLV_TOOLKIT_END_STATUS
