// The parsed object-path rows of one call (the parallel arrays of ParsePreferenceEntries), freed with the
// object. For every library built with the engine: its calls reach the library's own copy of the engine.
#pragma once
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>

#include <string>
#include <vector>

#include "jolv_fct_dyn_prop.hpp"

namespace jolv {
namespace objpath {

struct ObjectPathRows {
    int valid = 0;
    char **configNames = nullptr, **paths = nullptr, **nameFilters = nullptr, **typeFilters = nullptr,
         **statusFilters = nullptr;
    bool* writable = nullptr;
    int* groupCounts = nullptr;
    tag_t** groups = nullptr;

    ObjectPathRows() = default;
    ObjectPathRows(const ObjectPathRows&) = delete;
    ObjectPathRows& operator=(const ObjectPathRows&) = delete;
    ~ObjectPathRows() {
        FreeObjectPathRows(&valid, &configNames, &paths, &nameFilters, &typeFilters, &statusFilters, &writable,
                           &groupCounts, &groups);
    }

    // Parses the row texts, each without configuration name: the prefix word becomes it.
    int parse(const std::vector<std::string>& texts, const char* prefix) {
        std::vector<char*> rows;
        for (const std::string& t : texts) rows.push_back(const_cast<char*>(t.c_str()));
        int status = 0;
        JOLV_TRACED_CALL(status, ParsePreferenceEntries(false, static_cast<int>(rows.size()), rows.data(), &valid,
                                                        &configNames, &paths, &nameFilters, &typeFilters,
                                                        &statusFilters, &writable, &groupCounts, &groups, prefix));
        return status;
    }

    // The filtered objects the rows of the configuration name reach from the start object, in their order
    // (none on a failure). The rows are the parsed ones: no preference is read for them.
    int objects_from(tag_t start, const char* configName, bool latestStatusOnly, std::vector<tag_t>* out) {
        bool init = true;
        int count = 0, status = 0;
        HpaBlock<tag_t> objects;  // both freed also when the copy unwinds
        HpaBlock<int> rowIndexes;
        JOLV_TRACED_CALL(status, ProcessAndReturnObjects(false, &init, &valid, &configNames, &paths, &nameFilters,
                                                         &typeFilters, &statusFilters, &writable, &groupCounts,
                                                         &groups, &latestStatusOnly, start, configName, &count,
                                                         objects.out(), rowIndexes.out()));
        out->clear();
        if (status == 0 && objects) out->assign(objects.get(), objects.get() + count);
        return status;
    }
};

}  // namespace objpath
}  // namespace jolv
