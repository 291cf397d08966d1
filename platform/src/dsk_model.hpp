// Dataset types, tools and the named references of datasets, shared by DSK and
// its test control. A dataset keeps its tool, format, revision limit and
// references as properties, so saving and refreshing treat them like any other
// value.
#pragma once
#include "store.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vstub {
namespace dsk {

constexpr const char* kDatasetClass = "Dataset";
constexpr const char* kToolProp = "tool_used";
constexpr const char* kFormatProp = "format_used";
constexpr const char* kRevisionLimitProp = "revision_limit";
constexpr const char* kRefNamesProp = "ref_names";
constexpr const char* kRefTypesProp = "ref_types";
constexpr const char* kRefObjectsProp = "ref_list";

struct FileRefs {
    std::vector<std::string> templates;
    std::vector<std::string> formats;
};

struct DatasetType {
    tag_t tag = 0;
    std::string name;
    tag_t tool = 0;
    std::vector<std::string> ref_names;
    std::map<std::string, FileRefs> file_refs;
};

struct Tool {
    tag_t tag = 0;
    std::string name;
    std::vector<std::string> formats;
};

struct Model {
    std::map<tag_t, DatasetType> types;
    std::map<tag_t, Tool> tools;
    int default_revision_limit = 3;
};

Model& model();
DatasetType* find_type(tag_t tag);
DatasetType* find_type_by_name(const std::string& name);
Tool* find_tool(tag_t tag);
Tool* find_tool_by_name(const std::string& name);
// Defines the class once, keeping an existing definition.
void ensure_class(const std::string& name, const std::string& parent);
// The dataset behind the tag, or null.
Object* find_dataset(tag_t tag);
// The dataset behind the tag; null and 515146 (pushed) into *rc when it is none.
Object* dataset_or_fail(tag_t tag, int* rc);

// The named references of a dataset, in order.
struct NamedRefs {
    std::vector<std::string> names;
    std::vector<int> types;
    std::vector<tag_t> objects;
    size_t size() const { return names.size(); }
};
NamedRefs read_refs(const Object& dataset);
void write_refs(Object& dataset, const NamedRefs& refs);
// Removes the references that drop picks (by name and object); the number removed.
size_t remove_refs(Object& dataset, const std::function<bool(const std::string&, tag_t)>& drop);

// Versions: the dataset's revision anchor (made when first asked for), its versions oldest first
// (the dataset alone while it has no anchor), the copy of the previous saved state that a
// versioning save puts behind the dataset, and whether a dataset is an older version.
tag_t anchor_of(const Object& dataset);
std::vector<tag_t> versions_of(const Object& dataset);
void keep_previous_version(Object& dataset);
bool is_older_version(tag_t dataset);
// The deletion of a dataset version: the newest takes its older versions and its anchor along, an older
// one only leaves its anchor's list. Only marks and lists change; the caller checks the references.
void delete_version(Object& dataset);
// Keeps only these versions (oldest first) under the dataset's anchor.
void keep_versions(const Object& dataset, const std::vector<tag_t>& kept);

}  // namespace dsk

// Saved objects change only under this session's lock; new ones need none.
int check_changeable(const Object& object);
std::string prop_string(const Object& object, const std::string& prop);
int prop_int(const Object& object, const std::string& prop);
tag_t prop_tag(const Object& object, const std::string& prop);

}  // namespace vstub

