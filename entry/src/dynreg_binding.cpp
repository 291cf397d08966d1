// The registration ini files, the module name rule and binding a section's
// Module and Function to an exported function.
#include "dynreg.hpp"

#include <jolv/jolv_ini.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const size_t kModuleNameLength = 100;
const unsigned kModuleBuffer = 260;
const unsigned kFunctionBuffer = 100;

std::string compute_user_exits_path() {
    if (const char* ini = std::getenv("JOLV_LIBUXHOOKS_INI")) return ini;
    if (const char* config = std::getenv("JOLV_CONFIG")) return std::string(config) + "/libuxhooks.ini";
    if (const char* local = std::getenv("JOLV_LOCAL")) return std::string(local) + "/config/libuxhooks.ini";
    std::printf("DYNREG: Warning no libuxhooks.ini found\n");
    std::fflush(stdout);
    return "dummy_libuxhooks.ini";
}

bool ends_with(const std::string& text, const char* tail) {
    size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

link_map* module_map(void* module) {
    link_map* map = nullptr;
    return dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 ? map : nullptr;
}

}  // namespace

std::string DynRegIniValue(const char* section, const char* key, unsigned len, const char* iniPath) {
    std::vector<char> buffer(len ? len : 1, '\0');
    // settings: caller
    JOLV_GetPrivateProfileString(section, key, "", buffer.data(), static_cast<unsigned>(buffer.size()), iniPath);
    return buffer.data();
}

int DynRegLeadingInt(const char* text) {
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string DynRegNumbered(const char* prefix, int n) { return prefix + std::to_string(n); }

const char* DynRegUserExitsIniPath() {
    static const std::string path = [] {
        std::string p = compute_user_exits_path();
        JOLV_DEBUG("DYNREG: Libuxhooks used %s\n", p.c_str());
        return p;
    }();
    return path.c_str();
}

// Without JOLV_LIBSVHOOKS_INI the file lies in the configuration directory. When
// that is the temporary directory, which any local user can write, the file is
// not read: it could make the server load modules and register services.
const char* DynRegServerExitsIniPath() {
    static const std::string* path = []() -> const std::string* {
        if (const char* ini = std::getenv("JOLV_LIBSVHOOKS_INI")) {
            JOLV_DEBUG("DYNREG: Libsvhooks used %s\n", ini);
            return new std::string(ini);
        }
        // Decision D-EN-006: libsvhooks.ini is never read from the temporary directory, which any local user can write.
        if (JOLV_CfgPathIsTemporary()) {
            JOLV_WARNING("DYNREG: Warning libsvhooks.ini not read from the temporary directory %s\n",
                         JOLV_GetCfgPath());
            return nullptr;
        }
        auto* p = new std::string(std::string(JOLV_GetCfgPath()) + "/libsvhooks.ini");
        JOLV_DEBUG("DYNREG: Libsvhooks used %s\n", p->c_str());
        return p;
    }();
    return path ? path->c_str() : nullptr;
}

std::string DynRegModuleFileName(const char* name) {
    // Decision D-EN-001: cut to 100 characters, then before its first ".dll"; ".so" appended unless it ends so.
    std::string file = jolv::cut_text(name ? name : "", kModuleNameLength);
    size_t dll = file.find(".dll");
    if (dll != std::string::npos) file.resize(dll);
    if (!ends_with(file, ".so")) file += ".so";
    return file;
}

// dlmopen in the base namespace is dlopen; called directly it keeps this
// library as the caller whose RUNPATH ($ORIGIN) the search uses, also when a
// sanitizer runtime wraps dlopen.
void* DynRegLoadModule(const char* name) {
    return dlmopen(LM_ID_BASE, DynRegModuleFileName(name).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DynRegLoadModuleOrLog(const char* name, DynRegLogLine log, const char* format) {
    void* module = DynRegLoadModule(name);
    if (module) return module;
    const char* why = dlerror();  // read before the log line, which may open the log file
    std::string reason = why ? why : "no reason given";
    log(format, name);
    log("*** Reason: %s\n", reason.c_str());
    return nullptr;
}

DynRegFunction DynRegModuleExport(void* module, const char* name) {
    if (!module || !name || !*name) return nullptr;
    void* symbol = dlsym(module, name);
    if (!symbol) return nullptr;
    Dl_info info;
    link_map* owner = nullptr;
    if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP)) return nullptr;
    if (owner != module_map(module)) return nullptr;  // found in a library the module depends on
    return reinterpret_cast<DynRegFunction>(symbol);
}

bool DynRegCallVersion(void* module) {
    DynRegFunction version = DynRegModuleExport(module, "JOLV_Version");
    if (!version) return false;
    version();
    return true;
}

DynRegFunction DynRegFindFunction(const char* section, const char* iniPath) {
    // settings: caller Module
    std::string module_name = DynRegIniValue(section, "Module", kModuleBuffer, iniPath);
    if (module_name.empty()) {
        JOLV_WARNING("Read empty Key:[%s] %s\n", section, "Module");
        return nullptr;
    }
    module_name = jolv::cut_text(module_name, kModuleNameLength);
    void* module = DynRegLoadModuleOrLog(module_name.c_str(), JOLV_WARNING, "*** WARNING: can't load Module: %s\n");
    if (!module) return nullptr;
    if (!DynRegCallVersion(module)) JOLV_WARNING("*** Warning Module:%s no VersionInfo\n", module_name.c_str());

    // settings: caller Function
    std::string function_name = DynRegIniValue(section, "Function", kFunctionBuffer, iniPath);
    if (function_name.empty()) return nullptr;
    DynRegFunction function = DynRegModuleExport(module, function_name.c_str());
    if (!function) {
        JOLV_WARNING("*** Warning: can't find Function:%s< in Module: %s<\n", function_name.c_str(),
                     module_name.c_str());
        return nullptr;
    }
    JOLV_DEBUG("DYNREG: Found Function:%s in Module: %s\n", function_name.c_str(), module_name.c_str());
    return function;
}
