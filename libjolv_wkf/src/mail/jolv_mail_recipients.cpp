// The recipient lists of a mail: addresses without duplicates (any letter case)
// and, beside each, the platform user it came from.
#include "jolv_mail.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>

#include <velmora/hpa.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace {

// The address in lower case: two addresses are the same recipient when their folded texts are equal.
std::string folded(const char* address) {
    std::string text(address);
    for (char& c : text) c = jolv::ascii_lower(c);
    return text;
}

// The folded addresses of one list with the place of each, so that "already listed" costs the same at
// any length. It remembers the array and the count it was made for; when either has changed behind it
// (a list filled or replaced by other means), or it was told of a change (a site's keyword function had
// the list), it is made afresh from the list. An address it holds is looked at in the list before it is
// skipped: an entry replaced behind it is never taken for still listed
// (Decision D-WKF-193).
struct AddressIndex {
    const RecipientList* owner = nullptr;  // the list it serves; null: a free slot
    char** array = nullptr;
    int count = 0;
    const char* last = nullptr;  // the list's last entry: a list of another content seldom has it too
    bool changed = false;  // told that the list was changed by other means
    unsigned long used = 0;  // when it last served (the slot used least recently is taken first)
    std::unordered_map<std::string, int> addresses;  // folded address: the place of its first occurrence

    static const char* last_of(const RecipientList& list) {
        return list.list && list.count > 0 ? list.list[list.count - 1] : nullptr;
    }
    bool fits(const RecipientList& list) const {
        return !changed && array == list.list && count == list.count && last == last_of(list);
    }
    void note(const RecipientList& list) {
        array = list.list;
        count = list.count;
        last = last_of(list);
        changed = false;
    }
    void rebuild(const RecipientList& list) {
        addresses.clear();
        for (int i = 0; list.list && i < list.count; ++i)
            if (list.list[i]) addresses.emplace(folded(list.list[i]), i);  // the first occurrence stays
        note(list);
    }
    // Whether the list holds the address: the index has it, and the list still has it at that place.
    bool holds(const RecipientList& list, const std::string& key) const {
        auto found = addresses.find(key);
        if (found == addresses.end()) return false;
        const int at = found->second;
        return at < list.count && list.list[at] && folded(list.list[at]) == key;
    }
};

// The indexes of the lists in use: a list the owner made has one until it is freed. A list that came
// without JOLV_create_recipient_lists takes a slot too; the few slots bound what such lists can keep
// (a list whose slot was taken over is indexed again at its next addition).
class AddressIndexes {
public:
    std::mutex lock;

    AddressIndex& of(const RecipientList* list) {
        AddressIndex* slot = find(list);
        if (!slot) {
            slot = &slots_[0];
            for (AddressIndex& s : slots_)
                if (!s.owner || s.used < slot->used) slot = &s;
            *slot = AddressIndex{};
            slot->owner = list;
            slot->count = -1;  // made from the list at its first use
        }
        slot->used = ++clock_;
        return *slot;
    }
    void drop(const RecipientList* list) {
        if (AddressIndex* slot = find(list)) *slot = AddressIndex{};
    }
    // Every index of a list with this address array is made afresh at its next use.
    void mark_changed(char** array) {
        for (AddressIndex& s : slots_)
            if (s.owner && s.array == array) s.changed = true;
    }

private:
    AddressIndex* find(const RecipientList* list) {
        for (AddressIndex& s : slots_)
            if (s.owner == list) return &s;
        return nullptr;
    }
    static constexpr int kSlots = 8;
    AddressIndex slots_[kSlots];
    unsigned long clock_ = 0;
};

AddressIndexes& indexes() {
    static auto* all = new AddressIndexes();  // outlives every list, also at the end of the process
    return *all;
}

// The room an array of the owner's lists has for `count` entries: the initial room, doubled each time
// it was full.
int room_for(int count) {
    int room = kRecipientListInitialRoom;
    while (room < count) room *= 2;
    return room;
}

// Gives the array room for one more entry: nothing to do while there is room, else twice the room.
// False (the array as it was) when it cannot grow.
template <class T> bool make_room(T** array, int count) {
    if (!*array) {
        *array = static_cast<T*>(HPA_alloc(sizeof(T) * static_cast<size_t>(room_for(count + 1))));
        return *array != nullptr;
    }
    if (count < room_for(count)) return true;
    void* grown = HPA_realloc(*array, sizeof(T) * static_cast<size_t>(count) * 2);
    if (!grown) return false;
    *array = static_cast<T*>(grown);
    return true;
}

void trace_count(const RecipientList& addresses) {
    JOLV_TRACE("The recipient list now has %d entr%s\n", addresses.count, addresses.count <= 1 ? "y" : "ies");
}

// Appends a copy of the address (not listed yet) and its tag; HPA_ERR_NO_MEMORY with both lists as they were.
int append(RecipientList* addresses, RecipientTagList* tags, const char* address, tag_t tag) {
    JOLV_TRACE("Adding %s to recipient list\n", address);
    jolv::HpaText copy(JOLV_CopyString(address));
    if (copy.get() && make_room(&addresses->list, addresses->count) && make_room(&tags->list, tags->count)) {
        addresses->list[addresses->count++] = copy.release();
        tags->list[tags->count++] = tag;
        return 0;
    }
    JOLV_ERROR("No memory to add %s to the recipient list\n", address);
    return HPA_ERR_NO_MEMORY;
}

int add_once(RecipientList* addresses, RecipientTagList* tags, const char* address, tag_t tag) {
    std::lock_guard<std::mutex> held(indexes().lock);
    AddressIndex& index = indexes().of(addresses);
    if (!index.fits(*addresses)) index.rebuild(*addresses);
    std::string key = folded(address);
    if (!index.holds(*addresses, key) && index.addresses.count(key)) index.rebuild(*addresses);  // replaced behind it
    if (index.holds(*addresses, key)) {
        JOLV_TRACE("%s already in recipient list - skipping\n", address);
        return 0;
    }
    index.addresses.emplace(key, addresses->count);  // before the list: a refused insertion leaves the list as it was
    int status = append(addresses, tags, address, tag);
    if (status != 0) index.addresses.erase(key);
    index.note(*addresses);
    return status;
}

}  // namespace

int JOLV_create_recipient_lists(RecipientList* addresses, RecipientTagList* tags) {
    *addresses = {0, nullptr};
    *tags = {0, nullptr};
    // Decision D-WKF-223: the indexes are made before the lists, so a failure making them leaves no list
    AddressIndexes& all = indexes();
    addresses->list = static_cast<char**>(HPA_alloc(sizeof(char*) * kRecipientListInitialRoom));
    tags->list = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * kRecipientListInitialRoom));
    if (!addresses->list || !tags->list) {
        JOLV_free_recipient_lists(addresses, tags);
        JOLV_ERROR("The recipient lists cannot be allocated\n");
        return HPA_ERR_NO_MEMORY;
    }
    std::memset(addresses->list, 0, sizeof(char*) * kRecipientListInitialRoom);
    std::memset(tags->list, 0, sizeof(tag_t) * kRecipientListInitialRoom);
    std::lock_guard<std::mutex> held(all.lock);
    all.drop(addresses);  // what a list at this place left is no index of the new one
    return 0;
}

void JOLV_free_recipient_lists(RecipientList* addresses, RecipientTagList* tags) {
    {
        std::lock_guard<std::mutex> held(indexes().lock);
        indexes().drop(addresses);
    }
    jolv::free_text_array(addresses->count, addresses->list);
    HPA_free(tags->list);
    *addresses = {0, nullptr};
    *tags = {0, nullptr};
}

void JOLV_recipient_list_changed(const RecipientList& addresses) {
    std::lock_guard<std::mutex> held(indexes().lock);
    indexes().mark_changed(addresses.list);
}

int JOLV_add_to_list(RecipientList* addresses, RecipientTagList* tags, const char* address, tag_t tag) {
    int status = 0;
    if (address) {
        try {
            status = add_once(addresses, tags, address, tag);
        } catch (const std::bad_alloc&) {
            JOLV_ERROR("No memory to add %s to the recipient list\n", address);
            status = HPA_ERR_NO_MEMORY;
        }
    }
    trace_count(*addresses);
    return status;
}
