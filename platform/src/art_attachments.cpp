// ART: the objects attached to a revision through relations.
#include "object_model.hpp"

#include <velmora/art.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

// Lists what a revision's relations attach to it, as pairs of secondary object and relation type
// in an HPA array. The outputs are cleared first and filled only at the end, so a failure leaves
// them empty.
int ART_list_all_rev_attachments(tag_t revision, int* count, ART_rev_attachment_t** attachments) {
    if (int rc = enter(__func__)) return rc;
    if (!count || !attachments) return fail(kInvalidArgument);
    *count = 0;
    *attachments = nullptr;
    int rc = 0;
    Object* rev = loadable_or_fail(revision, &rc);
    if (!rev) return rc;
    if (!class_is_a(rev->class_name, kItemRevision)) return fail(kInvalidArgument);
    std::vector<ART_rev_attachment_t> found;
    for (const Object* r : relations_where(revision, NULLTAG, NULLTAG, NULLTAG)) {
        std::vector<tag_t> secondary = tag_list(*r, "secondary_object");
        std::vector<tag_t> type = tag_list(*r, "relation_type");
        // Only the first secondary object of a relation counts, and it must still exist; a missing
        // type becomes NULLTAG.
        if (!secondary.empty() && find_object(secondary[0]))
            found.push_back({secondary[0], type.empty() ? NULLTAG : type[0]});
    }
    // No attachments is a success: count 0, null array.
    if (found.empty()) return 0;
    *attachments = hpa_array(found);
    if (!*attachments) return fail(kNoMemory);
    *count = static_cast<int>(found.size());
    return 0;
}

}  // extern "C"
