// Form fields filled by kind from a ";"-list of entries.
#include "jolv_set_form_value.hpp"

#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dtx.h>
#include <velmora/frm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Kind { Value, Prop, PropMF, UserId, UserName, Group, StrDate, DateDate, DelDate, Unknown };

// The comparison is case-sensitive, and a null kind matches no row, so both "value" and null end
// as Unknown.
Kind KindOf(const char* kind) {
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

// These kinds write a date value instead of a text, so ApplyEntry skips TextOf for them and
// FieldsOf takes their field name literally, even with a "*" in it.
bool IsDateKind(Kind kind) { return kind == Kind::DateDate || kind == Kind::DelDate; }
// The kinds whose entry is "field=text" (the others name the field alone).
bool HasValuePart(Kind kind) {
    return kind == Kind::Value || kind == Kind::Prop || kind == Kind::PropMF || kind == Kind::StrDate;
}

// Owns one text from the platform and frees it on every return path. Don't copy an instance: both
// destructors would free the same block.
struct HpaString {
    char* text = nullptr;
    ~HpaString() { HPA_free(text); }
    std::string str() const { return text ? text : ""; }
};

int DisplayValue(tag_t object, const std::string& property, std::string* value) {
    HpaString display;
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_UIF_ask_value(object, property.c_str(), &display.text));
    *value = display.str();
    return status;
}

// The fields an entry names: the one field, or every form field beginning with the text before "*".
int FieldsOf(tag_t form, const std::string& field, Kind kind, std::vector<std::string>* fields) {
    // Only the text before the first "*" counts: "Pos*" and "Pos*x" both pick the fields that
    // begin with "Pos", and "*" alone picks every field of the form.
    size_t star = field.find('*');
    if (IsDateKind(kind) || star == std::string::npos) {
        fields->push_back(field);
        return 0;
    }
    const std::string prefix = field.substr(0, star);
    int status = 0, count = 0;
    char** names = nullptr;
    JOLV_TRACED_CALL(status, FRM_ask_prop_names(form, &count, &names));
    for (int i = 0; i < count; ++i)
        if (std::strncmp(names[i], prefix.c_str(), prefix.size()) == 0) fields->push_back(names[i]);
    HPA_free(names);  // one packed block
    return status;
}

int NowAsText(const std::string& format, std::string* text) {
    char fallback[1025] = "";
    // An empty format comes from an entry such as "Field=" or plain "Field"; the configured date
    // format then takes its place.
    if (format.empty()) JOLV_GetIniString("JOLV_DateFormat", "DateFormat", fallback, "%d.%m.%Y");
    date_s now{};
    JOLV_GetTime(&now);
    HpaString formatted;
    int status = 0;
    JOLV_TRACED_CALL(status, DTX_date_to_string(now, format.empty() ? fallback : format.c_str(), &formatted.text));
    *text = formatted.str();
    return status;
}

// The text an entry of a text kind writes.
int TextOf(Kind kind, tag_t form, tag_t object, const std::string& source, std::string* text) {
    int status = 0;
    HpaString value;
    tag_t tag = NULLTAG;
    switch (kind) {
        case Kind::Value: *text = source; return 0;
        // Prop reads the source property from the object passed in, while PropMF reads it from the
        // form that is being filled.
        case Kind::Prop: return DisplayValue(object, source, text);
        case Kind::PropMF: return DisplayValue(form, source, text);
        case Kind::UserId: JOLV_TRACED_CALL(status, KDB_get_user_id(&value.text)); break;
        case Kind::UserName: JOLV_TRACED_CALL(status, KDB_get_user(&value.text, &tag)); break;
        case Kind::Group: JOLV_TRACED_CALL(status, KDB_ask_group(&value.text, &tag)); break;
        case Kind::StrDate: return NowAsText(source, text);
        default: break;
    }
    *text = value.str();
    return status;
}

int WriteField(tag_t form, const std::string& field, Kind kind, const std::string& text) {
    int status = 0;
    // Both date kinds ignore the text: DateDate writes the current time and DelDate the null date.
    if (kind == Kind::DateDate) {
        date_s now{};
        JOLV_GetTime(&now);
        JOLV_TRACED_CALL(status, PRV_set_value_date(form, field.c_str(), now));
    } else if (kind == Kind::DelDate) {
        JOLV_TRACED_CALL(status, PRV_set_value_date(form, field.c_str(), KDB_null_date()));
    } else {
        JOLV_TRACED_CALL(status, PRV_UIF_set_value(form, field.c_str(), text.c_str()));
    }
    return status;
}

// Works in three steps: find the target fields, build the text once, then write it to each field.
// A failure in one step keeps the later ones from running.
int ApplyEntry(tag_t form, tag_t object, const std::string& entry, Kind kind, bool onlyIfEmpty) {
    std::string field = entry, source;
    if (HasValuePart(kind)) {
        // The split is at the first "=", so "Title=a=b" writes "a=b" to Title. Without a "=" the
        // whole entry is the field and the source is empty, which for Value writes an empty text.
        size_t equals = entry.find('=');
        field = entry.substr(0, equals);
        source = equals == std::string::npos ? "" : entry.substr(equals + 1);
    }
    std::vector<std::string> fields;
    int status = FieldsOf(form, field, kind, &fields);
    std::string text;
    // Built before the first write, so all fields matched by a "*" get the same text, even when
    // PropMF reads a field that the loop then overwrites.
    if (status == 0 && !IsDateKind(kind)) status = TextOf(kind, form, object, source, &text);
    for (size_t i = 0; status == 0 && i < fields.size(); ++i) {
        std::string current;
        // DelDate is exempt because it exists to clear filled fields; with this test it would skip
        // exactly those.
        if (onlyIfEmpty && kind != Kind::DelDate) {
            status = DisplayValue(form, fields[i], &current);
            // A filled field is passed over and the loop goes on; a failed read also lands here,
            // but the loop condition then ends the loop and the status is returned.
            if (status != 0 || !current.empty()) continue;
        }
        status = WriteField(form, fields[i], kind, text);
    }
    return status;
}

}  // namespace

std::vector<std::string> JOLV_ListEntries(const char* list) {
    std::vector<std::string> entries;
    std::string text = list ? list : "";
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find(';', from);
        if (end == std::string::npos) end = text.size();
        // An empty entry ends the list: "a;;b" gives only "a", and ";a" gives nothing. A single
        // ";" at the end changes nothing.
        if (end == from) break;
        entries.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return entries;
}

int JOLV_SetFormValue_byType(tag_t form, tag_t object, const char* values, const char* kind, bool onlyIfEmpty) {
    const Kind k = KindOf(kind);
    int status = 0;
    for (const std::string& entry : JOLV_ListEntries(values)) {
        // An unknown kind is logged once per entry and leaves the status at 0, so the caller sees
        // no error and no field is written.
        if (k == Kind::Unknown) {
            JOLV_LOG(4, false, "Wrong ConfigType %s\n", kind ? kind : "");
            continue;
        }
        status = ApplyEntry(form, object, entry, k, onlyIfEmpty);
        // The first failing entry stops the run; fields written by earlier entries keep their new
        // values, as nothing is rolled back here.
        if (status != 0) break;
    }
    return status;
}
