// Error reporting over the platform's error stack.
#include <jolv/jolv_error.h>
#include <jolv/jolv_log.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>

extern "C" {

void JOLV_ReportLastQdkError(int code) {
    int count = 0;
    const int* severities = nullptr;
    const int* codes = nullptr;
    const char** texts = nullptr;
    if (DGN_ask_errors(&count, &severities, &codes, &texts) != 0) count = 0;
    for (int i = count - 1; i >= 0; --i) {
        if (codes[i] == code) {
            JOLV_ERROR("--%s--\n", texts[i] ? texts[i] : "");
            return;
        }
    }
    char* text = nullptr;
    DGN_ask_error_text(code, &text);
    JOLV_ERROR("--%s--\n", text ? text : "");
    HPA_free(text);
}

}  // extern "C"
