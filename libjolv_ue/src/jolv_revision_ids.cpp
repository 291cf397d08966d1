// The counting modes of revision ids.
#include "jolv_revision_ids.hpp"

#include <jolv/jolv_log.h>
#include <jolv/jolv_status.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>

#include <cctype>
#include <cstring>

#include "ue_preferences.hpp"

namespace {

// Derives a new revision id by counting up the id of the item's latest revision. Both modes start
// in latest_revision, which gives the caller an empty buffer and fetches the old id and the status
// name, and both finish in hand_over, which fills that buffer. Between the two, the status name
// picks the setting, so the revision has to be read before any setting is looked up. The carry
// from character to character rests on _JOLV_IncChar in both modes, but only the alphanumeric mode
// may make the id longer.
constexpr size_t kRevIdLimit = 128;
constexpr size_t kCounterLimit = 99;
constexpr size_t kStatusNameSize = 33;

// The latest revision's id and the name of its newest status; the caller's id is first the empty
// text of 129 bytes.
int latest_revision(tag_t item, char** newRevId, std::string* old_id, std::string* status_name) {
    *newRevId = static_cast<char*>(HPA_alloc(kRevIdLimit + 1));
    if (!*newRevId) return HPA_ERR_NO_MEMORY;
    (*newRevId)[0] = '\0';
    int status = 0;
    tag_t revision = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, ART_ask_latest_rev(item, &revision));
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(revision, false));
    char id[ART_id_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ART_ask_rev_id(revision, id));
    char name[kStatusNameSize] = "";
    JOLV_TRACED_CALL_SHORT(status, JOLV_ask_latest_status(revision, name));
    *old_id = id;
    *status_name = name;
    return 0;
}

// The setting under the status key, else the plain key, else the default.
std::string by_status(const std::string& key, const std::string& status_name, const std::string& fallback) {
    // The inner lookup runs first and its result is the fallback of the outer one. For key
    // "T.NewRevIdBlock" and status "Released" the outer key is
    // "T.NewRevIdBlock_OnStatus_Released".
    return jolv::ue::rule_text(key + "_OnStatus_" + status_name, jolv::ue::rule_text(key, fallback));
}

int hand_over(const std::string& id, const char* what, char* out) {
    // Decision D-UE-009: an id over 128 characters is refused with 1, never cut.
    if (id.size() > kRevIdLimit) {
        JOLV_ERROR("%s: new revision id %s longer than %zu characters\n", what, id.c_str(), kRevIdLimit);
        return 1;
    }
    // An id of exactly 128 characters still fits, as the buffer has one more byte for the
    // terminator. A refused id leaves the buffer with its empty text.
    jolv::copy_bounded(out, kRevIdLimit + 1, id.c_str());
    return 0;
}

// The cast matters for bytes above 127: isdigit is undefined for negative values other than EOF.
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool _JOLV_IncChar(char* c) {
    // Each kind of character wraps within itself, so digits stay digits and letters keep their
    // case. Other characters move to the next code and never carry: 'a' gives 'b'.
    switch (*c) {
        case '9': *c = '0'; return true;
        case 'Z': *c = 'A'; return true;
        case 'z': *c = 'a'; return true;
        default: *c = static_cast<char>(static_cast<unsigned char>(*c) + 1); return false;
    }
}

void _JOLV_IncID(std::string& text) {
    if (text.empty()) {
        JOLV_ERROR("_JOLV_IncID strlen=0\n");
        return;
    }
    // Works from the right and stops at the first character that does not carry. The test comes
    // before the decrement, so index 0 is still handled and the unsigned index ends the loop
    // properly.
    for (size_t i = text.size(); i-- > 0;)
        if (!_JOLV_IncChar(&text[i])) return;
    // Reached only when every character wrapped, so the first is now '0', 'A' or 'a'. "Z9" has
    // become "A0" and gets another 'A' in front: "AA0".
    char first = text[0];
    text.insert(text.begin(), first == '0' ? '1' : first);
}

int JOLV_GetNextRevId_AlphaNumMode(tag_t item, char** newRevId, const char* itemType) {
    std::string old_id, status_name;
    if (int status = latest_revision(item, newRevId, &old_id, &status_name)) return status;
    const std::string type = itemType ? itemType : "";
    bool numeric = by_status(type + ".NewRevIdCount", status_name, "num") == "num";
    // Only the first change between digit and non-digit splits the id: "A01B" gives "A" and "01B".
    size_t split = 0;
    while (split < old_id.size() && is_digit(old_id[split]) == is_digit(old_id[0])) ++split;
    std::string first = old_id.substr(0, split), second = old_id.substr(split);
    JOLV_DEBUG("JOLV_GetNextRevId_AlphaNumMode First=%s second=%s\n", first.c_str(), second.c_str());
    bool first_is_digit = !old_id.empty() && is_digit(old_id[0]);
    // The second part counts when the wanted kind is not the one the id starts with. With "num",
    // "A01" becomes "A02", while "01A" counts its first part and becomes "02A".
    if (numeric != first_is_digit) {
        _JOLV_IncID(second);
    } else {
        _JOLV_IncID(first);
        // Once the first part moves on, the second may start afresh from a setting. Without "num",
        // "A07" becomes "B01" if the setting is "01", and "B07" if there is none.
        second = by_status(type + ".NewRevIdSecondComp", status_name, second);
    }
    std::string id = first + second;
    if (int status = hand_over(id, "JOLV_GetNextRevId_AlphaNumMode", *newRevId)) return status;
    JOLV_DEBUG("JOLV_GetNextRevId_AlphaNumMode new Id=%s\n", id.c_str());
    return 0;
}

int JOLV_GetNextRevId_BlockMode(tag_t item, char** newRevId, const char* itemType) {
    std::string old_id, status_name;
    if (int status = latest_revision(item, newRevId, &old_id, &status_name)) return status;
    const std::string type = itemType ? itemType : "";
    const std::string plain_key = type + ".NewRevIdBlock";
    std::string mask = by_status(plain_key, status_name, "");
    if (mask.empty()) {
        JOLV_ERROR("JOLV_GetNextRevId_BlockMode:No ConfigBlock found %s\n", plain_key.c_str());
        return kNoConfigBlock;
    }
    // Mask and id are aligned at their right ends and only the shorter length is used, so the new
    // id has exactly that many characters.
    const size_t width = mask.size() < old_id.size() ? mask.size() : old_id.size();
    const std::string window_mask = mask.substr(mask.size() - width), window_id = old_id.substr(old_id.size() - width);
    std::string counter;
    // Counting positions need not be adjacent. Mask "%-%" on "1-9" collects "19", which counts to
    // "20" and is spread out again as "2-0".
    for (size_t i = 0; i < width; ++i)
        if (window_mask[i] == '%') counter += window_id[i];
    if (counter.empty()) {
        JOLV_ERROR("JOLV_GetNextRevId_BlockMode:No ZaehlPos Found\n");
        return kNoCountingPosition;
    }
    // Decision D-UE-009: a block counter over 99 positions is refused with 1.
    if (counter.size() > kCounterLimit) {
        JOLV_ERROR("JOLV_GetNextRevId_BlockMode: counter of mask %s longer than %zu positions\n", mask.c_str(),
                   kCounterLimit);
        return 1;
    }
    JOLV_TRACE("JOLV_GetNextRevId_BlockMode OldRev=%s\n", old_id.c_str());
    JOLV_TRACE("JOLV_GetNextRevId_BlockMode Zaehler=%s\n", counter.c_str());
    size_t at = counter.size();
    // The places are fixed by the mask, so a carry out of the leftmost one is an overflow here and
    // adds no character: "99" fails, whereas _JOLV_IncID would give "100".
    while (at-- > 0 && _JOLV_IncChar(&counter[at])) {
        if (at == 0) {
            JOLV_ERROR("JOLV_GetNextRevId_BlockMode ueberlauf Zaehler\n");
            return kCounterOverflow;
        }
    }
    std::string id;
    // '%' takes the next counted character in the order they were collected, '?' keeps the old
    // id's character, and anything else in the mask is written as it stands.
    for (size_t i = 0, next = 0; i < width; ++i) {
        if (window_mask[i] == '%') id += counter[next++];
        else if (window_mask[i] == '?') id += window_id[i];
        else id += window_mask[i];
    }
    return hand_over(id, "JOLV_GetNextRevId_BlockMode", *newRevId);
}
