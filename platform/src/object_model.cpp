// Shared tables and helpers of the stand-in's object model.
#include "ascii_case.hpp"
#include "object_model.hpp"

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/prv.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace vstub {
namespace objects {

const char* const kWorkspaceObject = "WorkspaceObject";
const char* const kItem = "Item";
const char* const kItemRevision = "ItemRevision";
const char* const kForm = "Form";
const char* const kRelation = "RombRelation";
const char* const kReleaseStatus = "ReleaseStatus";
const char* const kCreateInput = "CreateInput";
const char* const kSite = "Site";
const char* const kMasterFormRelation = "ROMB_master_form";
const char* const kIdentifier = "Identifier";
const char* const kIdentifierContext = "IdentifierContext";

namespace {

// Held in one structure so that a reset can replace everything at once; a field added here is
// reset along with the rest.
struct Tables {
    std::map<std::string, std::map<std::string, PropDef>> properties;  // type -> property -> definition
    std::map<std::string, ItemTypeDef> item_types;
    // Object to the objects made along with it: nested creations and master form relations.
    std::map<tag_t, std::vector<tag_t>> extensions;
    // Create input to the object made from it; 0 means not made yet.
    std::map<tag_t, tag_t> created;
    std::map<tag_t, LockRecord> locks;
    int local_site = 1;
    // Site id to the object that stands for the site, filled by site_object on first use.
    std::map<int, tag_t> sites;
    std::map<std::string, tag_t> status_types;
    std::map<tag_t, std::string> status_type_of;
    std::vector<AttrDef> attributes;
};

// Created on first use and not destroyed. The reset handler is registered in the same one-time
// step.
Tables& tables() {
    static Tables* t = [] {
        auto* fresh = new Tables();
        on_reset([] {
            // Attribute ids belong to the classes, which a reset keeps: so do their ids.
            std::vector<AttrDef> kept = std::move(tables().attributes);
            // Puts all tables back to their initial values, the local site to 1 included.
            // References into the maps taken before a reset must not be used after it.
            tables() = Tables();
            tables().attributes = std::move(kept);
        });
        return fresh;
    }();
    return *t;
}

// Zero-padded with the largest unit first, so texts of dates with four-digit years sort in time
// order.
constexpr const char* kDateFormat = "%04d-%02d-%02d %02d:%02d:%02d";

}  // namespace

// *rc is set on both paths, to 0 when the object exists, so callers can return it directly after a
// null pointer.
Object* object_or_fail(tag_t tag, int* rc) {
    Object* o = find_object(tag);
    *rc = o ? 0 : fail(KDB_invalid_tag);
    return o;
}

// Refuses a stub and marks any other object as loaded, so a successful call changes the object's
// state.
Object* loadable_or_fail(tag_t tag, int* rc) {
    Object* o = object_or_fail(tag, rc);
    if (!o) return nullptr;
    if (o->stub) {
        *rc = fail(KDB_not_loadable);
        return nullptr;
    }
    o->loaded = true;
    return o;
}

// Defining a property again changes its kind and list flag but keeps its handle, so handles given
// out earlier still name it.
PropDef& define_property(const std::string& type_name, const std::string& prop, Value::Kind kind, bool is_list) {
    PropDef& d = tables().properties[type_name][prop];
    if (!d.handle) d.handle = new_tag();
    d.kind = kind;
    d.is_list = is_list;
    return d;
}

// Searches the type, then its parent and so on, so the nearest definition wins over an inherited
// one.
const PropDef* find_property(const std::string& type_name, const std::string& prop) {
    std::string t = type_name;
    // The guard ends the climb after 64 types, so a parent chain that runs in a circle cannot hang
    // the search.
    for (int guard = 0; !t.empty() && guard < 64; ++guard) {
        auto it = tables().properties.find(t);
        if (it != tables().properties.end()) {
            auto p = it->second.find(prop);
            if (p != it->second.end()) return &p->second;
        }
        auto type = store().types.find(t);
        if (type == store().types.end()) break;
        t = type->second.parent;
    }
    return nullptr;
}

// References and relations all become Tag, because they are stored alike as tags; a value type not
// listed gives None.
Value::Kind kind_of_value_type(int value_type) {
    switch (value_type) {
        case PRV_date: return Value::Date;
        case PRV_double: return Value::Double;
        case PRV_int: return Value::Int;
        case PRV_logical: return Value::Logical;
        case PRV_string: return Value::String;
        case PRV_tag:
        case PRV_untyped_reference:
        case PPY_typed_relation:
        case PPY_untyped_relation: return Value::Tag;
        default: return Value::None;
    }
}

// Not an exact inverse of kind_of_value_type: PPY_typed_relation becomes Tag and comes back as
// PRV_tag, and None comes back as PRV_string.
int value_type_of_kind(Value::Kind kind) {
    switch (kind) {
        case Value::Date: return PRV_date;
        case Value::Double: return PRV_double;
        case Value::Int: return PRV_int;
        case Value::Logical: return PRV_logical;
        case Value::Tag: return PRV_tag;
        default: return PRV_string;
    }
}

// Some properties are worked out from the object's fields unless the object stores a value of that
// name, which then wins. After these come the stored value and the type's definition; nullopt
// means that neither knows the property.
std::optional<Value> read_value(const Object& o, const std::string& prop) {
    if (prop == "object_type" && !o.props.count(prop)) return Value::of_string(o.type_name);
    if (prop == "is_modifiable" && !o.props.count(prop)) return Value::of_logical(o.modifiable);
    if (prop == "object_string" && !o.props.count(prop)) return Value::of_string(id_string(o));
    // Reading this can create the site's object on first use. A zero owning site gives the null
    // tag.
    if (prop == "owning_site" && !o.props.count(prop))
        return Value::of_tag(o.owning_site ? site_object(o.owning_site, "site " + std::to_string(o.owning_site)) : 0);
    // When the item is gone or has no id, the search goes on to the revision's own stored id.
    if (prop == "item_id" && o.props.count("items_tag")) {
        // a revision answers its item's id, as it stands now (the id a revision was made with is stale once
        // the item was renamed; Decision D-PF-165)
        std::vector<tag_t> item = tag_list(o, "items_tag");
        const Object* i = item.empty() ? nullptr : find_object(item[0]);
        if (i && i->props.count(prop)) return i->props.at(prop);
    }
    auto it = o.props.find(prop);
    if (it != o.props.end()) return it->second;
    // A property that is defined but not set gives an empty value of the right kind, so callers
    // can tell "no value" from "no such property".
    if (const PropDef* d = find_property(o.type_name, prop)) {
        Value v;
        v.kind = d->kind;
        v.is_list = d->is_list;
        return v;
    }
    return std::nullopt;
}

// The checks run from the object to the value: stub, lock, access right, property, kind, size. All
// of them come before the first change, so a refused write leaves the object as it was.
int write_value(Object& o, const std::string& prop, Value v) {
    if (o.stub) return fail(KDB_not_loadable);
    if (o.lock == LockHolder::OtherSession) return fail(KDB_locked_by_other);
    // An unsaved object can be written without a lock; a saved one must be locked by this session.
    if (o.saved && o.lock != LockHolder::ThisSession) return fail(KDB_not_locked_for_change);
    if (o.saved && !o.modifiable && !application_bypass_on()) return fail(PRV_no_write_access);
    const PropDef* d = find_property(o.type_name, prop);
    auto existing = o.props.find(prop);
    // A property the type does not define may still be written when the object already holds it;
    // its present value then sets the kind and the list flag.
    if (!d && existing == o.props.end()) return fail(KND_property_not_found);
    Value::Kind kind = d ? d->kind : existing->second.kind;
    bool is_list = d ? d->is_list : existing->second.is_list;
    // A property of kind None takes a value of any kind.
    if (kind != Value::None && v.kind != kind) return fail(PRV_wrong_value_type);
    // A single-valued property takes an empty value or one element.
    if (!is_list && v.size() > 1) return fail(PRV_wrong_value_type);
    // The property decides whether the value is a list, whatever flag the caller passed.
    v.is_list = is_list;
    // Must come before the next line, which moves the value away.
    record_write(o.tag, prop, v);
    o.props[prop] = std::move(v);
    ++store().value_changes;
    o.loaded = true;
    return 0;
}

// Gives an empty string for a missing property, another kind or no strings, so a caller cannot
// tell these cases from an empty text.
std::string first_string(const Object& o, const std::string& prop) {
    auto it = o.props.find(prop);
    if (it == o.props.end() || it->second.kind != Value::String || it->second.strings.empty()) return std::string();
    return it->second.strings[0];
}

// Returns a copy, so a caller can walk the tags while it changes the object or creates others.
std::vector<tag_t> tag_list(const Object& o, const std::string& prop) {
    auto it = o.props.find(prop);
    if (it == o.props.end() || it->second.kind != Value::Tag) return {};
    return it->second.tags;
}

// An item shows its id, a revision "item id/revision id" and other objects their name. Item "A1"
// with revision "B" gives "A1/B"; when the item cannot be found, the text is "/B".
std::string id_string(const Object& o) {
    if (class_is_a(o.class_name, kItem)) return first_string(o, "item_id");
    if (class_is_a(o.class_name, kItemRevision)) {
        std::string item_id;
        std::vector<tag_t> item = tag_list(o, "items_tag");
        if (!item.empty())
            if (const Object* i = find_object(item[0])) item_id = first_string(*i, "item_id");
        return item_id + "/" + first_string(o, "item_revision_id");
    }
    return first_string(o, "object_name");
}

std::string date_text(const date_s& d) {
    // Day 0 marks an empty date, which parse_date_text produces from an empty text, so the two
    // functions agree on it.
    if (d.day == 0) return std::string();
    char buf[48];
    std::snprintf(buf, sizeof buf, kDateFormat, d.year, d.month + 1, d.day, d.hour, d.minute, d.second);
    return buf;
}

// The inverse of date_text: months are 1 to 12 in the text and 0 to 11 in date_s. *d is left
// untouched when the text is refused.
bool parse_date_text(const std::string& text, date_s* d) {
    if (text.empty()) {
        *d = date_s{};
        return true;
    }
    int y, mo, day, h, mi, s;
    char tail;
    // The extra %c catches trailing text: "2024-01-02 03:04:05" fills six fields, and the same
    // text with an "x" behind it fills seven and is refused.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &day, &h, &mi, &s, &tail) != 6) return false;
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || day < 1 || day > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 59)
        return false;
    *d = date_s{static_cast<short>(y), static_cast<unsigned char>(mo - 1), static_cast<unsigned char>(day),
                static_cast<unsigned char>(h), static_cast<unsigned char>(mi), static_cast<unsigned char>(s)};
    return true;
}

date_s now_date() {
    std::time_t t = static_cast<std::time_t>(now_ms() / 1000);
    std::tm tm{};
    // The time is in UTC, so it does not depend on the machine's time zone. tm_year counts from
    // 1900, while tm_mon is zero-based like the month of date_s.
    gmtime_r(&t, &tm);
    return date_s{static_cast<short>(tm.tm_year + 1900), static_cast<unsigned char>(tm.tm_mon),
                  static_cast<unsigned char>(tm.tm_mday), static_cast<unsigned char>(tm.tm_hour),
                  static_cast<unsigned char>(tm.tm_min), static_cast<unsigned char>(tm.tm_sec)};
}

namespace {

// Decision D-PF-500: a double shown as "%g" shows it in the C locale: the platform's value texts follow no process
// locale.
std::string double_text(double d) {
    char buf[64];
    // Six significant digits: 0.5 gives "0.5" and 1234567 gives "1.23457e+06". to_chars writes no
    // terminator, so the string ends at r.ptr.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

// The whole text as a double written in the C locale (an optional sign, no blanks around it).
bool read_double(const std::string& text, double* d) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    if (p < end && *p == '+') ++p;  // from_chars takes a "-" but no "+"
    // After a skipped "+" a second sign must be refused here, because from_chars would accept the
    // "-5" in "+-5".
    if (p < end && p != text.c_str() && (*p == '-' || *p == '+')) return false;
    const std::from_chars_result r = std::from_chars(p, end, *d);
    // The whole text must be used up, so "1.5x" fails, and a number out of range fails through the
    // error code.
    return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

// Joins the elements with commas. A tag whose object is not found adds no text but keeps its
// comma, so the other elements keep their places: "A,,B".
std::string display_text(const Value& v) {
    std::string out;
    char buf[64];
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += ",";
        switch (v.kind) {
            case Value::String: out += v.strings[i]; break;
            case Value::Int: std::snprintf(buf, sizeof buf, "%d", v.ints[i]); out += buf; break;
            case Value::Double: out += double_text(v.doubles[i]); break;
            case Value::Logical: out += v.logicals[i] ? "True" : "False"; break;
            case Value::Date: out += date_text(v.dates[i]); break;
            case Value::Tag:
                if (const Object* o = find_object(v.tags[i])) out += id_string(*o);
                break;
            default: break;
        }
    }
    return out;
}

namespace {

// Appends one element to the vector for the kind. When it returns false, nothing was appended by
// this call.
bool parse_one(const std::string& text, Value::Kind kind, Value* out) {
    char* end = nullptr;
    switch (kind) {
        case Value::String: out->strings.push_back(text); return true;
        case Value::Int: {
            long n = std::strtol(text.c_str(), &end, 10);
            // *end must be the terminator, so "12x" fails, and the text must hold a number. The
            // limits are those of a 32-bit int: 2147483647 passes, and 2147483648 fails where long
            // is wider than that.
            if (text.empty() || *end || n < -2147483647L - 1 || n > 2147483647L) return false;
            out->ints.push_back(static_cast<int>(n));
            return true;
        }
        case Value::Double: {
            double d = 0;
            if (!read_double(text, &d)) return false;
            out->doubles.push_back(d);
            return true;
        }
        case Value::Logical: {
            std::string t;
            // Lowercased first, so "True", the form display_text writes, is read back.
            for (char c : text) t += ascii_lower(c);
            if (t == "true" || t == "1" || t == "yes") out->logicals.push_back(true);
            else if (t == "false" || t == "0" || t == "no") out->logicals.push_back(false);
            else return false;
            return true;
        }
        case Value::Date: {
            date_s d{};
            if (!parse_date_text(text, &d)) return false;
            out->dates.push_back(d);
            return true;
        }
        case Value::Tag: {
            // An empty text is the null reference, not an error.
            if (text.empty()) {
                out->tags.push_back(NULLTAG);
                return true;
            }
            // Walks through the store and takes the first object, in store order, that is not
            // deleted and shows this text; objects that share a text cannot be told apart.
            for (auto& entry : store().objects)
                if (!entry.second.deleted && id_string(entry.second) == text) {
                    out->tags.push_back(entry.first);
                    return true;
                }
            return false;
        }
        // A value without a kind has no text form to read.
        default: return false;
    }
}

}  // namespace

// Turns a displayed text back into a value. *out is reset first and can hold the elements read so
// far when a later one fails, so callers should use it after true alone.
bool parse_display(const std::string& text, Value::Kind kind, bool is_list, Value* out) {
    *out = Value();
    out->kind = kind;
    out->is_list = is_list;
    // A single value takes the whole text, so a comma inside a string stays part of it.
    if (!is_list) return parse_one(text, kind, out);
    // For a list, an empty text means no elements, not one empty element.
    if (text.empty()) return true;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        // For "1,2" the comma is at 1: the first round reads one character from 0, the second
        // starts at 2, finds no comma and reads the rest.
        if (!parse_one(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), kind, out))
            return false;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

std::map<std::string, ItemTypeDef>& item_types() { return tables().item_types; }

// Climbs the parent types like find_property, so a type without a definition of its own uses that
// of its nearest ancestor; 64 steps bound the climb.
const ItemTypeDef* find_item_type(const std::string& type_name) {
    std::string t = type_name;
    for (int guard = 0; !t.empty() && guard < 64; ++guard) {
        auto it = tables().item_types.find(t);
        if (it != tables().item_types.end()) return &it->second;
        auto type = store().types.find(t);
        if (type == store().types.end()) break;
        t = type->second.parent;
    }
    return nullptr;
}

// Asking for an object without extensions adds an empty list for it, so the reference can be
// appended to at once.
std::vector<tag_t>& extensions_of(tag_t object) { return tables().extensions[object]; }
// A new entry starts as 0, which create_from reads as "not made yet" and then overwrites through
// this reference.
tag_t& created_from(tag_t create_input) { return tables().created[create_input]; }
std::map<tag_t, LockRecord>& lock_records() { return tables().locks; }

// Goes from tag to class name to definition, and gives nullptr without recording a failure when
// either is missing.
const ClassDef* class_of_tag(tag_t cls) {
    auto it = store().class_of_tag.find(cls);
    if (it == store().class_of_tag.end()) return nullptr;
    auto c = store().classes.find(it->second);
    return c == store().classes.end() ? nullptr : &c->second;
}

// The lock part of write_value's checks: an unsaved object is free to change unless another
// session holds it. Access rights are not looked at.
int check_change_allowed(const Object& o) {
    if (o.lock == LockHolder::OtherSession) return fail(KDB_locked_by_other);
    if (o.saved && o.lock != LockHolder::ThisSession) return fail(KDB_not_locked_for_change);
    return 0;
}

// Works in two passes, so a bad tag, a stub or a lock of another session anywhere in the list is
// found before the first object is reverted or locked.
int refresh_objects(int count, const tag_t* objects, int lock_mode) {
    if (count < 0 || (count > 0 && !objects)) return fail(kInvalidArgument);
    for (int i = 0; i < count; ++i) {
        int rc = 0;
        Object* o = loadable_or_fail(objects[i], &rc);
        if (!o) return rc;
        // Another session's lock matters when a modify lock is wanted; a plain refresh goes ahead.
        if (lock_mode == KDB_modify_lock && o->lock == LockHolder::OtherSession) return fail(KDB_locked_by_other);
    }
    // The first pass found each of these objects, so the result of find_object can be
    // dereferenced.
    for (int i = 0; i < count; ++i)
        if (int rc = refresh_with_lock(*find_object(objects[i]), lock_mode == KDB_modify_lock)) return rc;
    return 0;
}

// Decision D-PF-174: a refresh throws nothing; a lock is never left taken by a refresh that failed
int refresh_with_lock(Object& o, bool lock) {
    // A refresh without a lock also gives up the lock this session holds.
    if (!lock) release_this_sessions_lock(o);
    try {
        // A saved object goes back to its saved values and loses unsaved changes; an object not
        // yet saved has nothing to go back to and keeps its values.
        if (o.saved) o.props = o.saved_props;
    } catch (...) {
        return fail(2002);
    }
    ++store().value_changes;
    // Comes after the values are restored, so a copy that ran out of memory returns with no new
    // lock.
    if (lock) lock_for_this_session(o);
    return 0;
}

const AttrDef* attribute_of(const Object& o, tag_t attr_id) {
    // The class must fit as well as the id: an attribute of a base class is found for objects of
    // derived classes, but not the other way round.
    for (const AttrDef& a : attributes())
        if (a.id == attr_id && class_is_a(o.class_name, a.class_name)) return &a;
    return nullptr;
}

// Does not look for a lock of another session and would replace it, so callers check that first,
// as refresh_objects does.
void lock_for_this_session(Object& o) {
    if (o.lock == LockHolder::ThisSession) return;
    const UserDef* user = logged_in_user();
    // Decision D-PF-191: the lock's record is made first, so a lock whose record finds no memory is not taken
    LockRecord record{user ? user->id : std::string(), "localhost", now_date()};
    tables().locks[o.tag] = std::move(record);
    o.lock = LockHolder::ThisSession;
}

// Does nothing unless this session holds the lock, so another session's lock and its record stay.
// The mark and the record go together.
void release_this_sessions_lock(Object& o) {
    if (o.lock != LockHolder::ThisSession) return;
    o.lock = LockHolder::None;
    tables().locks.erase(o.tag);
}

int& local_site_id() { return tables().local_site; }
std::map<int, tag_t>& site_objects() { return tables().sites; }

// Makes one object per site id and returns it on later calls; the name is used at the first call
// alone.
tag_t site_object(int site_id, const std::string& name) {
    tag_t& t = tables().sites[site_id];
    if (!t) {
        Object& o = create_object(kSite, kSite);
        o.saved = true;
        o.props["object_name"] = Value::of_string(name);
        o.props["site_id"] = Value::of_int(site_id);
        // The values are also set as the saved ones, so a refresh of the site object does not
        // empty it.
        o.saved_props = o.props;
        t = o.tag;
    }
    return t;
}

std::map<std::string, tag_t>& status_types() { return tables().status_types; }
std::map<tag_t, std::string>& status_type_of() { return tables().status_type_of; }
std::vector<AttrDef>& attributes() { return tables().attributes; }

tag_t create_relation(tag_t primary, tag_t secondary, tag_t relation_type, tag_t user_data, bool saved) {
    auto type = store().type_of_tag.find(relation_type);
    // The relation type's name becomes the object's type name; a tag that names no type falls back
    // to the general relation name.
    Object& r = create_object(kRelation, type == store().type_of_tag.end() ? kRelation : type->second);
    // Decision D-PF-660: a relation whose values find no memory is not kept (no half-made relation is listed)
    try {
        r.props["primary_object"] = Value::of_tag(primary);
        r.props["secondary_object"] = Value::of_tag(secondary);
        r.props["relation_type"] = Value::of_tag(relation_type);
        r.props["user_data"] = Value::of_tag(user_data);
        // Copied inside the try block, because this copy can run out of memory too.
        if (saved) r.saved_props = r.props;
    } catch (const std::bad_alloc&) {
        erase_object(r.tag);
        throw;
    }
    // Set after all values are in place, so a relation marked as saved has its saved values.
    r.saved = saved;
    return r.tag;
}

// Filters on four tags, where zero means "any". The pointers lead to the stored objects, so they
// serve only as long as those objects stay in the store.
std::vector<const Object*> relations_where(tag_t primary, tag_t secondary, tag_t relation_type, tag_t user_data) {
    std::vector<const Object*> out;
    auto matches = [](const Object& r, const char* prop, tag_t wanted) {
        if (!wanted) return true;
        std::vector<tag_t> t = tag_list(r, prop);
        return !t.empty() && t[0] == wanted;
    };
    auto wanted = [&](const Object& r) {
        return !r.deleted && r.class_name == kRelation && matches(r, "primary_object", primary) &&
               matches(r, "secondary_object", secondary) && matches(r, "relation_type", relation_type) &&
               matches(r, "user_data", user_data);
    };
    // A relation holds each tag it is asked by: the holders of the first one given are all it can be.
    if (tag_t key = primary ? primary : secondary ? secondary : relation_type ? relation_type : user_data) {
        for (const Object* r : holders_of(key))
            if (wanted(*r)) out.push_back(r);
        return out;
    }
    // With no tag given there is nothing to narrow by, so the whole store is searched.
    for (const auto& entry : store().objects)
        if (wanted(entry.second)) out.push_back(&entry.second);
    return out;
}

namespace {

void relate_master_forms(Object& owner, const char* prop) {
    tag_t type = type_tag(kMasterFormRelation);
    // Without a definition of the master form relation type no relations are made, and this is not
    // reported as an error.
    if (!type) return;
    for (tag_t form : tag_list(owner, prop)) {
        if (!find_object(form)) continue;
        // The relation takes over the owner's saved state, so the form of an unsaved owner gets an
        // unsaved relation.
        tag_t rel = create_relation(owner.tag, form, type, NULLTAG, owner.saved);
        extensions_of(owner.tag).push_back(rel);
    }
}

}  // namespace

namespace {

// Makes the revision one of the item's revisions, the newest.
void attach_revision(Object& item, Object& rev) {
    rev.props["items_tag"] = Value::of_tag(item.tag);
    // Mirrored into the saved values, because a refresh of the saved revision would otherwise drop
    // the link to its item.
    if (rev.saved) rev.saved_props["items_tag"] = rev.props["items_tag"];
    // Adds the list when the item has none; kind and list flag are set each time, since a fresh
    // value has neither.
    Value& revs = item.props["revision_list"];
    revs.kind = Value::Tag;
    revs.is_list = true;
    revs.tags.push_back(rev.tag);
    // The same mirroring on the item's side keeps the new revision in the list after a refresh.
    if (item.saved) item.saved_props["revision_list"] = revs;
}

}  // namespace

// Ties a new object into the model from the tags in its properties, so it has to run once they are
// set. It works from either side: an item attaches the revisions it names, and a revision attaches
// itself to the item it names.
void link_new_object(Object& o) {
    if (class_is_a(o.class_name, kItem)) {
        // A revision nested in an item's create input is made before the item's properties are
        // complete, so the link is set here, when the item is linked.
        for (tag_t rev : tag_list(o, "revision"))
            if (Object* r = find_object(rev)) attach_revision(o, *r);
        relate_master_forms(o, "ROMB_master_form");
    }
    if (class_is_a(o.class_name, kItemRevision)) {
        std::vector<tag_t> item = tag_list(o, "items_tag");
        // The case of a new revision for an item that already exists; without an item the revision
        // stays unattached.
        if (Object* i = item.empty() ? nullptr : find_object(item[0])) attach_revision(*i, o);
        relate_master_forms(o, "ROMB_master_form_rev");
    }
}

// Collects tags through the index by class, derived classes included, and so does not walk all
// objects.
std::vector<Object*> objects_of_class(const std::string& class_name) {
    std::vector<tag_t> tags;
    for (const auto& [made_of, made] : store().tags_of_class)
        if (class_is_a(made_of, class_name)) tags.insert(tags.end(), made.begin(), made.end());
    std::sort(tags.begin(), tags.end());  // in creation order across the classes
    std::vector<Object*> out;
    // A tag in the index whose object can no longer be found is skipped.
    for (tag_t tag : tags)
        if (Object* o = find_object(tag)) out.push_back(o);
    return out;
}

// Returns false for lack of memory alone; an empty list is a success with count 0 and a null
// array. The array is an HPA block that passes to the caller.
bool hand_out_tags(const std::vector<tag_t>& tags, int* count, tag_t** out) {
    *count = 0;
    *out = nullptr;
    if (tags.empty()) return true;
    *out = hpa_array(tags);
    if (!*out) return false;
    *count = static_cast<int>(tags.size());
    return true;
}

// The size does not count the terminator: with size 4, "abcdef" becomes "abcd" and a zero byte,
// five bytes in all, so the buffer must hold size + 1.
void copy_bounded(char* out, const std::string& text, size_t size) {
    size_t n = text.size() < size ? text.size() : size;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace objects
}  // namespace vstub

namespace vstub {
namespace objects {

// Gathers the names the type defines and those it inherits, climbing at most 64 types like
// find_property.
std::vector<std::string> property_names_of_type(const std::string& type_name) {
    std::vector<std::pair<tag_t, std::string>> found;
    std::string t = type_name;
    for (int guard = 0; !t.empty() && guard < 64; ++guard) {
        auto it = tables().properties.find(t);
        if (it != tables().properties.end())
            for (const auto& p : it->second) found.push_back({p.second.handle, p.first});
        auto type = store().types.find(t);
        if (type == store().types.end()) break;
        t = type->second.parent;
    }
    // Pairs sort by handle first, so the names come in the order of their handles and not
    // alphabetically.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    // A name defined in both a type and its ancestor is listed once, at the place of its lower
    // handle.
    for (const auto& f : found)
        if (std::find(names.begin(), names.end(), f.second) == names.end()) names.push_back(f.second);
    return names;
}

}  // namespace objects
}  // namespace vstub
