// Test module with the functions the exits and properties are configured to: each
// records its name and arguments (ints in decimal, pointers as addresses) in call order.
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

#include <cstdio>
#include <string>

namespace {

std::string& calls() {
    static std::string text;
    return text;
}

void append(std::string& s, int value) { s += std::to_string(value) + ","; }
void append(std::string& s, void* pointer) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p,", pointer);
    s += buffer;
}

template <class... A> void record(const char* name, A... arguments) {
    std::string line = std::string(name) + "(";
    (append(line, arguments), ...);
    calls() += line + ")";
}

}  // namespace

using P = void*;

JOLV_C_API const char* jt_calls(void) { return calls().c_str(); }

// One function per argument shape of the naming and creation exits; each answers 0.
JOLV_C_API int jt_IIIPPP(int a, int b, int c, P d, P e, P f) { record("IIIPPP", a, b, c, d, e, f); return 0; }
JOLV_C_API int jt_IIPP(int a, int b, P c, P d) { record("IIPP", a, b, c, d); return 0; }
JOLV_C_API int jt_PPPPPP(P a, P b, P c, P d, P e, P f) { record("PPPPPP", a, b, c, d, e, f); return 0; }
JOLV_C_API int jt_IIP(int a, int b, P c) { record("IIP", a, b, c); return 0; }
JOLV_C_API int jt_IIIIPP(int a, int b, int c, int d, P e, P f) { record("IIIIPP", a, b, c, d, e, f); return 0; }
JOLV_C_API int jt_PPPP(P a, P b, P c, P d) { record("PPPP", a, b, c, d); return 0; }
JOLV_C_API int jt_IP(int a, P b) { record("IP", a, b); return 0; }
JOLV_C_API int jt_IPPPIPPP(int a, P b, P c, P d, int e, P f, P g, P h) {
    record("IPPPIPPP", a, b, c, d, e, f, g, h);
    return 0;
}
JOLV_C_API int jt_IIPPPPP(int a, int b, P c, P d, P e, P f, P g) { record("IIPPPPP", a, b, c, d, e, f, g); return 0; }

// A new item id: 42 leaves it to the platform; the other writes an id and answers a status.
JOLV_C_API int jt_item_id_42(int, int, P, P) { record("item_id_42"); return 42; }
JOLV_C_API int jt_item_id_919309(int, int, P, P id) {
    record("item_id_919309");
    *static_cast<const char**>(id) = "A-000123";
    return 919309;
}

// A server call answering 5, which the exit does not pass on.
JOLV_C_API int jt_server(int code, P a, P b, P c) { record("server", code, a, b, c); return 5; }

// End-of-import functions answering 42, 7 and 0.
JOLV_C_API int jt_import_42(int item) { record("import_42", item); return 42; }
JOLV_C_API int jt_import_7(int item) { record("import_7", item); return 7; }
JOLV_C_API int jt_import_0(int item) { record("import_0", item); return 0; }

// A property getter and setter.
JOLV_C_API int jt_get(HKS_message_t*, va_list) { return 0; }
JOLV_C_API int jt_set(HKS_message_t*, va_list) { return 0; }
