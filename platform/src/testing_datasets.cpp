// Test control of the dataset and file area (velmora/testing_datasets.h).
#include "dsk_model.hpp"
#include "file_store.hpp"

#include <velmora/testing.h>

using namespace vstub;

namespace {
std::string str(const char* s) { return s ? std::string(s) : std::string(); }

// A null array gives an empty list whatever the count, and a null element becomes an empty string.
std::vector<std::string> strings(int count, const char* const* values) {
    std::vector<std::string> out;
    for (int i = 0; i < count && values; ++i) out.push_back(str(values[i]));
    return out;
}

const Object* dataset(tag_t tag) { return dsk::find_dataset(tag); }

// Texts handed to tests stay valid until the next call of the same function.
const char* keep(std::string& slot, const std::string& value) {
    // Callers often pass a local or temporary string, so the text has to be copied before its
    // pointer is returned. Each caller owns its slot, which lets results of different functions be
    // held side by side.
    slot = value;
    return slot.c_str();
}
}  // namespace

extern "C" {

// Tools are matched by name. A second definition keeps the tag and replaces the whole format list.
tag_t VT_define_tool(const char* name, int format_count, const char* const* formats) {
    dsk::Tool* tool = dsk::find_tool_by_name(str(name));
    if (!tool) {
        tag_t tag = new_tag();
        tool = &dsk::model().tools[tag];
        tool->tag = tag;
        tool->name = str(name);
    }
    tool->formats = strings(format_count, formats);
    return tool->tag;
}

tag_t VT_define_dataset_type(const char* name, const char* parent, tag_t tool, int ref_count,
                             const char* const* ref_names) {
    // The base class, the dataset class and the dataset type are put in place first, so a dataset
    // type can be defined even when the standard model was not set up.
    dsk::ensure_class("WorkspaceObject", "");
    dsk::ensure_class(dsk::kDatasetClass, "WorkspaceObject");
    if (!type_tag(dsk::kDatasetClass)) VT_define_type(dsk::kDatasetClass, "WorkspaceObject", dsk::kDatasetClass);
    // A null or empty parent means the general dataset type. The tag from the type table is also
    // the key in the dataset model, so both describe the type under one tag.
    tag_t tag = VT_define_type(name, parent && *parent ? parent : dsk::kDatasetClass, dsk::kDatasetClass);
    dsk::DatasetType& type = dsk::model().types[tag];
    type.tag = tag;
    type.name = str(name);
    type.tool = tool;
    type.ref_names = strings(ref_count, ref_names);
    return tag;
}

// The type must be defined beforehand, as an unknown name is ignored. Both arrays are read with
// the same count, and a second call for the same reference name replaces its earlier lists.
void VT_set_dataset_type_file_refs(const char* type_name, const char* ref_name, int count,
                                   const char* const* templates, const char* const* formats) {
    dsk::DatasetType* type = dsk::find_type_by_name(str(type_name));
    if (!type) return;
    type->file_refs[str(ref_name)] = {strings(count, templates), strings(count, formats)};
}

void VT_set_default_revision_limit(int limit) { dsk::model().default_revision_limit = limit; }

tag_t VT_seed_text_dataset_type(void) {
    const char* text_format[] = {"TEXT"};
    const char* text_ref[] = {"Text"};
    const char* text_template[] = {"*.txt"};
    // The order matters: the type needs the tool's tag, and the file references are attached to a
    // type that is looked up by name.
    tag_t tool = VT_define_tool("TextEditor", 1, text_format);
    tag_t type = VT_define_dataset_type("Text", nullptr, tool, 1, text_ref);
    VT_set_dataset_type_file_refs("Text", "Text", 1, text_template, text_format);
    return type;
}

void VT_add_dataset_ref(tag_t ds, const char* ref_name, int ref_type, tag_t object) {
    Object* o = dsk::find_dataset(ds);
    if (!o) return;
    dsk::NamedRefs refs = dsk::read_refs(*o);
    // Names, types and objects are parallel lists in which one index describes one reference, so
    // all three must grow together.
    refs.names.push_back(str(ref_name));
    refs.types.push_back(ref_type);
    refs.objects.push_back(object);
    dsk::write_refs(*o, refs);
    // Only the three reference properties are copied to the saved state. The new reference then
    // counts as stored, while other unsaved edits of the dataset remain unsaved.
    for (const char* p : {dsk::kRefNamesProp, dsk::kRefTypesProp, dsk::kRefObjectsProp}) o->saved_props[p] = o->props[p];
}

// Older versions are skipped, so a dataset with several versions is not listed once for each. The
// array is shared between calls, and the next call overwrites it.
int VT_datasets_named(const char* name, const tag_t** datasets) {
    static std::vector<tag_t> slot;
    slot.clear();
    for (auto& entry : store().objects)
        if (dsk::find_dataset(entry.first) && !dsk::is_older_version(entry.first) &&
            prop_string(entry.second, "object_name") == str(name))
            slot.push_back(entry.first);
    if (datasets) *datasets = slot.data();
    return static_cast<int>(slot.size());
}

tag_t VT_dataset_tool(tag_t ds) { return dataset(ds) ? prop_tag(*dataset(ds), dsk::kToolProp) : 0; }

const char* VT_dataset_format(tag_t ds) {
    static std::string slot;
    return dataset(ds) ? keep(slot, prop_string(*dataset(ds), dsk::kFormatProp)) : nullptr;
}

int VT_dataset_revision_limit(tag_t ds) { return dataset(ds) ? prop_int(*dataset(ds), dsk::kRevisionLimitProp) : 0; }

int VT_dataset_ref_count(tag_t ds) { return dataset(ds) ? static_cast<int>(dsk::read_refs(*dataset(ds)).size()) : 0; }

// The index starts at 0. A bad index or unknown dataset returns 0 and leaves both output arguments
// as they were. The name is copied to the slot because refs is a local that ends with the call.
tag_t VT_dataset_ref(tag_t ds, int index, const char** ref_name, int* ref_type) {
    static std::string slot;
    if (!dataset(ds)) return 0;
    dsk::NamedRefs refs = dsk::read_refs(*dataset(ds));
    if (index < 0 || static_cast<size_t>(index) >= refs.size()) return 0;
    size_t i = static_cast<size_t>(index);
    if (ref_name) *ref_name = keep(slot, refs.names[i]);
    if (ref_type) *ref_type = refs.types[i];
    return refs.objects[i];
}

void VT_set_file_store_dir(const char* path) { files::set_store_dir(str(path)); }

const char* VT_file_store_dir(void) { return files::store_dir().c_str(); }

tag_t VT_create_file_object(const char* original_name, const char* content, int file_type) {
    Object& o = files::create_file_object(str(original_name), file_type);
    // Lock, saved flag and saved properties are set so that the object looks like a file already
    // stored, not one this session is still creating.
    o.lock = LockHolder::None;
    o.saved = true;
    o.saved_props = o.props;
    files::keep_content(str(content), str(original_name), o.tag);
    return o.tag;
}

// An empty path is reported as null, so a test can tell a missing file from a real path.
const char* VT_file_stored_path(tag_t file) {
    static std::string slot;
    std::string path = files::stored_path(file);
    return path.empty() ? nullptr : keep(slot, path);
}

int VT_file_type(tag_t file) {
    const Object* f = files::find_file(file);
    return f ? prop_int(*f, files::kFileTypeProp) : 0;
}

const char* VT_file_original_name(tag_t file) {
    static std::string slot;
    const Object* f = files::find_file(file);
    return f ? keep(slot, prop_string(*f, files::kOriginalNameProp)) : nullptr;
}

const char* VT_file_source_path(tag_t file) {
    static std::string slot;
    std::string path = files::source_path(file);
    return path.empty() ? nullptr : keep(slot, path);
}

int VT_open_text_file_count(void) { return files::open_text_file_count(); }

}  // extern "C"
