// RQS: dispatcher requests. A request is an object of the class "DispatcherRequest"; what it
// was given is kept in a side table that the tests (and vlserver) read.
#include "object_model.hpp"

#include <velmora/rqs.h>
#include <velmora/testing.h>
#include <velmora/testing_requests.h>

#include <memory>
#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {
constexpr const char* kRequest = "DispatcherRequest";

struct Request {
    std::string provider, service, type;
    bool hasType = false;
    std::vector<tag_t> primaries, secondaries;
    std::vector<std::string> arguments, keys, files;
    std::vector<const char*> argumentTexts, keyTexts, fileTexts;
    VT_request_t view{};
};

std::vector<std::unique_ptr<Request>>& requests() {
    static std::vector<std::unique_ptr<Request>>* table = [] {
        auto* t = new std::vector<std::unique_ptr<Request>>();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

void define_request_class() {
    if (!store().classes.count(kRequest)) VT_define_class(kRequest, nullptr);
    if (!store().types.count(kRequest)) VT_define_type(kRequest, nullptr, kRequest);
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

bool lists_given(int count, const void* list) { return count == 0 || (count > 0 && list); }
}  // namespace

extern "C" {

int RQS_create_request(const char* provider, const char* service, int priority, long long start_time,
                       long long end_time, int interval, int object_count, const tag_t* primary_objects,
                       const tag_t* secondary_objects, int argument_count, const char** arguments,
                       const char* request_type, int datafile_count, const char** datafile_keys,
                       const char** datafiles, tag_t* request) {
    if (int rc = enter(__func__)) return rc;
    if (!request || !provider || !*provider || !service || !*service || object_count < 1 || !primary_objects ||
        !secondary_objects || !lists_given(argument_count, arguments) ||
        !lists_given(datafile_count, datafile_keys) || !lists_given(datafile_count, datafiles))
        return fail(kInvalidArgument);
    *request = NULLTAG;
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
    requests().push_back(std::move(r));
    *request = o.tag;
    return 0;
}

int VT_request_count(void) { return static_cast<int>(requests().size()); }

const VT_request_t* VT_request(int index) {
    if (index < 0 || index >= VT_request_count()) return nullptr;
    return &requests()[static_cast<size_t>(index)]->view;
}

}  // extern "C"
