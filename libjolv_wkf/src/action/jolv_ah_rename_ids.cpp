// New item ids of the rename handler: counters through the shared named-counter unit with the
// handler's rules, alternate ids through the identifier context's rules.
#include "jolv_ah_rename_ids.hpp"

#include "jolv_named_counter.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/aic.h>
#include <velmora/aid.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>

// Produces new item ids by two independent routes and keeps no state between calls. On the counter
// route, FindOrCreateCounter hands back an instance and an attribute handle, and the caller passes
// both to SelAndIncCounter to draw a number; the two calls apply the same handler rules. On the
// context route, GetNewIdFromContext first lets GetIdentifierType pick the type name from the
// platform's rules, then asks the platform for an id with it.
int FindOrCreateCounter(const char* counterName, tag_t* counter, tag_t* nextIdAttr) {
    jolv::counter::Counter found;
    jolv::counter::find_or_create(jolv::counter::kHandlerRules, counterName, &found);
    *counter = found.instance;
    *nextIdAttr = found.next_id_attr;
    return 0;
}

int SelAndIncCounter(tag_t counter, tag_t nextIdAttr, int* number) {
    jolv::counter::Counter c;
    c.instance = counter;
    c.next_id_attr = nextIdAttr;
    return jolv::counter::draw(jolv::counter::kHandlerRules, c, number);
}

namespace {

using jolv::code::kNoMemory;

// Owns the parallel arrays of one rule listing: index i in each array belongs to the same rule.
// Copying is deleted because two owners would free the same blocks.
struct AltIdRules {
    int count = 0;
    tag_t* contexts = nullptr;
    tag_t* objectTypes = nullptr;
    tag_t* identifierTypes = nullptr;
    char** names = nullptr;
    AltIdRules() = default;
    AltIdRules(const AltIdRules&) = delete;
    AltIdRules& operator=(const AltIdRules&) = delete;
    ~AltIdRules() {
        HPA_free(contexts);
        HPA_free(objectTypes);
        HPA_free(identifierTypes);
        HPA_free(names);
    }
};

}  // namespace

int GetIdentifierType(tag_t item, tag_t context, char** identifierType) {
    JOLV_FUNCTION_TRACE("GetIdentifierType");
    int status = 0;
    *identifierType = nullptr;
    tag_t itemType = NULLTAG;
    AltIdRules rules;
    JOLV_TRACED_CALL(status, KND_ask_object_type(item, &itemType));
    if (status == 0)
        JOLV_TRACED_CALL(status, AIC_rule_list_altid_rules(&rules.count, &rules.contexts, &rules.objectTypes,
                                                           &rules.identifierTypes, &rules.names));
    for (int i = 0; status == 0 && i < rules.count; ++i) {
        // Context and type must both be equal. The first such rule ends the search even when it
        // has no identifier type, so the result then stays null with status 0.
        if (rules.contexts[i] != context || rules.objectTypes[i] != itemType) continue;
        if (rules.identifierTypes[i] != NULLTAG) {
            char name[KND_name_size + 1] = "";
            JOLV_TRACED_CALL(status, KND_ask_name(rules.identifierTypes[i], name));
            // The name sits in a stack buffer, so the caller gets a copy; a failed copy becomes
            // kNoMemory and is not mistaken for "no rule".
            if (status == 0 && !(*identifierType = JOLV_CopyString(name))) status = kNoMemory;
        }
        break;
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

int GetNewIdFromContext(tag_t context, tag_t item, char** newId) {
    int status = 0;
    *newId = nullptr;
    jolv::HpaText identifierType;
    jolv::HpaText altId;
    jolv::HpaText revId;
    JOLV_TRACED_CALL(status, GetIdentifierType(item, context, &identifierType.slot()));
    if (status == 0)
        JOLV_TRACED_CALL(status, AID_new_alt_ids(context, identifierType.get(), &altId.slot(), &revId.slot()));
    // altId keeps its own block, hence the copy for the caller. Status 0 with a null newId means
    // that no id was given, so callers must test both.
    if (status == 0 && altId.get() && !(*newId = JOLV_CopyString(altId.get()))) status = kNoMemory;
    return status;
}
