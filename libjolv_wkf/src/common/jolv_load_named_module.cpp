// The module loader of the workflow library: bare module names, loaded in the
// base namespace as the entry library loads its modules, never closed.
#include "jolv_load_named_module.hpp"

#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

constexpr size_t kModuleNameLength = 100;

bool names_a_path(const std::string& name) {
    return name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
           name.find("..") != std::string::npos;
}

std::string module_file_name(const std::string& name) {
    std::string file = jolv::cut_text(name, kModuleNameLength);
    file = file.substr(0, file.find('.'));
    return file + ".so";
}

}  // namespace

void* LoadNamedModule(const char* name, const char* /*location*/) {
    std::string given = name ? name : "";
    // Decision D-WKF-072: bare module names only: a name holding "/", "\\" or ".." is refused, nothing loaded.
    if (names_a_path(given)) {
        JOLV_ERROR("Module name %s refused: only a bare module name is loaded\n", given.c_str());
        return nullptr;
    }
    // Decision D-WKF-074: loaded in the base namespace as the entry library loads its modules, never closed.
    return dlmopen(LM_ID_BASE, module_file_name(given).c_str(), RTLD_NOW | RTLD_LOCAL);
}

JolvNamedFunction JOLV_named_module_function(void* module, const char* name) {
    if (!module || !name) return nullptr;
    void* symbol = dlsym(module, name);
    JolvNamedFunction function = nullptr;
    static_assert(sizeof function == sizeof symbol, "function and object pointers have one size");
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}
