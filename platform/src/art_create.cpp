// ART: a new item with its first revision and their master forms.
#include "object_model.hpp"

#include <velmora/art.h>

#include <cstdio>
#include <string>

using namespace vstub;
using namespace vstub::objects;

namespace {

int& id_counter() {
    static int* counter = [] {
        auto* c = new int(0);
        on_reset([c] { *c = 0; });
        return c;
    }();
    return *counter;
}

// The platform's next item id when none is given.
std::string next_item_id() {
    char id[16];
    std::snprintf(id, sizeof id, "%06d", ++id_counter());
    return id;
}

std::string text_or(const char* text, const std::string& fallback) { return text && *text ? text : fallback; }

// A saved master form of the type, none when the type has no master form.
tag_t new_master_form(const std::string& form_type, const std::string& name) {
    if (form_type.empty() || !store().types.count(form_type)) return NULLTAG;
    Object& f = create_object(kForm, form_type);
    f.props["object_name"] = Value::of_string(name);
    f.props["creation_date"] = Value::of_date(now_date());
    f.saved = true;
    f.saved_props = f.props;
    return f.tag;
}

std::vector<tag_t> forms(tag_t form) { return form ? std::vector<tag_t>{form} : std::vector<tag_t>{}; }

}  // namespace

extern "C" {

int ART_create_item(const char* item_id, const char* name, const char* item_type, const char* rev_id, tag_t* item,
                    tag_t* revision) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!item_type || !item || !revision) return fail(kInvalidArgument);
    *item = *revision = NULLTAG;
    const ItemTypeDef* d = find_item_type(item_type);
    if (!d || !store().types.count(item_type)) return fail(38017);
    std::string id = text_or(item_id, next_item_id());
    std::string rid = text_or(rev_id, "A");
    std::string object_name = text_or(name, id);
    const UserDef* owner = logged_in_user();
    Object& it = create_object(kItem, item_type);
    it.props["object_name"] = Value::of_string(object_name);
    it.props["creation_date"] = Value::of_date(now_date());
    it.props["item_id"] = Value::of_string(id);
    it.props["owning_user"] = Value::of_tag(owner ? owner->tag : NULLTAG);
    it.props["ROMB_master_form"] = Value::of_tags(forms(new_master_form(d->master_form, id)));
    tag_t item_tag = it.tag;
    link_new_object(it);
    Object& rev = create_object(kItemRevision, d->rev_type);
    rev.props["object_name"] = Value::of_string(object_name);
    rev.props["creation_date"] = Value::of_date(now_date());
    rev.props["owning_user"] = Value::of_tag(owner ? owner->tag : NULLTAG);
    rev.props["item_revision_id"] = Value::of_string(rid);
    rev.props["item_id"] = Value::of_string(id);
    rev.props["items_tag"] = Value::of_tag(item_tag);
    rev.props["ROMB_master_form_rev"] = Value::of_tags(forms(new_master_form(d->rev_master_form, id + "/" + rid)));
    rev.saved = true;
    rev.saved_props = rev.props;
    tag_t rev_tag = rev.tag;
    link_new_object(rev);
    Object& item_object = *find_object(item_tag);
    item_object.props["revision"] = Value::of_tag(rev_tag);
    // Decision D-PF-662: the first revision, made saved with the item, is locked for its maker as the item is
    // after its first save
    // Decision D-PF-570: the lock is taken last, once nothing can fail, so that a call answering 2002 leaves no
    // lock on a revision its caller never learns of
    find_object(rev_tag)->lock = LockHolder::ThisSession;
    *item = item_tag;
    *revision = rev_tag;
    return 0;
} VL_CALL_STATUS

}  // extern "C"
