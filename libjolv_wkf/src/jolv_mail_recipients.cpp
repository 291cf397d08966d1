// The recipient lists of a mail: addresses without duplicates (any letter case)
// and, beside each, the platform user it came from.
#include "jolv_mail.hpp"

#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>

#include <velmora/hpa.h>

#include <strings.h>

#include <cstring>

namespace {

// Keeps the addresses of a mail and the platform users behind them in two parallel arrays, where
// equal indexes belong together. Creation gives both the same cleared room, an addition compares
// the address without regard to letter case and then extends both arrays or neither, and freeing
// releases the address copies with the arrays. No capacity is stored: growth is worked out from
// the count and the initial room, so the lists must be created before the first addition.
bool holds_address(const RecipientList& addresses, const char* address) {
    for (int i = 0; i < addresses.count; ++i)
        if (addresses.list[i] && strcasecmp(addresses.list[i], address) == 0) return true;
    return false;
}

// Gives the array room for one more entry: nothing to do within the initial room, then one
// entry per addition. False (the array as it was) when it cannot grow.
template <class T> bool make_room(T** array, int count) {
    // Counts 0 to 15 fit the initial 16 entries; at count 16 the array is reallocated to 17
    // entries, at 17 to 18, and so on.
    if (count < kRecipientListInitialRoom) return true;
    void* grown = HPA_realloc(*array, sizeof(T) * static_cast<size_t>(count + 1));
    if (!grown) return false;
    *array = static_cast<T*>(grown);
    return true;
}

void trace_count(const RecipientList& addresses) {
    JOLV_TRACE("The recipient list now has %d entr%s\n", addresses.count, addresses.count <= 1 ? "y" : "ies");
}

}  // namespace

int JOLV_create_recipient_lists(RecipientList* addresses, RecipientTagList* tags) {
    *addresses = {0, nullptr};
    *tags = {0, nullptr};
    addresses->list = static_cast<char**>(HPA_alloc(sizeof(char*) * kRecipientListInitialRoom));
    tags->list = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * kRecipientListInitialRoom));
    if (!addresses->list || !tags->list) {
        // Both counts are still 0 here, so the freeing loop reads none of the entries, which are
        // not cleared until further down.
        JOLV_free_recipient_lists(addresses, tags);
        JOLV_ERROR("The recipient lists cannot be allocated\n");
        return HPA_ERR_NO_MEMORY;
    }
    std::memset(addresses->list, 0, sizeof(char*) * kRecipientListInitialRoom);
    std::memset(tags->list, 0, sizeof(tag_t) * kRecipientListInitialRoom);
    return 0;
}

void JOLV_free_recipient_lists(RecipientList* addresses, RecipientTagList* tags) {
    // The texts go before the array that holds their pointers; the tags are plain values and need
    // no such loop.
    for (int i = 0; addresses->list && i < addresses->count; ++i) HPA_free(addresses->list[i]);
    HPA_free(addresses->list);
    HPA_free(tags->list);
    *addresses = {0, nullptr};
    *tags = {0, nullptr};
}

int JOLV_add_to_list(RecipientList* addresses, RecipientTagList* tags, const char* address, tag_t tag) {
    int status = 0;
    if (address) {
        if (holds_address(*addresses, address)) {
            JOLV_TRACE("%s already in recipient list - skipping\n", address);
        } else {
            JOLV_TRACE("Adding %s to recipient list\n", address);
            char* copy = JOLV_CopyString(address);
            // Both arrays must have room before either count moves. If only the first could grow,
            // it merely has a spare entry and the lists stay in step.
            if (copy && make_room(&addresses->list, addresses->count) && make_room(&tags->list, tags->count)) {
                addresses->list[addresses->count++] = copy;
                tags->list[tags->count++] = tag;
            } else {
                HPA_free(copy);
                JOLV_ERROR("No memory to add %s to the recipient list\n", address);
                status = HPA_ERR_NO_MEMORY;
            }
        }
    }
    trace_count(*addresses);
    return status;
}
