// Class and type tests of objects, type and class names, attribute ids of a class chain.
#include "text_copy.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>

namespace {
// Answers whether an object belongs to a class or type, delivers type and class names, and gathers
// the attribute ids of a class and its ancestors. The class tests by name turn the name into an id
// and leave the decision to the test by id, which accepts subclasses. The type tests share one
// function in which subtypes count only on request. The attribute list lives in a block of the
// platform allocator whose pointer, count and capacity are shared through the climb to the
// superclasses.
constexpr size_t kTypeNameMax = 32;
// A number of ids, not of bytes; used when the caller brings no capacity.
constexpr int kFirstAttributeSlots = 100;

// Appends the ids to the array, growing it to exactly the size needed; false when it cannot grow.
bool append_ids(const tag_t* ids, int n, int* count, tag_t** array, int* capacity) {
    if (n <= 0) return true;
    if (*count + n > *capacity) {
        // With 95 ids in 100 slots, 10 more make the new capacity 105. If the block cannot grow,
        // the pointer, count and capacity keep their old values.
        void* grown = HPA_realloc(*array, sizeof(tag_t) * static_cast<size_t>(*count + n));
        if (!grown) return false;
        *array = static_cast<tag_t*>(grown);
        *capacity = *count + n;
    }
    for (int i = 0; i < n; ++i) (*array)[*count + i] = ids[i];
    *count += n;
    return true;
}
}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_isObjectOfClass(tag_t object, const char* className, bool* answer)) {
    JOLV_FUNCTION_TRACE("JOLV_isObjectOfClass");
    int status = 0;
    tag_t classId = NULLTAG;
    *answer = false;
    JOLV_TRACED_CALL(status, KDB_class_id_of_class(className, &classId));
    // If the name cannot be resolved, *answer stays false and the status tells why.
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_isObjectOfClassId(object, classId, answer));
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_isObjectOfClassId(tag_t object, tag_t classId, bool* answer)) {
    int status = 0;
    tag_t objectClass = NULLTAG;
    // Kept apart from *answer so that a failed descent query cannot count as a match. An equal
    // class id is enough by itself, but two NULLTAGs are not.
    bool descends = false;
    JOLV_TRACED_CALL(status, KDB_class_of_instance(object, &objectClass));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_is_descendant(classId, objectClass, &descends));
    *answer = (objectClass != NULLTAG && objectClass == classId) || (status == 0 && descends);
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_isWorkspaceObject(tag_t object, bool* answer)) { return JOLV_isObjectOfClass(object, "WorkspaceObject", answer); } JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_isObjectOfType(tag_t object, const char* typeName, bool* answer)) {
    return JOLV_isObjectOfTypeExt(object, typeName, answer, false);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_isObjectOfTypeExt(tag_t object, const char* typeName, bool* answer, bool includeSubtypes)) {
    JOLV_FUNCTION_TRACE("JOLV_isObjectOfTypeExt");
    int status = 0;
    tag_t wanted = NULLTAG;
    tag_t own = NULLTAG;
    *answer = false;
    JOLV_TRACED_CALL(status, KND_find_type(typeName, nullptr, &wanted));
    if (status == 0) JOLV_TRACED_CALL(status, KND_ask_object_type(object, &own));
    // Equality alone is not enough: if neither type was found, both are NULLTAG and the answer
    // must be false. A differing type can match only with includeSubtypes set.
    if (own == wanted)
        *answer = wanted != NULLTAG;
    else if (wanted != NULLTAG && includeSubtypes && status == 0)
        JOLV_TRACED_CALL(status, KND_is_type_of(own, wanted, answer));
    JOLV_TRACE("Object is %sof type %s\n", *answer ? "" : "NOT ", jolv::or_empty(typeName));
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_KND_ask_name(tag_t type, char* name)) {
    int status = 0;
    jolv::HpaText platformName;
    JOLV_TRACED_CALL(status, KND_ask_name2(type, platformName.out()));
    // The bound is 33 bytes, so the caller's buffer needs at least that many. Without a name from
    // the platform the buffer is left untouched.
    if (platformName) jolv::copy_bounded(name, kTypeNameMax + 1, platformName.get());
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_kdb_ask_class_name_of_instance(tag_t object, char* className)) {
    JOLV_FUNCTION_TRACE("JOLV_kdb_ask_class_name_of_instance");
    int status = 0;
    tag_t type = NULLTAG;
    jolv::HpaText typeName;
    JOLV_TRACED_CALL(status, KND_ask_object_type(object, &type));
    if (status == 0) JOLV_TRACED_CALL(status, KND_ask_class_name(type, className));
    // The type name is fetched only for the trace; the caller's result is the class name read
    // before it.
    if (status == 0) JOLV_TRACED_CALL(status, KND_ask_name2(type, &typeName.slot()));
    JOLV_TRACE("type_name:<%s>\n", jolv::or_empty(typeName.get()));
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int ListAllClassAttributes(tag_t classId, int* count, tag_t** attributeIds, int* capacity)) {
    int status = 0;
    // A capacity below 1 means that no block exists yet, and *attributeIds is overwritten. *count
    // is not reset, so the caller must start it at 0. After a failed allocation the capacity of 0
    // sends append_ids to its growing branch instead of writing through null.
    if (*capacity < 1) {
        *capacity = kFirstAttributeSlots;
        *attributeIds = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * kFirstAttributeSlots));
        if (!*attributeIds) *capacity = 0;
    }
    jolv::HpaText appName;
    int descriptor = 0;
    int n = 0;
    jolv::HpaBlock<tag_t> own;
    JOLV_TRACED_CALL(status, KDB_describe_class(classId, 0, nullptr, &appName.slot(), &descriptor, &n, &own.slot()));
    bool collected = status == 0 && append_ids(own.get(), n, count, attributeIds, capacity);
    if (collected) {
        int parentCount = 0;
        jolv::HpaBlock<tag_t> parents;
        JOLV_TRACED_CALL(status, KDB_superclasses_of_class(classId, &parentCount, &parents.slot()));
        // Only the first superclass is followed, so a class's own ids come before those of its
        // ancestors. The climb ends at a class without a superclass or at the first failure.
        if (status == 0 && parentCount > 0) ListAllClassAttributes(parents[0], count, attributeIds, capacity);
    }
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
