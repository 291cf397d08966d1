// The status manager's ini file jolv_statusmanager.ini in the configuration directory.
#include "jolv_statmgr.hpp"

#include <jolv/jolv_ini.h>

#include <string>

const char* GetStatusManagerIniPath() {
    // Allocated and never freed, so the pointer handed out stays valid until the process ends,
    // even while other static objects are being destroyed.
    static const std::string* path = new std::string(std::string(JOLV_GetCfgPath()) + "/jolv_statusmanager.ini");
    return path->c_str();
}

void GetStatusManagerIniString(const char* section, const char* key, char* out, const char* defaultValue) {
    // settings: caller
    JOLV_GetPrivateProfileString(section, key, defaultValue, out, jolv::statmgr::kValueSize,
                                 GetStatusManagerIniPath());
}

int GetStatusManagerIniInt(const char* section, const char* key, int defaultValue) {
    // settings: caller
    return JOLV_GetPrivateProfileInt(section, key, defaultValue, GetStatusManagerIniPath());
}

std::string StatusManagerValue(const std::string& section, const char* key, const char* defaultValue) {
    // Holds 1023 characters and the terminator. The size matters because GetStatusManagerIniString
    // passes kValueSize on without knowing the real length of the buffer.
    char value[jolv::statmgr::kValueSize] = "";
    GetStatusManagerIniString(section.c_str(), key, value, defaultValue);
    return value;
}
