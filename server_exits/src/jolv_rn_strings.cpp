// Id substitution in the names and descriptions of objects named after an item.
#include "jolv_rn.hpp"

#include <jolv/jolv_log.h>

namespace {
// Replaces old ids by new ones inside a text. ChangeStringExtended swaps the item id first and
// gives only the text behind it to ChangeString for the revision id, so a revision id that also
// occurs before or within the item id is left alone. Null inputs count as empty text. The output
// is cleared before the inputs are read, so no input pointer may point into the output string.
const char* or_empty(const char* text) { return text ? text : ""; }
}  // namespace

bool CJOLV_ReName::ChangeString(const char* cOld, const char* cOldId, const char* cNewId, std::string& cNew) {
    cNew.clear();
    const std::string old = or_empty(cOld);
    const std::string id = or_empty(cOldId);
    JOLV_TRACE("CJOLV_ReName::ChangeString: cOld=%s\n", old.c_str());
    JOLV_TRACE("CJOLV_ReName::ChangeString: cOldId=%s\n", id.c_str());
    JOLV_TRACE("CJOLV_ReName::ChangeString: cNewId=%s\n", or_empty(cNewId));
    // Only the first occurrence is replaced. An empty old id is found at position 0, so the new id
    // lands in front of the text and the result is true.
    size_t at = old.find(id);
    bool found = at != std::string::npos;
    cNew = found ? old.substr(0, at) + or_empty(cNewId) + old.substr(at + id.size()) : old;
    JOLV_TRACE("CJOLV_ReName::ChangeString: cNew=%s\n", cNew.c_str());
    return found;
}

bool CJOLV_ReName::ChangeStringExtended(const char* cOld, const char* cOldItemId, const char* cOldRevId,
                                        const char* cNewItemId, const char* cNewRevId, std::string& cNew) {
    cNew.clear();
    const std::string old = or_empty(cOld);
    const std::string id = or_empty(cOldItemId);
    JOLV_TRACE("CJOLV_ReName::ChangeStringExtended: cOld=%s\n", old.c_str());
    JOLV_TRACE("CJOLV_ReName::ChangeStringExtended: cOldItemId=%s\n", id.c_str());
    JOLV_TRACE("CJOLV_ReName::ChangeStringExtended: cOldRevId=%s\n", or_empty(cOldRevId));
    JOLV_TRACE("CJOLV_ReName::ChangeStringExtended: cNewItemId=%s\n", or_empty(cNewItemId));
    JOLV_TRACE("CJOLV_ReName::ChangeStringExtended: cNewRevId=%s\n", or_empty(cNewRevId));
    size_t at = old.find(id);
    // Without the item id the text stays as it is; the revision id is not looked for.
    if (at == std::string::npos) {
        cNew = old;
        JOLV_TRACE("CJOLV_ReName::ChangeStringExtended: cNew=cOld=%s\n", cNew.c_str());
        return false;
    }
    cNew = old.substr(0, at);
    if (!cNew.empty()) JOLV_TRACE("CJOLV_ReName::ChangeStringExtended: strncpy cNew=%s\n", cNew.c_str());
    cNew += or_empty(cNewItemId);
    JOLV_TRACE("CJOLV_ReName::ChangeStringExtended: strcat cNew=%s\n", cNew.c_str());
    const std::string sub = old.substr(at + id.size());
    JOLV_TRACE("CJOLV_ReName::ChangeStringExtended: cSub=%s\n", sub.c_str());
    std::string rest;
    // Example: "A100-01-view" with A100 to B200 and 01 to 02 leaves "-01-view" here, which becomes
    // "-02-view" and gives "B200-02-view". The result is not looked at: true means only that the
    // item id was found.
    ChangeString(sub.c_str(), cOldRevId, cNewRevId, rest);
    cNew += rest;
    JOLV_TRACE("CJOLV_ReName::ChangeStringExtended: strcat cNew=%s\n", cNew.c_str());
    return true;
}
