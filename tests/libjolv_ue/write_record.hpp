// What the stand-in's record of property writes holds since a point: "property=value" each, joined by
// blanks, and the objects written.
#pragma once
#include <velmora/testing.h>

#include <string>
#include <vector>

namespace jolvtest {

inline std::string writes_since(int from) {
    std::string all;
    for (int i = from; i < VT_write_count(); ++i) {
        const char* prop = nullptr;
        const char* value = VT_write_value(i, nullptr, &prop);
        all += std::string(all.empty() ? "" : " ") + prop + "=" + value;
    }
    return all;
}

inline std::vector<tag_t> objects_written_since(int from) {
    std::vector<tag_t> objects;
    for (int i = from; i < VT_write_count(); ++i) {
        tag_t object = NULLTAG;
        VT_write_value(i, &object, nullptr);
        if (objects.empty() || objects.back() != object) objects.push_back(object);
    }
    return objects;
}

}  // namespace jolvtest
