// The one in-memory store behind every module of the platform stand-in.
// Modules keep their data here (objects, classes, types, preferences, users,
// the error stack) or in side tables of their own that they clear through
// on_reset(); tests reach it only through velmora/testing.h.
#pragma once
#include <cstdarg>

#include "call_guard.hpp"

#include <velmora/base.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace vstub {

// A property value: one kind, one or more elements (lists hold any number).
struct Value {
    enum Kind { None, String, Int, Double, Logical, Date, Tag };
    Kind kind = None;
    bool is_list = false;
    std::vector<std::string> strings;
    std::vector<int> ints;
    std::vector<double> doubles;
    std::vector<bool> logicals;
    std::vector<date_s> dates;
    std::vector<tag_t> tags;

    static Value of_string(const std::string& s);
    static Value of_int(int i);
    static Value of_double(double d);
    static Value of_logical(bool b);
    static Value of_date(const date_s& d);
    static Value of_tag(tag_t t);
    static Value of_tags(const std::vector<tag_t>& t);
    static Value of_strings(const std::vector<std::string>& s);
    size_t size() const;
};

struct ClassDef {
    std::string name;
    std::string parent;  // empty for a root class
    tag_t tag = 0;
};

struct TypeDef {
    std::string name;
    std::string parent;      // empty for a root type
    std::string class_name;  // persistent class of its instances
    tag_t tag = 0;
};

enum class LockHolder { None, ThisSession, OtherSession };

using PropMap = std::map<std::string, Value>;

// Notes that the values of OWNER may change in the current platform call; NOTED holds the call last
// noted, so one call notes an object once.
void note_values_change(tag_t owner, unsigned long& noted);

// The current values of an object: a map of property name to value. Every access that can change a
// value (a non-const look-up, iteration or assignment) notes its owner's change first, so the index of
// referencers sees every write; reads through a const object note nothing.
class Props {
public:
    using iterator = PropMap::iterator;
    using const_iterator = PropMap::const_iterator;

    Props() = default;
    Props(const Props& other) : map_(other.map_) {}
    Props& operator=(const Props& other) { return assign(other.map_); }
    Props& operator=(const PropMap& values) { return assign(values); }
    Props& operator=(PropMap&& values) {
        changing();
        map_ = std::move(values);
        return *this;
    }
    operator const PropMap&() const { return map_; }

    void set_owner(tag_t owner) { owner_ = owner; }
    unsigned long noted_in() const { return noted_; }
    // The map itself, for writers that take one.
    PropMap& edit() { return changing(), map_; }

    Value& operator[](const std::string& name) { return changing(), map_[name]; }
    Value& at(const std::string& name) { return changing(), map_.at(name); }
    const Value& at(const std::string& name) const { return map_.at(name); }
    iterator find(const std::string& name) { return changing(), map_.find(name); }
    const_iterator find(const std::string& name) const { return map_.find(name); }
    iterator begin() { return changing(), map_.begin(); }
    iterator end() { return map_.end(); }
    const_iterator begin() const { return map_.begin(); }
    const_iterator end() const { return map_.end(); }
    size_t count(const std::string& name) const { return map_.count(name); }
    size_t erase(const std::string& name) { return changing(), map_.erase(name); }
    iterator erase(const_iterator at) { return changing(), map_.erase(at); }
    size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    void clear() { changing(), map_.clear(); }

private:
    Props& assign(const PropMap& values) {
        changing();
        map_ = values;
        return *this;
    }
    void changing() {
        if (owner_) note_values_change(owner_, noted_);
    }
    PropMap map_;
    tag_t owner_ = 0;           // the object whose values these are; 0 for a copy
    unsigned long noted_ = 0;   // the platform call that last noted a change
};

struct Object {
    tag_t tag = 0;
    std::string class_name;
    std::string type_name;
    Props props;            // current (possibly unsaved) values
    PropMap saved_props;    // values as last saved
    bool saved = false;       // exists in the database
    bool loaded = true;
    bool stub = false;        // replica stub: cannot be loaded
    bool deleted = false;
    bool checked_out = false;
    bool modifiable = true;
    LockHolder lock = LockHolder::None;
    int owning_site = 0;      // 0: the local site
};

// Users, groups and roles of the site, and the logged-in session.
struct UserDef {
    tag_t tag = 0;
    std::string id;
    std::string name;
    std::string password_digest;       // the password itself is never kept
    bool sa = false;                   // system administrator
    std::vector<std::string> groups;   // the first is the default group
    std::string role;                  // default role, empty for none
};

struct GroupDef {
    tag_t tag = 0;
    std::string name;
};

struct RoleDef {
    tag_t tag = 0;
    std::string name;
};

struct Session {
    tag_t user = 0;    // 0: nobody logged in
    tag_t group = 0;
    tag_t role = 0;
    bool bypass = false;
    bool journalling = false;
    bool text_services = false;
    bool bypass_attr_update = false;   // preserve-modification mode granted
};

struct ErrorEntry {
    int severity;
    int code;
    std::string text;
};

struct Store {
    tag_t next_tag = 1000;
    std::map<tag_t, Object> objects;
    // The objects by tag, for find_object: the slot of a tag is tag - slot_base (null: none there).
    std::vector<Object*> object_slots;
    tag_t slot_base = 0;
    // Who holds each tag in one of its values (any property, any element): a superset, as a holder is
    // checked against its current values when asked; objects whose values changed since the last
    // question (changed_owners) are added then.
    std::unordered_map<tag_t, std::vector<tag_t>> holders;  // in no order, maybe twice, until asked
    std::vector<tag_t> changed_owners;
    // The tags of the objects made of each class, in creation order (erased ones too).
    std::map<std::string, std::vector<tag_t>> tags_of_class;
    std::map<std::string, ClassDef> classes;
    std::map<std::string, TypeDef> types;
    std::map<tag_t, std::string> class_of_tag;  // class and type handles
    std::map<tag_t, std::string> type_of_tag;

    // Preferences: a defined preference may hold no values; a value may be null.
    std::map<std::string, std::vector<std::optional<std::string>>> preferences;

    std::vector<UserDef> users;      // in creation order
    std::vector<GroupDef> groups;
    std::vector<RoleDef> roles;
    Session session;
    std::string auto_login_user;     // user id the automatic log-in takes, empty for none
    std::vector<std::string> command_line;
    std::string platform_version = "V11.2.2";
    std::string syslog_path;         // empty: the default file of the process
    int syslog_status = 0;           // ELG_set_log_file_status

    std::vector<ErrorEntry> errors;
    std::vector<size_t> protect_marks;

    // Failure injection: function name -> list of (nth call, status). Both tables are looked up by the
    // function's name as given (std::less<>), so counting a call builds no key text.
    struct Failure { long nth; int status; bool every; };
    std::map<std::string, std::vector<Failure>, std::less<>> failures;
    std::map<std::string, long, std::less<>> call_counts;
    // The counters last found, by the address of the name a module counts under (its __func__ or a
    // literal, which live as long as the process): a call finds its counter without comparing names.
    struct CountSlot { const char* name; long* count; };
    std::array<CountSlot, 256> call_count_slots{};
    // Calls that failure injection reaches, of any function, and the one of them
    // that fails whatever its function (0: none).
    long failable_calls = 0;
    Failure any_call_failure{0, 0, false};
    std::string any_call_failed;  // the function of that call once it failed
    long any_call_failed_occurrence = 0;  // which call of that function it was

    // Test functions run before a call: function name, its nth call (absolute count), hook, data.
    struct CallHook { std::string function; long nth; void (*hook)(void*); void* data; };
    std::vector<CallHook> call_hooks;

    // The record of calls (VT_record_calls): function names in call order, some with their argument.
    bool recording = false;
    std::vector<std::string> record;

    // Bumped whenever property values change in place (PRV writes, refreshes, test control): a cache over
    // values (the BOM lines' pack index) built at another count is stale.
    long value_changes = 0;

    long long clock_ms = 0;     // fake clock; 0 means the real clock
    bool clock_set = false;
};

Store& store();

// Resets the whole store and every module's side tables.
void reset_all();
// A module registers the clearing of its own side tables once.
void on_reset(std::function<void()> fn);

// Counts the call without any failure (for calls that cannot fail).
void count_call(const char* function) noexcept;
// Adds "(argument)" to the last recorded call (a call whose argument tells what it did).
void record_argument(const std::string& argument);
// Pushes (error severity, code, its text) and returns the code: every failing call ends here.
int fail(int code);

// Counts the call and answers an injected failure (0 when the call may go on).
// A failure is pushed onto the error stack as a failing call of the real
// platform would do.
int enter(const char* function);

// The session's application bypass (GRD__set_application_bypass): writes skip the access check.
bool application_bypass_on();

// Pushes an error entry; the text defaults to the catalogue text of the code.
void push_error(int severity, int code, const std::string& text = std::string());
std::string error_text(int code);

// Object helpers shared by the modules.
tag_t new_tag();
Object* find_object(tag_t tag);          // null for unknown or deleted objects
Object* stored_object(tag_t tag);        // null for unknown objects; deleted ones too
void erase_object(tag_t tag);            // takes an object out of the store for good
Object& create_object(const std::string& class_name, const std::string& type_name);
Object& create_object_at(tag_t tag, const std::string& class_name);  // under a tag of its own
// The platform call going on: every counted call starts a new one.
unsigned long current_call();
bool class_is_a(const std::string& class_name, const std::string& ancestor);
bool type_is_a(const std::string& type_name, const std::string& ancestor);
tag_t class_tag(const std::string& class_name);  // 0 when unknown
tag_t type_tag(const std::string& type_name);    // 0 when unknown

// An HPA block for a result a call hands out: an HPA_alloc of its own (counted, and
// failing when HPA_alloc is set to fail), but not one of the caller's calls that
// VT_fail_nth_call steps through.
void* result_alloc(size_t bytes);
// HPA copies for handing results to callers.
char* hpa_strdup(const std::string& s);
template <class T> T* hpa_array(const std::vector<T>& v);
// One block holding the pointer array and every text ("packed"), freed by one HPA_free.
char** hpa_packed_strings(const std::vector<std::string>& v);
// The same with null entries kept null.
char** hpa_packed_strings(const std::vector<std::optional<std::string>>& v);

// Session helpers (users, groups, roles by tag or name; null when unknown).
UserDef* find_user(tag_t tag);
UserDef* find_user_by_id(const std::string& id);
GroupDef* find_group(tag_t tag);
GroupDef* find_group_by_name(const std::string& name);
RoleDef* find_role(tag_t tag);
RoleDef* find_role_by_name(const std::string& name);
UserDef* logged_in_user();            // null when nobody is logged in

// The system log file: the seeded path, else velmora_<pid>.syslog in the first of
// VL_TMP_DIR, TEMP, TMP and /tmp.
const std::string& syslog_file();
// The body of every printer into the system log: the platform call FUNCTION entered (counted, a failure
// injected for it returned), a null format refused (33080), else the formatted text appended to the
// system log file; 0 or the status (pushed).
int print_syslog(const char* function, const char* format, va_list args);
// Sets the catalogue text of a key until the next reset.
void set_text(const std::string& key, const std::string& value);

// Current time of the stand-in: the fake clock when set, else the real one.
long long now_ms();

}  // namespace vstub

#include "store_inl.hpp"
