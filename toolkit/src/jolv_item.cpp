// Item lookup and small string helpers.
#include "local_date.hpp"
#include "text_copy.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/lnk.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Finds items and revisions by item id, tells how two objects are related and whether an item
// belongs to another site, and offers helpers for strings, time and the temporary directory.
// Lookups start by clearing their result, so callers can test for NULLTAG. Strings that are handed
// out come from the HPA allocator, with the copy helper as the common source for the append and
// directory functions. The one piece of shared state is the replaceable time source, which the
// time query consults before the local clock.
const char* kItemIdKey[] = {"item_id"};

// The first of the found objects, or none; the list is released.
tag_t first_and_free(int count, tag_t* found) {
    // The tag is copied out before the list is released, because the list is gone afterwards. With
    // several hits the first one wins.
    tag_t first = count > 0 && found ? found[0] : NULLTAG;
    HPA_free(found);
    return first;
}

// settings: caller
const char* first_set_variable(std::initializer_list<const char*> names) {
    // The order of the names is their precedence. A variable that is set but empty still counts,
    // since getenv then gives an empty string and not null. The result belongs to the environment,
    // so it is copied before it is handed out.
    for (const char* name : names)
        if (const char* value = std::getenv(name)) return value;
    return nullptr;
}
}  // namespace

namespace {
// The present time's source while a test holds one.
void (*g_time_source)(date_s* now) = nullptr;
}  // namespace

// The source stays in force for later time queries until it is replaced; passing null brings back
// the local clock.
JOLV_TOOLKIT_DOOR(void jolv::item::set_time_source(void (*source)(date_s* now))) { g_time_source = source; } JOLV_TOOLKIT_END_VOID

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_ART_find_item(const char* itemId, tag_t* item)) {
    JOLV_FUNCTION_TRACE("JOLV_ART_find_item");
    int status = 0;
    int count = 0;
    tag_t* found = nullptr;
    const char* values[] = {itemId};
    *item = NULLTAG;
    // Count and list start as 0 and null, so a query that fails without touching them ends in
    // NULLTAG. The status speaks for the query alone; whether an item was found is told by the
    // tag.
    JOLV_TRACED_CALL(status, ART_find_items_by_key_attributes(1, kItemIdKey, values, &count, &found));
    *item = first_and_free(count, found);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ART_find_rev(const char* itemId, const char* revId, tag_t* revision)) {
    JOLV_FUNCTION_TRACE("JOLV_ART_find_rev");
    int status = 0;
    int count = 0;
    tag_t* found = nullptr;
    const char* values[] = {itemId};
    *revision = NULLTAG;
    // The item is matched by its id as key attribute, while the revision id goes in as a separate
    // argument and is not part of the key list.
    JOLV_TRACED_CALL(status, ART_find_item_revs_by_key_attributes(1, kItemIdKey, values, revId, &count, &found));
    *revision = first_and_free(count, found);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(char* JOLV_CopyString(const char* text)) {
    if (!text) return nullptr;
    // The size includes the terminator, so "abc" takes 4 bytes and the copy below needs no extra
    // step to end the string. The caller releases the result with HPA_free.
    size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(HPA_alloc(size));
    if (!copy) {
        JOLV_CRERROR("JOLV_CopyString alloc Memory");
        return nullptr;
    }
    std::memcpy(copy, text, size);
    return copy;
} JOLV_TOOLKIT_END(nullptr)

JOLV_TOOLKIT_DOOR(char* JOLV_string_append(char** text, const char* tail)) {
    if (!text) return nullptr;
    // A text that does not exist yet starts as a copy of the tail. If the tail is null too, the
    // text stays null.
    if (!*text) return *text = JOLV_CopyString(tail);
    if (!tail) return *text;
    size_t old = std::strlen(*text);
    size_t add = std::strlen(tail);
    // The block may move, so the tail must not point into the old text, and other pointers to that
    // text are stale afterwards. If no memory is available, null is returned and the caller's
    // pointer is left as it was.
    char* grown = static_cast<char*>(HPA_realloc(*text, old + add + 1));
    if (!grown) return nullptr;
    // Copying add + 1 bytes brings the terminator along. For "ab" and "cde" the block has 6 bytes
    // and 4 of them are written at offset 2.
    std::memcpy(grown + old, tail, add + 1);
    return *text = grown;
} JOLV_TOOLKIT_END(nullptr)

JOLV_TOOLKIT_DOOR(void JOLV_GetTime(date_s* now)) {
    if (g_time_source) {
        g_time_source(now);
        return;
    }
    jolv::set_local_now(now);
} JOLV_TOOLKIT_END_VOID

JOLV_TOOLKIT_DOOR(int JOLV_ask_attachment_type(tag_t primary, tag_t secondary, tag_t* relationType, char* typeName)) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<LNK_relation_t> relations;
    // The empty name is the sign for no relation found. The relation type is written only on a
    // hit, so callers should look at the name first or preset the type.
    typeName[0] = '\0';
    JOLV_TRACED_CALL(status, LNK_list_all_related_objects(primary, &count, &relations.slot()));
    tag_t found = NULLTAG;
    // Both ends are compared, so a relation running in the opposite direction does not match. The
    // first fitting relation ends the walk.
    for (int i = 0; status == 0 && i < count && !found; ++i)
        if (relations[i].primary == primary && relations[i].secondary == secondary) found = relations[i].relation_type;
    if (found) {
        *relationType = found;
        JOLV_TRACED_CALL(status, JOLV_KND_ask_name(found, typeName));
    }
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_isItemReplica(tag_t item, bool* isReplica)) {
    JOLV_FUNCTION_TRACE("JOLV_isItemReplica");
    int status = 0;
    int siteId = 0;
    *isReplica = false;
    JOLV_TRACED_CALL_SHORT(status, KDB_site_id(&siteId));
    // Without an item or with a site id of 0 there is nothing to compare, and the answer stays
    // false.
    if (item != NULLTAG && siteId != 0) {
        tag_t localSite = NULLTAG;
        JOLV_TRACED_CALL_SHORT(status, KDB_lookup_imc(siteId, &localSite));
        if (localSite != NULLTAG) {
            tag_t owningSite = NULLTAG;
            // The item is a replica only if an owning site is reported and differs from the local
            // one; NULLTAG as owner counts as local.
            JOLV_TRACED_CALL_SHORT(status, KDB_location_of_instance(item, &owningSite));
            *isReplica = owningSite != NULLTAG && owningSite != localSite;
        }
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_splitToFirstSeparator(const char* text, char separator, char* head, char* tail)) {
    JOLV_FUNCTION_TRACE("JOLV_splitToFirstSeparator");
    JOLV_TRACE(" separator is [%c]\n", separator);
    const char* all = jolv::or_empty(text);
    const char* at = std::strchr(all, separator);
    // The test for a zero separator is needed because strchr then finds the terminator, and at + 1
    // would lie behind the end of the text. Such a call gives the whole text as head and an empty
    // tail, just like a separator that does not occur.
    if (separator == '\0' || !at) {
        jolv::copy_bounded(head, std::strlen(all) + 1, all);
        tail[0] = '\0';
    } else {
        // For "a/b/c" and "/" the distance is 1, so the head gets size 2 and becomes "a", and the
        // tail becomes "b/c". The sizes come from the text and not from the buffers, so the caller
        // must provide room for each part and its terminator.
        jolv::copy_bounded(head, static_cast<size_t>(at - all) + 1, all);
        jolv::copy_bounded(tail, std::strlen(at + 1) + 1, at + 1);
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"

JOLV_TOOLKIT_DOOR(void getTmpDir(char** directory)) {
    *directory = nullptr;
    // The variables go first, then the temp directory below SystemRoot, and "/tmp" is the last
    // resort. The caller owns the copy, which is null when memory runs out. The directory is not
    // checked for existence.
    if (const char* dir = first_set_variable({"VL_TMP_DIR", "TEMP", "TMP"})) {
        *directory = JOLV_CopyString(dir);
    } else if (const char* root = std::getenv("SystemRoot")) {
        *directory = JOLV_CopyString((std::string(root) + "/temp").c_str());
    } else {
        *directory = JOLV_CopyString("/tmp");
    }
} JOLV_TOOLKIT_END_VOID
