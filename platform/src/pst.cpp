// PST: platform mail envelopes. An envelope is an object of the class "Envelope"
// (a kind of folder, so FLD_insert fills its "contents"); subject, text, receivers
// and whether it went out are kept in a side table that the tests read.
#include "object_model.hpp"

#include <velmora/pst.h>
#include <velmora/testing.h>
#include <velmora/testing_mail.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {
constexpr const char* kEnvelope = "Envelope";
constexpr const char* kDistributionList = "DistributionList";
constexpr const char* kMembers = "list_members";

// The mail side of an envelope, joined by tag to the object made in PST_create_envelope. The
// contents are not here; they stay a property of that object.
struct Envelope {
    tag_t tag = 0;
    std::string subject;
    std::string text;
    std::vector<tag_t> receivers;
    bool sent = false;
};

// The table is made on first use and never deleted, so the pointer held by the reset callback
// stays valid. A reset empties the table in place, and the callback is registered just once.
std::vector<Envelope>& envelopes() {
    static std::vector<Envelope>* table = [] {
        auto* t = new std::vector<Envelope>();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

// An entry counts only while its object still exists, so a tag whose object is gone is unknown
// even though its row remains. The pointer leads into the vector: don't keep it across a new
// envelope or a reset, since both can invalidate it.
Envelope* find_envelope(tag_t tag) {
    for (auto& e : envelopes())
        if (e.tag == tag && find_object(tag)) return &e;
    return nullptr;
}

// The class comes first because the type refers to it. Both steps are skipped when the name is
// already in the store, so this can run before every creation.
void define_envelope_class() {
    if (!store().classes.count(kEnvelope)) VT_define_class(kEnvelope, "Folder");
    if (!store().types.count(kEnvelope)) VT_define_type(kEnvelope, "Folder", kEnvelope);
}

// Sets rc only on failure; callers read it only when the result is null.
Envelope* envelope_or_fail(tag_t tag, int* rc) {
    Envelope* e = find_envelope(tag);
    if (!e) *rc = fail(PST_invalid_envelope);
    return e;
}
}  // namespace

extern "C" {

int PST_create_envelope(const char* subject, const char* text, tag_t* envelope) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!envelope) return fail(kInvalidArgument);
    *envelope = NULLTAG;
    define_envelope_class();
    Object& o = create_object(kEnvelope, kEnvelope);
    o.props["object_name"] = Value::of_string(subject ? subject : "");
    // The subject is kept twice, as the object's name and in this row. VT_envelope_subject reads
    // the row, so a later change of object_name does not show there.
    envelopes().push_back({o.tag, subject ? subject : "", text ? text : "", {}, false});
    *envelope = o.tag;
    return 0;
} VL_CALL_STATUS

int PST_add_envelope_receiver(tag_t envelope, tag_t receiver) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Envelope* e = envelope_or_fail(envelope, &rc);
    if (!e) return rc;
    if (!find_user(receiver)) return fail(515001);
    // Adding the same receiver again succeeds but keeps one entry, so the receiver count is a
    // count of different users.
    if (std::find(e->receivers.begin(), e->receivers.end(), receiver) == e->receivers.end())
        e->receivers.push_back(receiver);
    return 0;
} VL_CALL_STATUS

int PST_send_envelope(tag_t envelope) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Envelope* e = envelope_or_fail(envelope, &rc);
    if (!e) return rc;
    if (e->receivers.empty()) return fail(PST_no_receivers);
    // Sending only sets this mark; nothing is delivered. A second send succeeds too and changes
    // nothing.
    e->sent = true;
    return 0;
} VL_CALL_STATUS

int PST_find_distribution_list(const char* name, tag_t* list) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !list) return fail(kInvalidArgument);
    *list = NULLTAG;
    // The first match in the order of objects_of_class wins. When no list has the name, the caller
    // gets NULLTAG with return code 0, so the tag must be tested as well as the code.
    for (Object* o : objects_of_class(kDistributionList))
        if (first_string(*o, "object_name") == name) {
            *list = o->tag;
            break;
        }
    return 0;
} VL_CALL_STATUS

int PST_ask_dist_list_members(tag_t list, int* count, tag_t** members) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !members) return fail(kInvalidArgument);
    *count = 0;
    *members = nullptr;
    int rc = 0;
    Object* o = loadable_or_fail(list, &rc);
    if (!o) return rc;
    if (!class_is_a(o->class_name, kDistributionList)) return fail(kInvalidArgument);
    return hand_out_tags(tag_list(*o, kMembers), count, members) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

tag_t VT_create_distribution_list(const char* name, int count, const tag_t* members) {
    if (!store().classes.count(kDistributionList)) VT_define_class(kDistributionList, nullptr);
    if (!store().types.count(kDistributionList)) VT_define_type(kDistributionList, nullptr, kDistributionList);
    Object& o = create_object(kDistributionList, kDistributionList);
    o.saved = true;
    o.props["object_name"] = Value::of_string(name ? name : "");
    // Null members give an empty list whatever the count, because both ends of the range are then
    // null.
    o.props[kMembers] = Value::of_tags(std::vector<tag_t>(members, members + (members ? count : 0)));
    // Copied after both properties are set, so that the saved state holds the name and the members
    // as well.
    o.saved_props = o.props;
    return o.tag;
}

// Counts rows without asking whether their objects still exist, so VT_envelope can give a tag that
// find_envelope no longer accepts.
int VT_envelope_count(void) { return static_cast<int>(envelopes().size()); }

tag_t VT_envelope(int index) {
    return index >= 0 && index < VT_envelope_count() ? envelopes()[static_cast<size_t>(index)].tag : NULLTAG;
}

// The text belongs to the table row. Copy it before another envelope is created or the table is
// reset.
const char* VT_envelope_subject(tag_t envelope) {
    Envelope* e = find_envelope(envelope);
    return e ? e->subject.c_str() : nullptr;
}

const char* VT_envelope_text(tag_t envelope) {
    Envelope* e = find_envelope(envelope);
    return e ? e->text.c_str() : nullptr;
}

int VT_envelope_receiver_count(tag_t envelope) {
    Envelope* e = find_envelope(envelope);
    return e ? static_cast<int>(e->receivers.size()) : 0;
}

tag_t VT_envelope_receiver(tag_t envelope, int index) {
    Envelope* e = find_envelope(envelope);
    if (!e || index < 0 || index >= static_cast<int>(e->receivers.size())) return NULLTAG;
    return e->receivers[static_cast<size_t>(index)];
}

// Read from the object's property rather than the side table, because that is where inserted
// objects are kept.
int VT_envelope_contents(tag_t envelope, const tag_t** objects) { return VT_get_prop_tags(envelope, "contents", objects); }

bool VT_envelope_sent(tag_t envelope) {
    Envelope* e = find_envelope(envelope);
    return e && e->sent;
}

}  // extern "C"
