// Binding by name: the two registration ini files, loading modules and finding
// their exported functions, and the registrations made from numbered sections.
#pragma once
#include <velmora/hks.h>

#include <string>

// Any exported function; callers cast it to the signature of what they bind.
using DynRegFunction = void (*)(void);

// Releases a block on every return from the scope unless keep() marked it handed over.
template <class Release> class DynRegReleaseUnlessKept {
public:
    explicit DynRegReleaseUnlessKept(Release release) : release_(release) {}
    DynRegReleaseUnlessKept(const DynRegReleaseUnlessKept&) = delete;
    DynRegReleaseUnlessKept& operator=(const DynRegReleaseUnlessKept&) = delete;
    ~DynRegReleaseUnlessKept() {
        if (!kept_) release_();
    }
    void keep() { kept_ = true; }

private:
    Release release_;
    bool kept_ = false;
};

// "<name>.so": the name cut to 100 characters and before its first ".dll";
// a name ending in ".so" is taken as it is.
std::string DynRegModuleFileName(const char* name);
// Loads the module by its file name; null when it cannot be loaded. Logs nothing.
void* DynRegLoadModule(const char* name);
// A line of the log at one level (JOLV_WARNING, JOLV_ERROR, ...).
using DynRegLogLine = void (*)(const char* format, ...);
// Loads the module as DynRegLoadModule does. When it cannot be loaded, logs through log the caller's
// line (format, whose one %s takes the name) and then, on a line of its own at the same level, the
// dynamic loader's reason: "*** Reason: %s\n".
void* DynRegLoadModuleOrLog(const char* name, DynRegLogLine log, const char* format);
// The module's own export of that name (not one of a library it depends on), or null.
DynRegFunction DynRegModuleExport(void* module, const char* name);
// Calls the module's JOLV_Version; false when it has none.
bool DynRegCallVersion(void* module);

const char* DynRegUserExitsIniPath();
// Null when libsvhooks.ini is not read (see the .cpp).
const char* DynRegServerExitsIniPath();
// The function of the section's Module and Function keys, or null (warnings logged).
DynRegFunction DynRegFindFunction(const char* section, const char* iniPath);

// A value of the ini file, read into a buffer of len characters (terminator counted); "" by default.
std::string DynRegIniValue(const char* section, const char* key, unsigned len, const char* iniPath);
// The leading decimal integer of the text (0 for none; beyond the int range the nearest limit).
int DynRegLeadingInt(const char* text);
// "<prefix><n>" for the numbered sections and keys.
std::string DynRegNumbered(const char* prefix, int n);

int DynRegRegisterRuleHandler();
int DynRegRegisterActionHandler();
int DynRegInitModule();
int DynRegExitModule();

int DynRegRegisterMethods();
int DynRegMeth(const char* type, const char* property, const char* message, int kind, HKS_function_t function);
int DynRegRegisterCannedMethode();

int DynRegUserArgType(const char* section, const char* key);

// Runtime properties: the callback for every listed type, and the callback itself.
int DynRegRegisterProperties();
int DynRegInitProperties(HKS_message_t* message, va_list args);

// The function of the server-call code's section (with fall-backs) called; 42 when there is none.
int DynRegInvokePDMServer(int code, void* first, void* second, void* third);
// The end-of-import chain: the first answer other than 42, else the last answer (0 when none ran).
int DynRegEndImportOfItem(int argument);

// Loads the module and lets it log its version block; warnings only.
void DynRegModulCheck(const char* moduleName);
