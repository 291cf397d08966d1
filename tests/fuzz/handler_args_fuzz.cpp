// The handler-argument reader: lines "P:..." are values of the preference P,
// "Q:..." values of Q, "A:..." the value of the property "a" of an object of the
// type ArgSource attached to the job, every other line a handler argument. The
// first byte chooses whether the internal arguments are kept.
#include <jolv/jolv_handler_args.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/testing.h>
#include <velmora/vl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.hpp"

namespace {

void set_pref(const char* name, const std::vector<std::string>& values) {
    std::vector<const char*> v;
    for (const std::string& s : values) v.push_back(s.c_str());
    VT_set_preference(name, static_cast<int>(v.size()), v.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jolvfuzz::work_dir();
    VT_reset();
    VT_define_standard_model();
    VT_define_type("ArgSource", "WorkspaceObject", "WorkspaceObject");
    tag_t root = NULLTAG;
    VT_create_job("job", &root);
    tag_t task = VT_create_sub_task(root, "task");
    tag_t source = VT_create_workspace_object("ArgSource", "source");
    VT_attach(root, source, 1);

    std::vector<std::string> p, q, args;
    for (const std::string& raw : jolvfuzz::lines(data, size)) {
        std::string line = raw.c_str();
        if (line.rfind("P:", 0) == 0) p.push_back(line.substr(2));
        else if (line.rfind("Q:", 0) == 0) q.push_back(line.substr(2));
        else if (line.rfind("A:", 0) == 0) VT_set_prop_string(source, "a", line.substr(2).c_str());
        else args.push_back(line);
    }
    set_pref("P", p);
    set_pref("Q", q);
    std::vector<VL_argument_t> entries;
    for (std::string& a : args) {
        VL_argument_t entry{};
        entry.type = KDB_string;
        entry.array_size = 1;
        entry.val_union.str_value = &a[0];
        entries.push_back(entry);
    }
    VL_argument_list_s list{};
    list.count = static_cast<int>(entries.size());
    list.entries = entries.data();

    int count = -1;
    char** result = nullptr;
    tag_t root_out = NULLTAG;
    bool keep = size > 0 && (data[0] & 1);
    GetArgumentsFromPrefAndWorkflow(task, &root_out, &list, &count, &result, nullptr, keep);
    if (count < 0 || (count > 0 && !result)) std::abort();
    for (int i = 0; i < count; ++i)
        if (!result[i]) std::abort();
    if (result && result[0]) VL_free_strings(result);
    else HPA_free(result);
    if (VT_live_hpa_blocks() != 0) std::abort();
    return 0;
}
