// Reads and writes one string property of a platform object.
#pragma once
#include <velmora/base.h>

#include <string>

class HXProperty {
public:
    // out is emptied first and stays empty when the read fails.
    static int getStringValue(tag_t object, const char* property, std::string* out);
    static int setStringValue(tag_t object, const char* property, const char* value);
};
