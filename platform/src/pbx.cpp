// PBX and NDE: the publication service's records (object and site id) and the node's default site.
#include "object_model.hpp"

#include <velmora/hpa.h>
#include <velmora/nde.h>
#include <velmora/pbx.h>
#include <velmora/testing_publication.h>

#include <vector>

using namespace vstub;

struct PBX_description_s {
    tag_t object;
    int site_id;
};

namespace {

constexpr int kInvalidArgument = 33080;

// One record of the directory: an object at a site, and how often it was published there (a publication
// of a published object renews its record, as the service stamps every publication;
// Decision D-WKF-194).
struct Record {
    tag_t object;
    int site_id;
    int publications;
};

struct Directory {
    std::vector<Record> records;  // in the order they were first published
    int default_site = 0;
    Record* find(tag_t object, int site_id) {
        for (Record& r : records)
            if (r.object == object && r.site_id == site_id) return &r;
        return nullptr;
    }
    bool has(tag_t object, int site_id) { return find(object, site_id) != nullptr; }
    void add(tag_t object, int site_id) {
        if (Record* r = find(object, site_id)) ++r->publications;
        else records.push_back({object, site_id, 1});
    }
};

Directory& directory() {
    static Directory* d = [] {
        auto* t = new Directory();
        on_reset([t] { *t = Directory(); });
        return t;
    }();
    return *d;
}

}  // namespace

extern "C" {

int PBX_describe_object(tag_t object, int site_id, PBX_description_t** description) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!description) return fail(kInvalidArgument);
    *description = nullptr;
    if (!find_object(object)) return fail(kInvalidArgument);
    if (!directory().has(object, site_id)) return fail(PBX_no_such_record);
    auto* d = static_cast<PBX_description_t*>(result_alloc(sizeof(PBX_description_t)));
    if (!d) return fail(HPA_ERR_NO_MEMORY);
    d->object = object;
    d->site_id = site_id;
    *description = d;
    return 0;
} VL_CALL_STATUS

// Decision D-PF-180: a give-back throws nothing and always gives the block back (its call counted only).
int PBX_free_description_object(PBX_description_t* description) VL_CALL {
    count_call(__func__);
    HPA_free(description);
    return 0;
} VL_CALL_STATUS

int PBX_publish_object(tag_t object, int site_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!find_object(object) || site_id <= 0) return fail(kInvalidArgument);
    directory().add(object, site_id);
    return 0;
} VL_CALL_STATUS

int NDE_ask_default_pbx(int* site_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!site_id) return fail(kInvalidArgument);
    *site_id = directory().default_site;
    return 0;
} VL_CALL_STATUS

void VT_set_default_pbx(int site_id) { directory().default_site = site_id; }

bool VT_is_published(tag_t object, int site_id) { return directory().has(object, site_id); }

int VT_publication_count(void) { return static_cast<int>(directory().records.size()); }

void VT_publish(tag_t object, int site_id) { directory().add(object, site_id); }

bool VT_publication(int index, tag_t* object, int* site_id) {
    const auto& records = directory().records;
    if (index < 0 || static_cast<size_t>(index) >= records.size()) return false;
    if (object) *object = records[static_cast<size_t>(index)].object;
    if (site_id) *site_id = records[static_cast<size_t>(index)].site_id;
    return true;
}

int VT_times_published(tag_t object, int site_id) {
    const Record* r = directory().find(object, site_id);
    return r ? r->publications : 0;
}

}  // extern "C"
