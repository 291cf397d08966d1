// Storing signoff data: one source's text, date or reference into the next free field
// of a config entry, the remaining sources into a list field, or the clearing of
// filled fields.
#include "jolv_store_signoffs.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kPrefNameSize = 1025;

bool is_reference(int type) { return type == PRV_tag || type == PRV_untyped_reference; }
bool is_relation(int type) { return type == PPY_typed_relation || type == PPY_untyped_relation; }

// What one field is: its name in use, value type, list flag and whether it holds something.
struct Field {
    std::string name;
    int type = 0;
    int max = 1;  // most elements (-1: a list without limit)
    bool array = false;
    bool filled = false;
};

// The value of the current source.
struct SourceValue {
    int k = 0;
    const char* text = nullptr;
    tag_t ref = NULLTAG;
    date_s date{};
};

// What one call of StoreSignoffs works with.
struct Store {
    tag_t object;
    int iSourceCount;
    char** texts;
    tag_t* refs;
    date_s* dates;
    bool lOverwrite;
    bool referenceFlag;
    bool changed = false;
};

// The configured name, or its mapping for the item type of the revision.
int resolve_field_name(tag_t revision, const char* configured, std::string* name) {
    int status = 0;
    *name = configured ? configured : "";
    if (!revision) return 0;
    tag_t item = NULLTAG;
    jolv::HpaText itemType, mapped;
    JOLV_TRACED_CALL(status, ART_ask_item_of_rev(revision, &item));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_string(item, "object_type", &itemType.slot()));
    if (status == 0) JOLV_TRACED_CALL(status, ask_handler_pref(itemType.get(), configured, &mapped.slot()));
    if (status == 0 && mapped) *name = mapped.get();
    return status;
}

int describe_field(tag_t object, Field* f) {
    int status = 0;
    jolv::HpaText typeName, display;
    JOLV_TRACE("szResOutputField = %s \n", f->name.c_str());
    JOLV_TRACED_CALL(status, PRV_ask_value_type(object, f->name.c_str(), &f->type, &typeName.slot()));
    if (status == 0) JOLV_TRACE("Attribute=%s - Type=%s\n", f->name.c_str(), typeName.c_str());
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_max_num_elements(object, f->name.c_str(), &f->max));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_UIF_ask_value(object, f->name.c_str(), &display.slot()));
    if (status == 0) JOLV_TRACE("CURRENT szCurFieldValue = %s \n", display.c_str());
    f->array = f->max != 0 && f->max != 1;
    f->filled = (display.get() && *display.get()) || f->array || is_reference(f->type);
    return status;
}

// Number of dates or strings the list holds now.
int current_count(tag_t object, const std::string& field, int type, int* count) {
    int status = 0;
    *count = 0;
    if (type == PRV_date) {
        jolv::HpaBlock<date_s> dates;
        JOLV_TRACED_CALL(status, PRV_ask_value_dates(object, field.c_str(), count, &dates.slot()));
    } else {
        jolv::HpaBlock<char*> texts;
        JOLV_TRACED_CALL(status, PRV_ask_value_strings(object, field.c_str(), count, &texts.slot()));
    }
    return status;
}

// Dates or texts of the sources from k to end - 1 after the list's elements.
int append_values(Store& s, const Field& f, int k, int end) {
    int status = 0;
    int pos = 0;
    if (!s.lOverwrite) status = current_count(s.object, f.name, f.type, &pos);
    for (int i = k; status == 0 && i < end; ++i, ++pos) {
        if (f.type == PRV_date) {
            JOLV_TRACED_CALL(status, PRV_set_value_date_at(s.object, f.name.c_str(), pos, s.dates[i]));
        } else {
            const char* text = s.texts && s.texts[i] ? s.texts[i] : "";
            JOLV_TRACED_CALL(status, PRV_set_value_string_at(s.object, f.name.c_str(), pos, text));
        }
    }
    return status;
}

// A list field takes the sources from k on at once; the store stops after it.
int write_array(Store& s, const Field& f, int fieldIndex, int* iWrittenIndex, int* currentSource) {
    int status = 0;
    int k = *currentSource;
    int end = f.max > 1 && f.max < s.iSourceCount - k ? k + f.max : s.iSourceCount;
    if (s.lOverwrite) {
        JOLV_TRACED_CALL(status, EmptyArrayAttribute(s.object, f.name.c_str(), f.type));
        s.changed = true;
    }
    if (status != 0) return status;
    if (!s.referenceFlag && !is_reference(f.type) && !is_relation(f.type)) {
        if (f.type != PRV_date && f.type != PRV_string) {
            JOLV_WARNING("%d is unsupported value type for arrays\n", f.type);
            return 0;
        }
        status = append_values(s, f, k, end);
    } else {
        JOLV_TRACED_CALL(status, AppendToRefArrayAttr(s.object, f.name.c_str(), end, s.refs, is_relation(f.type), k));
    }
    s.changed = true;
    *iWrittenIndex = fieldIndex;
    *currentSource = end - 1;
    return status;
}

// A scalar field takes the current source unless it has nothing to give or the field is
// filled without -overwrite; *took tells whether it did.
int write_scalar(Store& s, const Field& f, const SourceValue& v, int fieldIndex, int* iWrittenIndex, bool* took) {
    int status = 0;
    *took = false;
    JOLV_TRACE("lOverwrite=%d\n", s.lOverwrite ? 1 : 0);
    if ((!v.text && (!s.referenceFlag || !v.ref)) || (f.filled && !s.lOverwrite)) return 0;
    const char* field = f.name.c_str();
    if (s.referenceFlag || is_reference(f.type)) {
        JOLV_TRACE("store reference %s: %s \n", field, v.text ? v.text : "(OBJECT)");
        JOLV_TRACED_CALL(status, PRV_set_value_tag(s.object, field, v.ref));
    } else if (is_relation(f.type)) {
        JOLV_TRACED_CALL(status, AppendToRefArrayAttr(s.object, field, 1, &v.ref, true, 0));
    } else if (f.type == PRV_date) {
        JOLV_TRACE("store date %s: %s \n", field, v.text);
        JOLV_TRACED_CALL(status, PRV_set_value_date(s.object, field, v.date));
    } else {
        JOLV_TRACE("store %s: %s \n", field, v.text);
        JOLV_TRACED_CALL(status, PRV_UIF_set_value(s.object, field, v.text));
    }
    s.changed = true;
    *iWrittenIndex = fieldIndex;
    *took = true;
    return status;
}

int clear_field(Store& s, const Field& f) {
    int status = 0;
    const char* field = f.name.c_str();
    if (f.array) {
        JOLV_TRACED_CALL(status, EmptyArrayAttribute(s.object, field, f.type));
    } else if (is_reference(f.type)) {
        JOLV_TRACED_CALL(status, PRV_set_value_tag(s.object, field, NULLTAG));
    } else {
        JOLV_TRACED_CALL(status, PRV_UIF_set_value(s.object, field, ""));
    }
    s.changed = true;
    return status;
}

SourceValue value_of_source(const Store& s, int k) {
    SourceValue v;
    v.k = k;
    v.date = KDB_null_date();
    if (k < 0 || k >= s.iSourceCount) return v;
    if (s.texts) v.text = s.texts[k];
    if (s.refs) v.ref = s.refs[k];
    if (s.dates) v.date = s.dates[k];
    return v;
}

}  // namespace

// Decision D-WKF-004: the application bypass is put back on every path.
int StoreSignoffs(tag_t revision, tag_t tDestObj, int fieldCount, char** fieldNames, int iSourceCount,
                  char** OutputValues, tag_t* RefObjs, date_s* SourceDateList, bool lDelete, bool lOverwrite,
                  bool lDeleteJustLastSet, bool referenceFlag, int* iWrittenIndex, int* currentSource) {
    int status = 0;
    // Decision D-WKF-220: the destination's lock is given back also when the store unwinds
    jolv::ObjectLock lock;
    if (tDestObj) {
        JOLV_TRACED_CALL(status, PRV_refresh(tDestObj, true));
        if (status == 0) lock.hold(tDestObj);
    }
    Store s{tDestObj, iSourceCount, OutputValues, RefObjs, SourceDateList, lOverwrite, referenceFlag};
    SourceValue v = value_of_source(s, *currentSource);
    // Decision D-WKF-005: mode delete keeps its own copy of the field, cleared after the walk.
    Field lastFilled;  // mode delete: the last filled field, cleared after the walk (its own copy of the name)
    bool remembered = false;
    for (int f = *iWrittenIndex + 1; status == 0 && f < fieldCount; ++f) {
        Field field;
        status = resolve_field_name(revision, fieldNames[f], &field.name);
        if (status != 0 || !tDestObj) continue;
        status = describe_field(tDestObj, &field);
        if (status != 0) break;
        if (lDelete) {
            if (!field.filled) continue;
            *iWrittenIndex = f;
            if (lDeleteJustLastSet) {
                lastFilled = field;
                remembered = true;
            } else {
                status = clear_field(s, field);
            }
            continue;
        }
        if (field.array) {
            status = write_array(s, field, f, iWrittenIndex, currentSource);
            break;
        }
        bool took = false;
        status = write_scalar(s, field, v, f, iWrittenIndex, &took);
        if (took) break;
    }
    if (status == 0 && lDelete && lDeleteJustLastSet && remembered) status = clear_field(s, lastFilled);
    if (status == 0 && s.changed) JOLV_TRACED_CALL(status, PRV_save_with_extensions(tDestObj));
    return status;
}

int AppendToRefArrayAttr(tag_t tDestObj, const char* field, int iInputsToStore, const tag_t* objects, bool skipPresent,
                         int start) {
    int status = 0;
    if (iInputsToStore < 1 || !objects || !tDestObj || !field) return 0;
    int count = 0;
    jolv::HpaBlock<tag_t> present;
    JOLV_TRACED_CALL(status, PRV_ask_value_tags(tDestObj, field, &count, &present.slot()));
    int pos = count;
    for (int i = start < 0 ? 0 : start; status == 0 && i < iInputsToStore; ++i) {
        bool held = false;
        for (int j = 0; skipPresent && j < count; ++j) held = held || present[j] == objects[i];
        if (held || !objects[i]) continue;
        JOLV_TRACED_CALL(status, PRV_set_value_tag_at(tDestObj, field, pos++, objects[i]));
    }
    return status;
}

int EmptyArrayAttribute(tag_t tDestObj, const char* field, int valueType) {
    int status = 0;
    if (valueType == PRV_string) {
        JOLV_TRACED_CALL(status, PRV_set_value_strings(tDestObj, field, 0, nullptr));
    } else if (valueType == PRV_date) {
        JOLV_TRACED_CALL(status, PRV_set_value_dates(tDestObj, field, 0, nullptr));
    } else if (is_reference(valueType) || is_relation(valueType)) {
        JOLV_TRACED_CALL(status, PRV_set_value_tags(tDestObj, field, 0, nullptr));
    } else {
        JOLV_WARNING("%d is unsupported value type for arrays\n", valueType);
    }
    return status;
}

// Decision D-WKF-006: a name that does not fit its room is no preference, never a cut one.
int ask_handler_pref(const char* itemType, const char* field, char** resultField) {
    JOLV_FUNCTION_TRACE("ask_handler_pref");
    int status = 0;
    *resultField = nullptr;
    char prefName[kPrefNameSize];
    int n = std::snprintf(prefName, sizeof prefName, "%s_%s", field ? field : "", itemType ? itemType : "");
    if (n < 0 || n >= kPrefNameSize) {
        JOLV_ERROR("ERROR: the preference name exceeds %d characters for item type %s and field %s\n",
                   kPrefNameSize - 1, itemType ? itemType : "", field ? field : "");
        JOLV_FUNCTION_EXIT();
        return 1;
    }
    // settings: <field>_<itemtype>
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue(prefName, resultField, field, 0));
    if (status == 0 && !*resultField) {
        JOLV_ERROR("ERROR: not enough memory available");
        status = HPA_ERR_NO_MEMORY;
    }
    JOLV_TRACE("sPrefName=%s; sPrefValue=%s\n", prefName, *resultField ? *resultField : "");
    JOLV_FUNCTION_EXIT();
    return status;
}
