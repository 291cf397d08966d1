// RQS: dispatcher requests. A request is an object of the class "DispatcherRequest"; what it
// was given is kept in a side table that the tests (and vlserver) read.
#include "object_model.hpp"

#include <velmora/hpa.h>
#include <velmora/rqs.h>
#include <velmora/testing.h>
#include <velmora/testing_requests.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {
// Makes dispatcher requests and reads them back. Each request lives in two places joined by its
// tag: a store object holds the state, the split arguments and the object lists as properties, and
// a Request record holds provider, service, type, priority and the view for tests.
// RQS_create_request checks its input, makes the object, fills the record, builds the view and
// saves the properties. RQS_find_request_by_tag needs both halves and answers from whichever keeps
// the value. A reset empties the record table.
constexpr const char* kRequest = "DispatcherRequest";
constexpr const char* kInitialState = "INITIAL";

// The const char* vectors and the view point into this record's own strings and vectors, so those
// must not change once build_view has run. The table holds records by unique_ptr, which keeps
// their addresses fixed while it grows.
struct Request {
    std::string provider, service, type;
    // Tells a null type from an empty one: the view gives null for the first, while
    // RQS_find_request_by_tag gives "" for both.
    bool hasType = false;
    std::vector<tag_t> primaries, secondaries;
    std::vector<std::string> arguments, keys, files;
    std::vector<const char*> argumentTexts, keyTexts, fileTexts;
    int task_id = 0;  // the processors' number of the request: its place in creation order
    VT_request_t view{};
};

// The table is made on first use, registering its reset hook once, and is never deleted, so the
// pointer the hook captured stays good. A reset frees the records and with them every view handed
// out.
std::vector<std::unique_ptr<Request>>& requests() {
    static std::vector<std::unique_ptr<Request>>* table = [] {
        auto* t = new std::vector<std::unique_ptr<Request>>();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

void define_request_class() {
    if (!store().classes.count(kRequest)) VT_define_request_class();
}

// An argument "key=value" as its key and value (all of it the key without "=").
std::pair<std::string, std::string> key_and_value(const std::string& argument) {
    size_t at = argument.find('=');
    if (at == std::string::npos) return {argument, std::string()};
    // Only the first "=" splits: "a=b=c" gives "a" and "b=c", and "mode=" gives "mode" and an
    // empty value.
    return {argument.substr(0, at), argument.substr(at + 1)};
}

Value string_list(const std::vector<std::string>& texts) {
    Value v = Value::of_strings(texts);
    v.is_list = true;
    return v;
}

Value tag_list_value(const std::vector<tag_t>& tags) {
    Value v = Value::of_tags(tags);
    v.is_list = true;
    return v;
}

// The request's properties as the platform keeps them, saved: its state, the argument keys and values
// (each argument split at its first "=") and the objects.
void store_properties(Object& o, const Request& r) {
    std::vector<std::string> keys, values;
    // Keys and values grow in step, so entry i of both lists belongs to argument i, even when it
    // had no "=".
    for (const std::string& a : r.arguments) {
        auto kv = key_and_value(a);
        keys.push_back(kv.first);
        values.push_back(kv.second);
    }
    o.props["currentState"] = Value::of_string(kInitialState);
    o.props["argumentKeys"] = string_list(keys);
    o.props["argumentData"] = string_list(values);
    o.props["primaryObjects"] = tag_list_value(r.primaries);
    o.props["secondaryObjects"] = tag_list_value(r.secondaries);
    // Copied after the last property is set; one set below this line would be missing from the
    // saved state.
    o.saved_props = o.props;
    o.saved = true;
}

const Request* request_of(tag_t tag) {
    for (const auto& r : requests())
        if (r->view.tag == tag) return r.get();
    return nullptr;
}

// One HPA text per entry in an HPA array (null for none); false when memory runs out (nothing handed out).
bool hand_out_texts(const std::vector<std::string>& texts, char*** out) {
    *out = nullptr;
    // No texts is a success with a null array, so a caller must go by the result and not by the
    // pointer.
    if (texts.empty()) return true;
    auto** list = static_cast<char**>(result_alloc(sizeof(char*) * texts.size()));
    if (!list) return false;
    for (size_t i = 0; i < texts.size(); ++i) {
        list[i] = hpa_strdup(texts[i]);
        if (!list[i]) {
            // Frees the i texts already made and then the array; *out is still null, so the
            // caller's own cleanup cannot free them again.
            for (size_t j = 0; j < i; ++j) HPA_free(list[j]);
            HPA_free(list);
            return false;
        }
    }
    *out = list;
    return true;
}

std::vector<std::string> copy_texts(int count, const char** texts) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(texts[i] ? texts[i] : "");
    return out;
}

std::vector<const char*> pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> out;
    for (const std::string& t : texts) out.push_back(t.c_str());
    return out;
}

// The view the tests read, pointing into the request's own copies.
void build_view(Request* r, tag_t tag, int priority, long long start, long long end, int interval) {
    // The pointer vectors must be complete before their data() goes into the view below, as
    // growing them later could move the array.
    r->argumentTexts = pointers(r->arguments);
    r->keyTexts = pointers(r->keys);
    r->fileTexts = pointers(r->files);
    VT_request_t& v = r->view;
    v.tag = tag;
    v.provider = r->provider.c_str();
    v.service = r->service.c_str();
    v.request_type = r->hasType ? r->type.c_str() : nullptr;
    v.priority = priority;
    v.start_time = start;
    v.end_time = end;
    v.interval = interval;
    v.object_count = static_cast<int>(r->primaries.size());
    v.primary_objects = r->primaries.data();
    v.secondary_objects = r->secondaries.data();
    v.argument_count = static_cast<int>(r->arguments.size());
    v.arguments = r->argumentTexts.data();
    v.datafile_count = static_cast<int>(r->files.size());
    v.datafile_keys = r->keyTexts.data();
    v.datafiles = r->fileTexts.data();
}

// A null list passes only with a count of 0; a negative count is refused.
bool lists_given(int count, const void* list) { return count == 0 || (count > 0 && list); }
}  // namespace

extern "C" {

int RQS_create_request(const char* provider, const char* service, int priority, long long start_time,
                       long long end_time, int interval, int object_count, const tag_t* primary_objects,
                       const tag_t* secondary_objects, int argument_count, const char** arguments,
                       const char* request_type, int datafile_count, const char** datafile_keys,
                       const char** datafiles, tag_t* request) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!request || !provider || !*provider || !service || !*service || object_count < 1 || !primary_objects ||
        !secondary_objects || !lists_given(argument_count, arguments) ||
        !lists_given(datafile_count, datafile_keys) || !lists_given(datafile_count, datafiles))
        return fail(kInvalidArgument);
    *request = NULLTAG;
    // Every object is checked before anything is created, so a refusal leaves neither an object
    // nor a record behind.
    for (int i = 0; i < object_count; ++i) {
        if (!find_object(primary_objects[i])) return fail(kInvalidArgument);
        if (secondary_objects[i] && !find_object(secondary_objects[i])) return fail(kInvalidArgument);
    }
    define_request_class();
    Object& o = create_object(kRequest, kRequest);
    auto r = std::make_unique<Request>();
    r->provider = provider;
    r->service = service;
    r->hasType = request_type != nullptr;
    r->type = request_type ? request_type : "";
    r->primaries.assign(primary_objects, primary_objects + object_count);
    r->secondaries.assign(secondary_objects, secondary_objects + object_count);
    r->arguments = copy_texts(argument_count, arguments);
    r->keys = copy_texts(datafile_count, datafile_keys);
    r->files = copy_texts(datafile_count, datafiles);
    build_view(r.get(), o.tag, priority, start_time, end_time, interval);
    store_properties(o, *r);
    // Counted before the push: the first request gets 1, the third 3, and after a reset the
    // numbers start at 1 again.
    r->task_id = static_cast<int>(requests().size()) + 1;
    requests().push_back(std::move(r));
    *request = o.tag;
    return 0;
} VL_CALL_STATUS

int RQS_find_request_by_tag(tag_t request, int* task_id, char** provider, char** service, int* priority,
                            char** state, char** request_type, int* object_count, tag_t** primary_objects,
                            tag_t** secondary_objects, int* argument_count, char*** argument_keys,
                            char*** argument_values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!task_id || !provider || !service || !priority || !state || !request_type || !object_count ||
        !primary_objects || !secondary_objects || !argument_count || !argument_keys || !argument_values)
        return fail(kInvalidArgument);
    *provider = *service = *state = *request_type = nullptr;
    *primary_objects = *secondary_objects = nullptr;
    *argument_keys = *argument_values = nullptr;
    *task_id = *priority = *object_count = *argument_count = 0;
    const Request* r = request_of(request);
    const Object* o = find_object(request);
    if (!r || !o) return fail(kInvalidArgument);
    const std::vector<std::string> keys = read_value(*o, "argumentKeys").value_or(Value()).strings;
    std::vector<std::string> values = read_value(*o, "argumentData").value_or(Value()).strings;
    // Makes both lists equally long, as argument_count and the cleanup below use the key count for
    // both: with 3 keys and 2 values the third value is empty.
    values.resize(keys.size());
    const std::vector<tag_t> primaries = tag_list(*o, "primaryObjects");
    const std::vector<tag_t> secondaries = tag_list(*o, "secondaryObjects");
    int n = 0;
    // The chain stops at the first failure, leaving the later outputs at the null set above; the
    // counts are written only after all of it succeeds.
    bool ok = (*provider = hpa_strdup(r->provider)) && (*service = hpa_strdup(r->service)) &&
              (*state = hpa_strdup(first_string(*o, "currentState"))) &&
              (*request_type = hpa_strdup(r->type)) && hand_out_tags(primaries, &n, primary_objects) &&
              hand_out_tags(secondaries, &n, secondary_objects) && hand_out_texts(keys, argument_keys) &&
              hand_out_texts(values, argument_values);
    if (!ok) {
        for (char* t : {*provider, *service, *state, *request_type}) HPA_free(t);
        HPA_free(*primary_objects);
        HPA_free(*secondary_objects);
        for (char** list : {*argument_keys, *argument_values}) {
            // A list that is not null holds keys.size() texts, because hand_out_texts hands out a
            // complete array or none.
            for (size_t i = 0; list && i < keys.size(); ++i) HPA_free(list[i]);
            HPA_free(list);
        }
        *provider = *service = *state = *request_type = nullptr;
        *primary_objects = *secondary_objects = nullptr;
        *argument_keys = *argument_values = nullptr;
        return fail(kNoMemory);
    }
    *task_id = r->task_id;
    *priority = r->view.priority;
    *object_count = static_cast<int>(primaries.size());
    *argument_count = static_cast<int>(keys.size());
    return 0;
} VL_CALL_STATUS

void VT_define_request_class(void) {
    VT_define_class(kRequest, nullptr);
    if (!store().types.count(kRequest)) VT_define_type(kRequest, nullptr, kRequest);
    define_property(kRequest, "currentState", Value::String, false);
    for (const char* p : {"argumentKeys", "argumentData"}) define_property(kRequest, p, Value::String, true);
    for (const char* p : {"primaryObjects", "secondaryObjects"}) define_property(kRequest, p, Value::Tag, true);
    // These are the five names store_properties writes; a property added there belongs in this
    // list and in a define_property call above.
    for (const char* a : {"currentState", "argumentKeys", "argumentData", "primaryObjects", "secondaryObjects"})
        VT_define_attribute(kRequest, a);
}

int VT_request_count(void) { return static_cast<int>(requests().size()); }

// Index 0 is the request with task_id 1. The pointer survives later requests but not a reset; an
// index out of range gives null.
const VT_request_t* VT_request(int index) {
    if (index < 0 || index >= VT_request_count()) return nullptr;
    return &requests()[static_cast<size_t>(index)]->view;
}

}  // extern "C"
