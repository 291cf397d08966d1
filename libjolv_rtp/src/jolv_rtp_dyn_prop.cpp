// Dynamic properties by configured relation: the base object (a BOM line stands for its
// revision), the configuration per (type, property) from JOLV_RTP_CONF_<property>_<type>
// kept in a process-wide cache, the target object at the configured relation, and its
// attribute read or written.
#include "jolv_rtp_dyn_prop.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_rtp_dyn_prop.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/cfg.h>
#include <velmora/dsk.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>

#include <string>

#include "jolv_rtp_frame.hpp"

namespace {

// The six values in their fixed order are source, primary, relation type, secondary type, named
// reference and attribute; the filling reads them as values[0] to values[5]. A new value needs
// this count and that reading changed together, since a preference of another length gives no
// configuration.
constexpr int kConfigValueCount = 6;
// Buffers of this size go to JOLV_KND_ask_name, which is told no size, so the constant must cover
// the longest type name plus its terminator.
constexpr size_t kTypeNameSize = 33;
// A source or primary word that is no keyword, or a relation name no type has.
constexpr int kBadConfiguration = -1;

// Slots 0 to g_cacheCount - 1 hold complete entries. Callers get pointers into this array, and
// nothing here moves or drops an entry, so a pointer stays usable for later calls. It also means
// that a preference changed after its entry was cached has no effect until the process starts
// anew.
DynPropConfig g_cache[kDynPropCacheSize];
int g_cacheCount = 0;

// Preference values and the property name may be null; as an empty text they can go to %s, to the
// word comparisons and into a std::string, none of which may be given null.
const char* text_of(const char* text) { return text ? text : ""; }

bool source_kind(const char* word, int* kind) {
    // The words are indexed directly by the source constants, so DYN_PROP_SRC_FORM must be 0 and
    // the two dataset kinds 1 and 2 in this order. A new kind needs its word at the matching
    // place.
    const char* const words[] = {"Form", "Dataset", "DatasetNR"};
    for (int k = DYN_PROP_SRC_FORM; k <= DYN_PROP_SRC_DATASET_NR; ++k)
        if (jolv::iequals(word, words[k])) return *kind = k, true;
    return false;
}

// The comma expression stores the kind first and then yields true. For an unknown word the kind is
// left untouched, so it may be read only after a true result.
bool primary_kind(const char* word, int* kind) {
    if (jolv::iequals(word, "Item")) return *kind = DYN_PROP_PRIM_ITEM, true;
    if (jolv::iequals(word, "ItemRevision")) return *kind = DYN_PROP_PRIM_REVISION, true;
    return false;
}

// The entry of the type whose name equals the property name (both cut as the cache stores them)
// without regard to case; null when none.
DynPropConfig* cached_entry(const char* propName, tag_t objType) {
    char name[kDynPropNameSize + 1];
    // Decision D-RTP-005: the name is compared as the cache keeps it (cut at 51), so a long name finds its entry.
    jolv::copy_bounded(name, sizeof name, propName);
    // The scan stops at g_cacheCount because the slot after it can hold the leftovers of a filling
    // that failed.
    for (int i = 0; i < g_cacheCount; ++i)
        if (g_cache[i].tObjType == objType && jolv::iequals(g_cache[i].szPropName, name)) return &g_cache[i];
    return nullptr;
}

void trace_config(const DynPropConfig& c) {
    JOLV_TRACE("Configuration: %s.%i.%i.%i.%i.%i.%s.%s\n", c.szPropName, static_cast<int>(c.tObjType), c.iSrc,
               c.iPrim, static_cast<int>(c.relTag), static_cast<int>(c.secTypeTag), c.szNR, c.szAttrName);
}

// The first listed object whose type is the wanted type itself (a subtype does not count). The type
// names only feed the trace: their failures are logged and the search goes on; the status of the
// last name lookup is the result.
int first_of_type(int count, const tag_t* objects, tag_t wanted, tag_t* related) {
    *related = NULLTAG;
    // The two statuses are kept apart so that a name lookup needed only for the trace does not mix
    // with the type lookup that decides the match.
    int status = 0, nameStatus = 0;
    // The list order decides between several matches: with types 7, 9, 9 and 9 wanted, the second
    // object is taken and the third is not looked at.
    for (int i = 0; i < count; ++i) {
        tag_t type = NULLTAG;
        JOLV_TRACED_CALL_SHORT(status, KND_ask_object_type(objects[i], &type));
        // Both names start empty in each pass, so the trace does not show a name left from the
        // object before.
        char name[kTypeNameSize] = "", wantedName[kTypeNameSize] = "";
        JOLV_TRACED_CALL(nameStatus, JOLV_KND_ask_name(type, name));
        JOLV_TRACED_CALL(nameStatus, JOLV_KND_ask_name(wanted, wantedName));
        JOLV_TRACE("comparing <%s> to <%s>\n", name, wantedName);
        if (type == wanted) {
            *related = objects[i];
            break;
        }
    }
    // For an empty list this is 0 with related still NULLTAG, which the caller takes as no target
    // rather than as an error.
    return nameStatus;
}

// The primary object of the path for an item or revision base object; none for any other object.
int primary_of_path(tag_t baseObject, int primaryKind, tag_t* primary) {
    *primary = NULLTAG;
    int status = 0;
    bool isItem = false, isRevision = false;
    JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfClass(baseObject, "Item", &isItem));
    // The second class question is asked only when the first answer was no, so at most one of the
    // two flags is true below.
    if (!isItem) JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfClass(baseObject, "ItemRevision", &isRevision));
    if (isItem) {
        JOLV_TRACE("Base object is an Item\n");
        if (primaryKind == DYN_PROP_PRIM_ITEM) {
            JOLV_TRACE("Primary object of path is the Item\n");
            *primary = baseObject;
        } else {
            JOLV_TRACE("Primary object of path is the Item Revision (use latest one)\n");
            // An item has many revisions, so the path needs one chosen: the latest at the time of
            // the call. The result is not cached, and a newer revision is picked up by the next
            // call.
            JOLV_TRACED_CALL_SHORT(status, ART_ask_latest_rev(baseObject, primary));
        }
    } else if (isRevision) {
        JOLV_TRACE("Base Object is an Item Revision\n");
        if (primaryKind == DYN_PROP_PRIM_REVISION) {
            JOLV_TRACE("Primary object of path is the Item Revision\n");
            *primary = baseObject;
        } else {
            JOLV_TRACE("Primary object of path is the Item (get Item of Base object)\n");
            // From a revision the way up is unique, so no choice is needed here.
            JOLV_TRACED_CALL_SHORT(status, ART_ask_item_of_rev(baseObject, primary));
        }
    }
    return 0;
}

// The target that the related object gives for the source kind, or none.
int target_of_related(tag_t related, const DynPropConfig& c, tag_t* target) {
    // The target is not reset here; the caller has set it to NULLTAG before, and each return that
    // finds nothing relies on that.
    int status = 0;
    bool answer = false;
    // The type match alone is not enough: the related object must also be of the class that the
    // source word names. A configuration with Form whose secondary type is a dataset type ends
    // with status 0 and no target.
    if (c.iSrc == DYN_PROP_SRC_FORM) {
        JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfClass(related, "Form", &answer));
        if (answer) {
            JOLV_TRACE("Secondary object identified as a form\n");
            *target = related;
        }
        return 0;
    }
    // Both dataset kinds pass through this check, because a named reference can be asked only of a
    // dataset.
    JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfClass(related, "Dataset", &answer));
    JOLV_TRACE("Check object is as a dataset : %i\n", answer ? 1 : 0);
    if (!answer) return 0;
    if (c.iSrc == DYN_PROP_SRC_DATASET) {
        JOLV_TRACE("Secondary object identified as a dataset\n");
        *target = related;
        return 0;
    }
    int refType = 0;
    tag_t referenced = NULLTAG;
    // This is the one place where szNR is used. The call also demands refType, but the kind of the
    // reference does not influence the choice.
    JOLV_TRACED_CALL(status, DSK_ask_dataset_named_ref(related, c.szNR, &refType, &referenced));
    if (status == 0 && referenced != NULLTAG) {
        JOLV_TRACE("Secondary object identified as named ref of a dataset\n");
        *target = referenced;
    }
    // A failed lookup is passed on, while a lookup that succeeds with NULLTAG returns 0 and leaves
    // the target empty.
    return status;
}

// Steps 1 to 4, shared by the getter and the setter: the target and its configuration, or none.
int find_target(const HKS_message_t* m, DynPropConfig** config, tag_t* target) {
    *config = nullptr;
    *target = NULLTAG;
    tag_t baseObject = NULLTAG, baseType = NULLTAG;
    int status = JOLV_RTP_dyn_prop_get_base_obj(m->object_tag, &baseObject);
    // No base object is no error: for a BOM line without a revision value the getter and setter
    // then do nothing and return 0.
    if (status != 0 || baseObject == NULLTAG) return status;
    // The type is asked of the base object and not of the message's object, so a BOM line uses the
    // configuration of its revision's type.
    JOLV_TRACED_CALL_SHORT(status, KND_ask_object_type(baseObject, &baseType));
    status = JOLV_RTP_dyn_prop_get_config(text_of(m->prop_name), baseType, config);
    // Status 0 with a null config means that the property is not configured for this type. Past
    // this line config is set, so a target other than NULLTAG implies a usable config for both
    // callers.
    if (status != 0 || !*config) return status;
    return JOLV_RTP_dyn_prop_get_target_obj(baseObject, baseType, *config, target);
}

// The display value of the attribute as a copy of the caller's.
int read_value(tag_t target, const char* attribute, char** value) {
    int status = 0;
    // The holder owns the text returned by the property call; the caller receives a separate copy,
    // which does not depend on the holder's lifetime.
    jolv::HpaText display;
    JOLV_TRACED_CALL_SHORT(status, PRV_UIF_ask_value(target, attribute, &display.slot()));
    *value = JOLV_CopyString(display.get());
    // A missing copy counts as out of memory only when there was a text to copy; an attribute
    // without display text is a normal result.
    if (display.get() && !*value) status = HPA_ERR_NO_MEMORY;
    return status;
}

}  // namespace

int JOLV_RTP_dyn_prop_get_base_obj(tag_t object, tag_t* baseObject) {
    static tag_t bomLineType = NULLTAG;
    // A separate flag is needed because NULLTAG is also a valid answer: if the system has no
    // BOMLine type, that is remembered too and not searched again on each call.
    static bool bomLineTypeKnown = false;
    JOLV_FUNCTION_TRACE("JOLV_RTP_dyn_prop_get_base_obj");
    *baseObject = NULLTAG;
    int status = 0;
    if (!bomLineTypeKnown) {
        JOLV_TRACE("searching BOMLine's type tag\n");
        JOLV_TRACED_CALL_SHORT(status, KND_find_type("BOMLine", nullptr, &bomLineType));
        bomLineTypeKnown = true;
    }
    tag_t type = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, KND_ask_object_type(object, &type));
    // The NULLTAG test keeps an object from being taken for a BOM line when that type is unknown.
    // The tags are compared directly, so a subtype of BOMLine is used as the base object itself.
    if (bomLineType != NULLTAG && type == bomLineType)
        JOLV_TRACED_CALL_SHORT(status, PRV_ask_value_tag(object, "bl_revision", baseObject));
    else
        *baseObject = object;
    JOLV_FUNCTION_EXIT();
    return status;
}

// Fills the slot step by step, each step running only while status is 0. The slot may be left half
// filled on a failure, which does no harm as long as the caller counts it only after a 0.
int JOLV_RTP_dyn_prop_fill_config_cache(const char* propName, tag_t objType, char** values, DynPropConfig* entry) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_dyn_prop_fill_config_cache");
    jolv::copy_bounded(entry->szPropName, sizeof entry->szPropName, propName);
    entry->tObjType = objType;
    const char* source = text_of(values[0]);
    const char* primary = text_of(values[1]);
    JOLV_TRACE("szSrc    =<%s>\n", source);
    JOLV_TRACE("szPrim   =<%s>\n", primary);
    int status = 0;
    // The second test is skipped when the source word is unknown, so iPrim is then not set. The
    // negative status marks a configuration error found here, not by a library call.
    if (!source_kind(source, &entry->iSrc) || !primary_kind(primary, &entry->iPrim)) status = kBadConfiguration;
    if (status == 0) {
        JOLV_TRACE("szRel    =<%s>\n", text_of(values[2]));
        JOLV_TRACED_CALL(status, KND_find_type(text_of(values[2]), nullptr, &entry->relTag));
        // Decision D-RTP-006: an unknown relation type stops the filling; the empty one would list every relation.
        if (status == 0 && entry->relTag == NULLTAG) {
            JOLV_ERROR("JOLV_RTP_dyn_prop: relation type <%s> not found\n", text_of(values[2]));
            status = kBadConfiguration;
        }
    }
    char typeName[kTypeNameSize] = "";
    if (status == 0) {
        JOLV_TRACE("szSecType=<%s>\n", text_of(values[3]));
        JOLV_TRACED_CALL(status, KND_find_type(text_of(values[3]), nullptr, &entry->secTypeTag));
    }
    if (status == 0) {
        // The name itself serves the trace, but this status counts: if the type cannot be named,
        // the entry is not accepted.
        JOLV_TRACED_CALL(status, JOLV_KND_ask_name(entry->secTypeTag, typeName));
        JOLV_TRACE("    => type tag <%i> is <%s>\n", static_cast<int>(entry->secTypeTag), typeName);
    }
    if (status == 0) {
        // The named reference is stored for every source kind, though it matters only for
        // DatasetNR. This text and the attribute name are cut to their fields if longer.
        jolv::copy_bounded(entry->szNR, sizeof entry->szNR, values[4]);
        JOLV_TRACE("szNR     =<%s>\n", entry->szNR);
        jolv::copy_bounded(entry->szAttrName, sizeof entry->szAttrName, values[5]);
        JOLV_TRACE("szAttr   =<%s>\n", entry->szAttrName);
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

// The caller must make sure that cache[*count] is a free slot, because it is written before
// anything is counted and no size is checked here.
int JOLV_RTP_dyn_prop_search_config(const char* propName, tag_t objType, DynPropConfig* cache, int* count,
                                    bool* found) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_dyn_prop_search_config");
    *found = false;
    int status = 0;
    char typeName[kTypeNameSize] = "";
    JOLV_TRACED_CALL_SHORT(status, JOLV_KND_ask_name(objType, typeName));
    // The full property name goes into the preference name; only the copy in the cache entry is
    // cut.
    std::string preference = std::string(jolv::rtp::kConfPreferencePrefix) + "_" + propName + "_" + typeName;
    JOLV_TRACE("Built preference name: <%s>\n", preference.c_str());
    int n = 0;
    jolv::HpaBlock<char*> values;  // one block
    // settings: JOLV_RTP_CONF_<property>_<type>
    JOLV_TRACED_CALL(status, CFG_ask_char_values(preference.c_str(), &n, &values.slot()));
    if (status == 0) {
        JOLV_TRACE("found %i Entries\n", n);
        for (int i = 0; i < n; ++i) JOLV_TRACE("  -> %i. %s\n", i, text_of(values[i]));
    }
    // A preference with, say, five values is treated like a missing one: status 0 and found false.
    // Nothing is cached for it, so the next call reads the preference again.
    if (status == 0 && n == kConfigValueCount) {
        status = JOLV_RTP_dyn_prop_fill_config_cache(propName, objType, values.get(), &cache[*count]);
        if (status == 0) {
            // Counting last is what makes the entry visible to the lookup, so a failed filling
            // leaves its slot to be overwritten by the next one.
            ++*count;
            *found = true;
        }
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

int JOLV_RTP_dyn_prop_get_config(const char* propName, tag_t objType, DynPropConfig** entry) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_dyn_prop_get_config");
    *entry = cached_entry(propName, objType);
    bool found = *entry != nullptr;
    JOLV_TRACE("  -> blConfigExists = %i\n", found ? 1 : 0);
    int status = 0;
    // The limit applies only to a new pair of property and type; pairs already cached are still
    // served when the array is full. This check also protects the slot that the search writes.
    if (!found && g_cacheCount >= kDynPropCacheSize) {
        JOLV_TRACE("  -> Error: Config cache size too small \n");
        status = kDynPropCacheFull;
    } else if (!found) {
        status = JOLV_RTP_dyn_prop_search_config(propName, objType, g_cache, &g_cacheCount, &found);
        // The search has just raised the count, so the new entry is the last one: with a count of
        // 3 it is at index 2.
        if (found) *entry = &g_cache[g_cacheCount - 1];
    }
    if (*entry) trace_config(**entry);
    JOLV_TRACE("  -> blFoundConfig = %i cache_size = %i \n", found ? 1 : 0, g_cacheCount);
    JOLV_TRACE("JOLV_RTP_dyn_prop_get_config returns with %i\n", status);
    JOLV_FUNCTION_EXIT();
    return status;
}

int JOLV_RTP_dyn_prop_get_target_obj(tag_t baseObject, tag_t /*baseType*/, const DynPropConfig* entry,
                                     tag_t* target) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_dyn_prop_get_target_obj");
    *target = NULLTAG;
    tag_t primary = NULLTAG;
    int status = primary_of_path(baseObject, entry->iPrim, &primary);
    if (status != 0) return status;
    JOLV_TRACE("Searching the secondary objects related to the primary object\n");
    int count = 0;
    jolv::HpaBlock<tag_t> secondaries;
    // The filling refuses an unknown relation type, so relTag names a real relation here and the
    // list is limited to it.
    JOLV_TRACED_CALL_SHORT(status,
                           LNK_list_secondary_objects_only(primary, entry->relTag, &count, &secondaries.slot()));
    JOLV_TRACE("Found %i secondary objects\n", count);
    tag_t related = NULLTAG;
    status = first_of_type(count, secondaries.get(), entry->secTypeTag, &related);
    // No match of the wanted type ends with status 0 and the target still NULLTAG.
    if (status == 0 && related != NULLTAG) {
        JOLV_TRACE("Found a secondary object of correct type\n");
        status = target_of_related(related, *entry, target);
    }
    if (*target != NULLTAG) JOLV_TRACE("Target object correctly identified\n");
    JOLV_FUNCTION_EXIT();
    return status;
}

JOLV_PROPERTY_DOOR(int JOLV_RTP_dyn_prop_ask(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_dyn_prop_ask");
    char** value = jolv::rtp::TextOutput(args);
    DynPropConfig* config = nullptr;
    tag_t target = NULLTAG;
    int status = find_target(m, &config, &target);
    // Without a target the value is not written here and the status is still 0, so an unconfigured
    // property does not raise an error.
    if (status == 0 && target != NULLTAG) status = read_value(target, config->szAttrName, value);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_RTP_dyn_prop_set(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_dyn_prop_set");
    const char* text = jolv::rtp::TextInput(args);
    DynPropConfig* config = nullptr;
    tag_t target = NULLTAG;
    int status = find_target(m, &config, &target);
    // When no target is found the text is dropped and 0 is returned. The text is set as a display
    // value, the same form in which the getter reads it.
    if (status == 0 && target != NULLTAG)
        JOLV_TRACED_CALL_SHORT(status, PRV_UIF_set_value(target, config->szAttrName, text));
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_PROPERTY_END
