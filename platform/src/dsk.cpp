// DSK: dataset types, tools, datasets and their named references.
#include "dsk_model.hpp"
#include "object_model.hpp"

#include <velmora/dsk.h>
#include <velmora/hpa.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace vstub {

namespace {
// Serves dataset types and tools from dsk::model() and keeps datasets as store objects, with their
// values in the property map. Calls that change an existing dataset go through changeable_dataset,
// which wants this session's lock on a saved object. Named references lie in three parallel
// property lists; they are read as one NamedRefs, edited and written back together. The changes go
// to props and leave saved_props alone. Failures go through fail, so the code returned is also on
// the error stack.
constexpr int kNotLockedCode = 7005;
constexpr int kTagInvalidCode = 515146;
constexpr int kArgumentCode = 33080;
constexpr int kTooLongCode = 2010;
// Longest name accepted, in bytes and without the terminating null.
constexpr size_t kNameSize = 128;

Value int_list(const std::vector<int>& v) {
    Value out;
    out.kind = Value::Int;
    out.is_list = true;
    out.ints = v;
    return out;
}

// The pointer leads into the object's property map and is good until that property is removed;
// null means it is not set.
const Value* prop(const Object& object, const std::string& name) {
    auto it = object.props.find(name);
    return it == object.props.end() ? nullptr : &it->second;
}

// An empty list is handed out as null.
char** packed_or_null(const std::vector<std::string>& v) { return v.empty() ? nullptr : hpa_packed_strings(v); }

// Hands out the texts with their count (none for an empty list); when the block
// cannot be allocated nothing is handed out and the call fails as the platform's does.
int hand_out(const std::vector<std::string>& v, int* count, char*** texts) {
    *texts = packed_or_null(v);
    *count = *texts ? static_cast<int>(v.size()) : 0;
    // Decision D-PF-051: a block not allocated fails with 2002 and hands nothing out, never 0 with a count.
    return v.empty() || *texts ? 0 : fail(2002);
}

// The initialiser runs when the program starts and serves to register the hook; the bool is just a
// carrier. A reset assigns a fresh model in place, so pointers to types or tools taken before it
// must not be used afterwards.
bool reset_registered = [] {
    on_reset([] { dsk::model() = dsk::Model(); });
    return true;
}();
}  // namespace

// An object not saved yet may be changed without a lock. Once saved, it needs the lock of this
// session; no lock and a lock held elsewhere are refused alike with 7005.
int check_changeable(const Object& object) {
    if (object.saved && object.lock != LockHolder::ThisSession) return fail(kNotLockedCode);
    return 0;
}

// A missing property, one of another kind and an empty list all read as an empty string, so
// callers cannot tell them apart. prop_int and prop_tag do the same with 0.
std::string prop_string(const Object& object, const std::string& name) {
    const Value* v = prop(object, name);
    return v && v->kind == Value::String && !v->strings.empty() ? v->strings[0] : std::string();
}

int prop_int(const Object& object, const std::string& name) {
    const Value* v = prop(object, name);
    return v && v->kind == Value::Int && !v->ints.empty() ? v->ints[0] : 0;
}

tag_t prop_tag(const Object& object, const std::string& name) {
    const Value* v = prop(object, name);
    return v && v->kind == Value::Tag && !v->tags.empty() ? v->tags[0] : 0;
}

namespace dsk {

// Made at first use, so the reset hook and early callers do not depend on the order in which files
// are initialised. It is not destroyed at exit.
Model& model() {
    static Model* m = new Model();
    return *m;
}

DatasetType* find_type(tag_t tag) {
    auto it = model().types.find(tag);
    return it == model().types.end() ? nullptr : &it->second;
}

// Types are keyed by tag, so a name needs a scan; if two types share a name, the lower position in
// the map wins.
DatasetType* find_type_by_name(const std::string& name) {
    for (auto& entry : model().types)
        if (entry.second.name == name) return &entry.second;
    return nullptr;
}

Tool* find_tool(tag_t tag) {
    auto it = model().tools.find(tag);
    return it == model().tools.end() ? nullptr : &it->second;
}

Tool* find_tool_by_name(const std::string& name) {
    for (auto& entry : model().tools)
        if (entry.second.name == name) return &entry.second;
    return nullptr;
}

// Calling it again for a known class does nothing, not even when the parent differs. The class is
// entered both by name and by tag, and the two entries must agree.
void ensure_class(const std::string& name, const std::string& parent) {
    Store& s = store();
    if (s.classes.count(name)) return;
    ClassDef& c = s.classes[name];
    c.name = name;
    c.parent = parent;
    c.tag = new_tag();
    s.class_of_tag[c.tag] = name;
}

// Accepts classes derived from the dataset class as well. Null covers both a tag without an object
// and an object of another class.
Object* find_dataset(tag_t tag) {
    Object* o = find_object(tag);
    return o && class_is_a(o->class_name, kDatasetClass) ? o : nullptr;
}

NamedRefs read_refs(const Object& dataset) {
    NamedRefs refs;
    if (const Value* v = prop(dataset, kRefNamesProp)) refs.names = v->strings;
    if (const Value* v = prop(dataset, kRefTypesProp)) refs.types = v->ints;
    if (const Value* v = prop(dataset, kRefObjectsProp)) refs.objects = v->tags;
    // Cuts the lists to the shortest, so that index i is valid in all three. With 3 names, 2 types
    // and 3 objects, two references remain.
    size_t n = std::min({refs.names.size(), refs.types.size(), refs.objects.size()});
    refs.names.resize(n);
    refs.types.resize(n);
    refs.objects.resize(n);
    return refs;
}

// Replaces the three lists together; writing one alone would break the pairing by index that
// read_refs relies on.
void write_refs(Object& dataset, const NamedRefs& refs) {
    dataset.props[kRefNamesProp] = Value::of_strings(refs.names);
    dataset.props[kRefTypesProp] = int_list(refs.types);
    dataset.props[kRefObjectsProp] = Value::of_tags(refs.objects);
}

// Drops the references for which the predicate is true, keeps the order of the rest and returns
// how many went. It does not check the lock; that is up to the caller.
size_t remove_refs(Object& dataset, const std::function<bool(const std::string&, tag_t)>& drop) {
    NamedRefs refs = read_refs(dataset), kept;
    for (size_t i = 0; i < refs.size(); ++i) {
        if (drop(refs.names[i], refs.objects[i])) continue;
        kept.names.push_back(refs.names[i]);
        kept.types.push_back(refs.types[i]);
        kept.objects.push_back(refs.objects[i]);
    }
    // Without a match the dataset is left untouched, so properties that were not set are not
    // created as empty lists.
    if (kept.size() != refs.size()) write_refs(dataset, kept);
    return refs.size() - kept.size();
}

}  // namespace dsk

namespace {

using dsk::find_dataset;

// A changeable dataset, or the code of the refusal in rc.
Object* changeable_dataset(tag_t tag, int* rc) {
    // Callers test the returned pointer and pass rc on. The error has been pushed by then, so they
    // must not call fail again.
    Object* ds = find_dataset(tag);
    *rc = ds ? check_changeable(*ds) : fail(kTagInvalidCode);
    return *rc ? nullptr : ds;
}

// Sets each property to a start value, including tool 0, an empty format and three empty reference
// lists, so later reads find them present. The dataset leaves here locked by this session, ready
// for the setters.
Object& new_dataset(const dsk::DatasetType& type, const std::string& name, const std::string& description) {
    Object& ds = create_object(dsk::kDatasetClass, type.name);
    // Decision D-PF-192: a dataset whose values find no memory is not kept, and is locked only when made whole
    try {
        ds.props["object_name"] = Value::of_string(name);
        ds.props["object_desc"] = Value::of_string(description);
        ds.props["object_type"] = Value::of_string(type.name);
        ds.props[dsk::kToolProp] = Value::of_tag(0);
        ds.props[dsk::kFormatProp] = Value::of_string("");
        ds.props[dsk::kRevisionLimitProp] = Value::of_int(0);
        dsk::write_refs(ds, dsk::NamedRefs());
    } catch (const std::bad_alloc&) {
        // Takes the half-filled object out of the store before the exception goes on; otherwise a
        // dataset lacking some properties would stay findable by its tag.
        erase_object(ds.tag);
        throw;
    }
    ds.lock = LockHolder::ThisSession;
    return ds;
}

int check_name(const char* name) {
    if (!name) return fail(kArgumentCode);
    // 128 bytes pass, 129 fail with 2010.
    return std::strlen(name) > kNameSize ? fail(kTooLongCode) : 0;
}

// Gives the first position of the name, or -1. A name may occur more than once, since adding does
// not look for duplicates.
int find_ref(const dsk::NamedRefs& refs, const std::string& name) {
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs.names[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace
}  // namespace vstub

using namespace vstub;

extern "C" {

int DSK_find_datasettype(const char* name, tag_t* type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !type) return fail(kArgumentCode);
    // An unknown name is not an error: the call succeeds with tag 0, so callers must test the tag
    // as well as the status.
    dsk::DatasetType* t = dsk::find_type_by_name(name);
    *type = t ? t->tag : 0;
    return 0;
} VL_CALL_STATUS

int DSK_ask_datasettype_def_tool(tag_t type, tag_t* tool) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    dsk::DatasetType* t = dsk::find_type(type);
    if (!t) return fail(kTagInvalidCode);
    if (!tool) return fail(kArgumentCode);
    *tool = t->tool;
    return 0;
} VL_CALL_STATUS

int DSK_ask_tool_output_formats(tag_t tool, int* count, char*** formats) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    dsk::Tool* t = dsk::find_tool(tool);
    if (!t) return fail(kTagInvalidCode);
    if (!count || !formats) return fail(kArgumentCode);
    return hand_out(t->formats, count, formats);
} VL_CALL_STATUS

int DSK_ask_datasettype_refs(tag_t type, int* count, char*** ref_names) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    dsk::DatasetType* t = dsk::find_type(type);
    if (!t) return fail(kTagInvalidCode);
    if (!count || !ref_names) return fail(kArgumentCode);
    return hand_out(t->ref_names, count, ref_names);
} VL_CALL_STATUS

int DSK_ask_datasettype_file_refs(tag_t type, const char* ref_name, int* count, char*** templates,
                                  char*** formats) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    dsk::DatasetType* t = dsk::find_type(type);
    if (!t) return fail(kTagInvalidCode);
    if (!ref_name || !count || !templates || !formats) return fail(kArgumentCode);
    auto it = t->file_refs.find(ref_name);
    // A reference name unknown to the type is answered like one without files: success, count 0
    // and null arrays. The empty object must live until both lists are handed out, as refs may
    // refer to it.
    const dsk::FileRefs none;
    const dsk::FileRefs& refs = it == t->file_refs.end() ? none : it->second;
    int n = 0;
    if (int rc = hand_out(refs.templates, count, templates)) return rc;
    // The count given to the caller is that of the templates; n merely takes the second count.
    if (int rc = hand_out(refs.formats, &n, formats)) {
        // The templates were already handed out, so they are released here; a failing call must
        // not leave the caller owning half the result.
        HPA_free(*templates);
        *templates = nullptr;
        *count = 0;
        return rc;
    }
    return 0;
} VL_CALL_STATUS

int DSK_create_dataset_with_id(tag_t type, const char* name, const char* description, const char* /*id*/,
                               const char* /*revision*/, tag_t* dataset) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    dsk::DatasetType* t = dsk::find_type(type);
    // A bad type has a code of its own here, unlike the type queries above, which answer with the
    // invalid tag code.
    if (!t) return fail(DSK_dataset_type_unknown);
    if (int rc = check_name(name)) return rc;
    if (!dataset) return fail(kArgumentCode);
    *dataset = new_dataset(*t, name, description ? description : "").tag;
    return 0;
} VL_CALL_STATUS

int DSK_copy_dataset_with_id(tag_t source, const char* new_name, const char* /*id*/, const char* /*revision*/,
                             tag_t* copy) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Object* src = find_dataset(source);
    if (!src) return fail(kTagInvalidCode);
    if (int rc = check_name(new_name)) return rc;
    if (!copy) return fail(kArgumentCode);
    // Copied before create_object adds to the store that src points into. The reference lists come
    // along as tags, so the copy refers to the same objects as the source and does not duplicate
    // them.
    std::map<std::string, Value> props = src->props;
    Object& c = create_object(src->class_name, src->type_name);
    c.lock = LockHolder::ThisSession;
    c.props = std::move(props);
    // Must follow the move of the properties, which would otherwise bring back the name of the
    // source.
    c.props["object_name"] = Value::of_string(new_name);
    *copy = c.tag;
    return 0;
} VL_CALL_STATUS

int DSK_set_dataset_tool(tag_t dataset, tag_t tool) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* ds = changeable_dataset(dataset, &rc);
    if (!ds) return rc;
    // The tool has to exist in the model; whether it is the default tool of the dataset's type is
    // not checked.
    if (!dsk::find_tool(tool)) return fail(kTagInvalidCode);
    ds->props[dsk::kToolProp] = Value::of_tag(tool);
    return 0;
} VL_CALL_STATUS

int DSK_set_dataset_format(tag_t dataset, const char* format) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* ds = changeable_dataset(dataset, &rc);
    if (!ds) return rc;
    if (!format) return fail(kArgumentCode);
    // Length is the one test on the format; it is not compared with the output formats of the
    // tool.
    if (std::strlen(format) > DSK_FORMAT_SIZE) return fail(kTooLongCode);
    ds->props[dsk::kFormatProp] = Value::of_string(format);
    return 0;
} VL_CALL_STATUS

int DSK_ask_dataset_def_rev_limit(int* limit) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!limit) return fail(kArgumentCode);
    *limit = dsk::model().default_revision_limit;
    return 0;
} VL_CALL_STATUS

int DSK_find_dataset(const char* name, tag_t* dataset) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !dataset) return fail(kArgumentCode);
    *dataset = 0;
    for (auto& entry : store().objects) {
        const Object& o = entry.second;
        // A dataset that has just been created is not found by name until it is marked as saved,
        // though its tag works at once.
        if (o.deleted || !o.saved || !class_is_a(o.class_name, dsk::kDatasetClass)) continue;
        if (prop_string(o, "object_name") == name) {
            *dataset = o.tag;
            break;
        }
    }
    return 0;
} VL_CALL_STATUS

int DSK_ask_dataset_named_ref(tag_t dataset, const char* ref_name, int* ref_type, tag_t* object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Object* ds = find_dataset(dataset);
    if (!ds) return fail(kTagInvalidCode);
    if (!ref_name || !ref_type || !object) return fail(kArgumentCode);
    dsk::NamedRefs refs = dsk::read_refs(*ds);
    // Where several references share the name, the first one added is the one reported.
    int i = find_ref(refs, ref_name);
    if (i < 0) return fail(DSK_named_ref_not_found);
    *ref_type = refs.types[static_cast<size_t>(i)];
    *object = refs.objects[static_cast<size_t>(i)];
    return 0;
} VL_CALL_STATUS

int DSK_add_dataset_named_ref(tag_t dataset, const char* ref_name, int ref_type, tag_t object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* ds = changeable_dataset(dataset, &rc);
    if (!ds) return rc;
    if (!ref_name) return fail(kArgumentCode);
    if (!find_object(object)) return fail(kTagInvalidCode);
    // The type is found through the type name stored on the object, so a dataset whose type is
    // gone from the model cannot take new references.
    dsk::DatasetType* t = dsk::find_type_by_name(ds->type_name);
    if (!t || std::find(t->ref_names.begin(), t->ref_names.end(), ref_name) == t->ref_names.end())
        return fail(DSK_ref_name_not_of_type);
    dsk::NamedRefs refs = dsk::read_refs(*ds);
    // Appended at the end even if the name is present, so one name can lead to several objects.
    // The three lists must grow together.
    refs.names.push_back(ref_name);
    refs.types.push_back(ref_type);
    refs.objects.push_back(object);
    dsk::write_refs(*ds, refs);
    return 0;
} VL_CALL_STATUS

int DSK_replace_dataset_named_ref(tag_t dataset, tag_t old_object, const char* ref_name, int ref_type,
                                  tag_t new_object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* ds = changeable_dataset(dataset, &rc);
    if (!ds) return rc;
    if (!ref_name) return fail(kArgumentCode);
    if (!find_object(new_object)) return fail(kTagInvalidCode);
    dsk::NamedRefs refs = dsk::read_refs(*ds);
    for (size_t i = 0; i < refs.size(); ++i) {
        // Name and old object must both match, which picks one out of several references with the
        // same name. The first match is changed in place and keeps its index; the name stays as it
        // is.
        if (refs.names[i] == ref_name && refs.objects[i] == old_object) {
            refs.types[i] = ref_type;
            refs.objects[i] = new_object;
            dsk::write_refs(*ds, refs);
            return 0;
        }
    }
    return fail(DSK_named_ref_not_found);
} VL_CALL_STATUS

int DSK_remove_dataset_named_ref(tag_t dataset, const char* ref_name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* ds = changeable_dataset(dataset, &rc);
    if (!ds) return rc;
    if (!ref_name) return fail(kArgumentCode);
    // The predicate looks at the name alone, so all references of that name go in one call. The
    // comparison is by content, as one side is a std::string.
    auto named = [ref_name](const std::string& name, tag_t) { return name == ref_name; };
    return dsk::remove_refs(*ds, named) == 0 ? fail(DSK_named_ref_not_found) : 0;
} VL_CALL_STATUS

int DSK_ask_dataset_ref_count(tag_t dataset, int* count) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Object* ds = find_dataset(dataset);
    if (!ds) return fail(kTagInvalidCode);
    if (!count) return fail(kArgumentCode);
    *count = static_cast<int>(dsk::read_refs(*ds).size());
    return 0;
} VL_CALL_STATUS

int DSK_find_dataset_named_ref(tag_t dataset, int index, char ref_name[DSK_REF_NAME_SIZE + 1], int* ref_type,
                               tag_t* object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Object* ds = find_dataset(dataset);
    if (!ds) return fail(kTagInvalidCode);
    if (!ref_name || !ref_type || !object) return fail(kArgumentCode);
    dsk::NamedRefs refs = dsk::read_refs(*ds);
    // Indexes count from 0, so with two references 0 and 1 are valid. The negative test comes
    // first because the cast would turn -1 into a huge number.
    if (index < 0 || static_cast<size_t>(index) >= refs.size()) return fail(DSK_named_ref_not_found);
    size_t i = static_cast<size_t>(index);
    const std::string& name = refs.names[i];
    // A longer name is cut to DSK_REF_NAME_SIZE bytes. That leaves the last byte of the caller's
    // buffer for the null, which memcpy does not add.
    size_t n = std::min(name.size(), static_cast<size_t>(DSK_REF_NAME_SIZE));
    std::memcpy(ref_name, name.data(), n);
    ref_name[n] = '\0';
    *ref_type = refs.types[i];
    *object = refs.objects[i];
    return 0;
} VL_CALL_STATUS

}  // extern "C"
