// Integer and string preferences with a default and a warning when the preference is not set.
#pragma once
#include <string>

class HXPreference {
public:
    static int initialize();
    static int getIntValue(const char* name, int def, int* out);
    static int getStringValue(const char* name, const char* def, std::string* out);
};
