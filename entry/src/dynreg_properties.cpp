// Runtime properties: the types of libuxhooks.ini get a property callback, which
// registers each property row's getter and setter on the property's messages.
#include "dynreg.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_ini.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const unsigned kTypeBuffer = 100;
const unsigned kRowBuffer = 256;
const unsigned kArgumentBuffer = 100;
const size_t kTypeNameSize = 33;

// The value-type words a row may name, singular and plural.
const char* const kValueTypes[] = {"int",    "char",  "date",  "double",  "logical",  "tag",  "string",
                                   "ints",   "chars", "dates", "doubles", "logicals", "tags", "strings"};

struct PropertyRow {
    std::string property, value_type, module, getter, setter;
    int count = 1;
};

void console(const char* format, const char* a, const char* b = nullptr) {
    std::printf(format, a, b);
    std::fflush(stdout);
}

// The text of field n of the row split at "~"; the last field takes the rest of the row.
bool field(const std::string& row, int n, bool rest, std::string* out) {
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        size_t tilde = row.find('~', start);
        if (tilde == std::string::npos) return false;
        start = tilde + 1;
    }
    size_t end = rest ? std::string::npos : row.find('~', start);
    *out = row.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

// Splits the row; false (with its warning) when a field the row needs is missing.
bool parse_row(const char* type, const char* key, const std::string& row, PropertyRow* p) {
    std::string type_field;
    field(row, 0, false, &p->property);
    if (!field(row, 1, false, &type_field)) {
        JOLV_WARNING("*** DynRegInitProperties %s.%s: No Typeinfos found\n", type, key);
        return false;
    }
    if (!field(row, 2, false, &p->module)) {
        JOLV_WARNING("*** DynRegInitProperties %s.%s: No Modulinfos found\n", type, key);
        return false;
    }
    if (!field(row, 3, false, &p->getter)) {
        JOLV_WARNING("*** DynRegInitProperties %s.%s: No GetFunction-infos found\n", type, key);
        return false;
    }
    field(row, 4, true, &p->setter);
    size_t point = type_field.find('.');
    p->value_type = type_field.substr(0, point);
    if (point != std::string::npos) p->count = DynRegLeadingInt(type_field.c_str() + point + 1);
    if (p->count < 1) p->count = 1;
    return true;
}

bool supported(const std::string& word) {
    for (const char* known : kValueTypes)
        if (jolv::iequals(word.c_str(), known)) return true;
    return false;
}

// "PPY_<verb>_value_<word>", with an "s" appended for a count above 1 unless the word is a string word.
std::string message_name(const char* verb, const PropertyRow& p) {
    bool string_word = jolv::iequals(p.value_type.c_str(), "string") || jolv::iequals(p.value_type.c_str(), "strings");
    std::string name = std::string("PPY_") + verb + "_value_" + p.value_type;
    if (!string_word && p.count > 1) name += "s";
    return name;
}

void release_arguments(VL_argument_list_s* list) {
    if (!list) return;
    for (int i = 0; i < list->count; ++i)
        if (list->entries[i].type == KDB_string) HPA_free(list->entries[i].val_union.str_value);
    HPA_free(list->entries);
    HPA_free(list);
}

// One argument from its type and value keys. An unknown type leaves the entry zeroed.
bool fill_argument(const char* section, const std::string& prefix, VL_argument_t* entry, const char* ini) {
    // settings: Prop_arguments_<type> <property>.<n>.type
    std::string type = DynRegIniValue(section, (prefix + "type").c_str(), kArgumentBuffer, ini);
    std::string value_key = prefix + "value";
    if (jolv::iequals(type.c_str(), "int")) {
        // settings: Prop_arguments_<type> <property>.<n>.value
        *entry = {KDB_int, 1, {JOLV_GetPrivateProfileInt(section, value_key.c_str(), 0, ini)}};
    } else if (jolv::iequals(type.c_str(), "string")) {
        char* copy = JOLV_CopyString(DynRegIniValue(section, value_key.c_str(), kArgumentBuffer, ini).c_str());
        if (!copy) return false;
        entry->type = KDB_string;
        entry->array_size = 1;
        entry->val_union.str_value = copy;
    } else {
        console("DynRegPropertyMethod unknown Type %s\n", type.c_str());
    }
    return true;
}

// The registration-time arguments of the property ("<property>.<n>.type" and ".value"
// of "Prop_arguments_<type>"); null when memory runs out.
VL_argument_list_s* property_arguments(const char* type, const std::string& property, const char* ini) {
    std::string section = std::string("Prop_arguments_") + type;
    int count = 0;
    // settings: Prop_arguments_<type> <property>.<n>.type
    while (!DynRegIniValue(section.c_str(), (property + "." + std::to_string(count + 1) + ".type").c_str(),
                           kArgumentBuffer, ini).empty())
        ++count;
    auto* list = static_cast<VL_argument_list_s*>(HPA_alloc(sizeof(VL_argument_list_s)));
    if (!list) return nullptr;
    *list = {0, 0, nullptr};
    if (count == 0) return list;
    // The list and the entries filled so far are given back on a failure and when a key's text unwinds.
    DynRegReleaseUnlessKept list_owner([list] { release_arguments(list); });
    list->entries = static_cast<VL_argument_t*>(HPA_alloc(sizeof(VL_argument_t) * static_cast<size_t>(count)));
    if (!list->entries) return nullptr;
    for (; list->count < count; ++list->count) {
        VL_argument_t* entry = &list->entries[list->count];
        std::memset(entry, 0, sizeof *entry);
        if (!fill_argument(section.c_str(), property + "." + std::to_string(list->count + 1) + ".", entry, ini))
            return nullptr;
    }
    list_owner.keep();
    return list;
}

struct BoundRow {
    HKS_function_t getter = nullptr, setter = nullptr;
};

// Loads the row's module and finds its getter and setter; false (logged) when one is missing.
bool bind_row(const PropertyRow& p, BoundRow* bound) {
    void* module =
        DynRegLoadModuleOrLog(p.module.c_str(), JOLV_ERROR, "*** DynRegInitProperties: can't load Module: %s\n");
    if (!module) return false;
    if (!DynRegCallVersion(module)) JOLV_WARNING("*** Warning Module:%s no VersionInfo\n", p.module.c_str());
    bool found = true;
    for (auto [name, out] : {std::pair{&p.getter, &bound->getter}, std::pair{&p.setter, &bound->setter}}) {
        if (name == &p.setter && name->empty()) continue;
        *out = reinterpret_cast<HKS_function_t>(DynRegModuleExport(module, name->c_str()));
        if (*out) continue;
        JOLV_ERROR("*** DynRegInitProperties: Function:%s not found in Module: %s\n", name->c_str(), p.module.c_str());
        found = false;
    }
    return found;
}

enum class Property { Missing, Exists, NoHandle };

// Asks the type for the property; a missing one gives its trace and console lines.
Property ask_property(tag_t type_tag, const char* type, const std::string& property) {
    tag_t handle = 0;
    int rc = KND_ask_property_by_name(type_tag, property.c_str(), &handle);
    if (rc == KND_property_not_found) {
        JOLV_TRACE("Property does not exist %s.%s\n", type, property.c_str());
        console("DynRegPropertyMethod: No RTP \"%s\" found for type \"%s\".\n", property.c_str(), type);
        return Property::Missing;
    }
    JOLV_TRACE("Property exists %s.%s\n", type, property.c_str());
    return handle ? Property::Exists : Property::NoHandle;
}

// Steps of one row; 0, or the status of a failing registration.
int register_row(tag_t type_tag, const char* type, const char* key, const std::string& row, const char* ini) {
    PropertyRow p;
    BoundRow bound;
    if (!parse_row(type, key, row, &p) || !bind_row(p, &bound)) return 0;
    Property property = ask_property(type_tag, type, p.property);
    if (property == Property::Missing) return 0;
    VL_argument_list_s* arguments = property_arguments(type, p.property, ini);
    if (!supported(p.value_type) || property == Property::NoHandle) {
        console("DynRegInitProperties: Type %s not supported\n", p.value_type.c_str());
        // Decision D-EN-012: a row skipped after its list was built frees the list.
        release_arguments(arguments);
        return 0;
    }
    if (!arguments) {
        JOLV_CRERROR("DynRegInitProperties: no memory for the arguments of %s.%s\n", type, p.property.c_str());
        return 0;
    }
    // The platform keeps the argument list of a registered method; one that no method took is freed.
    // Decision D-EN-012: a list whose getter the platform refused is freed; it keeps only registered methods' lists.
    DynRegReleaseUnlessKept arguments_owner([arguments] { release_arguments(arguments); });
    const char* property_name = p.property.c_str();
    HKS_method_t method = HKS_NULL_METHOD;
    int rc = 0;
    std::string ask = message_name("ask", p);
    JOLV_DEBUG("Reg.RTP get method %s.%s  on %s\n", type, property_name, p.module.c_str());
    JOLV_TRACED_CALL_SHORT(
        rc, HKS_register_prop_method(type, property_name, ask.c_str(), bound.getter, arguments, &method));
    arguments_owner.keep();
    if (!bound.setter) return 0;
    std::string set = message_name("set", p);
    JOLV_DEBUG("Reg.RTP set method %s.%s  on %s\n", type, property_name, p.module.c_str());
    JOLV_TRACED_CALL_SHORT(
        rc, HKS_register_prop_method(type, property_name, set.c_str(), bound.setter, arguments, &method));
    return 0;
}

}  // namespace

namespace {

int ask_type_name(tag_t type_tag, char type[kTypeNameSize]) {
    int rc = 0;
    JOLV_TRACED_CALL_SHORT(rc, JOLV_KND_ask_name(type_tag, type));
    return 0;
}

}  // namespace

int DynRegInitProperties(HKS_message_t* message, va_list args) JOLV_GUARD {
    tag_t type_tag = va_arg(args, tag_t);
    char type[kTypeNameSize] = "";
    int rc = ask_type_name(type_tag, type);
    if (rc != 0) {
        // The type's tag of a name the data model lacks is none: the name comes with the message.
        const char* listed = message && message->type_name ? message->type_name : "";
        JOLV_ERROR("*** DynRegInitProperties: Type %s of UX_register_properties_Types not found (%d)\n", listed, rc);
        return rc;
    }
    const char* ini = DynRegUserExitsIniPath();
    std::string section = std::string("UX_register_properties_") + type;
    for (int n = 1;; ++n) {
        std::string key = std::to_string(n);
        // settings: UX_register_properties_<type> <n>
        std::string row = DynRegIniValue(section.c_str(), key.c_str(), kRowBuffer, ini);
        if (row.empty()) return 0;
        rc = register_row(type_tag, type, key.c_str(), row, ini);
        if (rc != 0) return rc;
    }
} JOLV_GUARD_STATUS

namespace {

void release_property_types(KND_property_registration_t* entries, int count) {
    for (int i = 0; i < count; ++i) HPA_free(entries[i].type_name);
    HPA_free(entries);
}

}  // namespace

int DynRegRegisterProperties() {
    const char* ini = DynRegUserExitsIniPath();
    std::vector<std::string> types;
    for (int n = 1;; ++n) {
        // settings: UX_register_properties_Types <n>
        std::string type = DynRegIniValue("UX_register_properties_Types", std::to_string(n).c_str(), kTypeBuffer, ini);
        if (type.empty()) break;
        types.push_back(type);
    }
    size_t count = types.size();
    auto* entries = static_cast<KND_property_registration_t*>(HPA_alloc((count + 1) * sizeof(KND_property_registration_t)));
    if (!entries) {
        JOLV_CRERROR("DynRegRegisterProperties: no memory for %d property types\n", static_cast<int>(count));
        return 0;
    }
    // An empty name closes the list, so a type whose name cannot be copied is left out.
    int filled = 0;
    for (const std::string& type : types) {
        char* name = JOLV_CopyString(type.c_str());
        // Decision D-EN-018: a name that cannot be copied leaves out its type only, never an empty entry.
        if (!name) {
            JOLV_CRERROR("DynRegRegisterProperties: no memory for property type %s\n", type.c_str());
            continue;
        }
        entries[filled++] = {name, DynRegInitProperties, nullptr};
        JOLV_DEBUG("RegRP register PropertyType %s\n", type.c_str());
    }
    entries[filled] = {nullptr, nullptr, nullptr};
    // The platform keeps the array it accepted; a refused one is ours to free.
    // Decision D-EN-018: a refused array is freed with its type names; an accepted one is the platform's.
    if (KND_register_properties(entries, filled) != 0) release_property_types(entries, filled);
    return 0;
}
