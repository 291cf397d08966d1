// A site customization library that registers a handler, an exit and a service itself.
#include <velmora/hpa.h>
#include <velmora/rsv.h>
#include <velmora/uax.h>
#include <velmora/wkf.h>
#include <velmora/xtn.h>

#define SITE_API extern "C" __attribute__((visibility("default")))

namespace {

int site_handler(WKF_action_message_t message) { return message.action == 4 ? 0 : 17; }

// Arguments: an int-sized object tag, then a pointer to the text it answers.
int site_exit(int* decision, va_list args) {
    *decision = 2;
    tag_t object = va_arg(args, tag_t);
    const char** answer = va_arg(args, const char**);
    *answer = object == 42 ? "forty-two" : "other";
    return 0;
}

int site_service(void* return_value) {
    *static_cast<int*>(return_value) = 7;
    return 0;
}

}  // namespace

SITE_API int libjolv_register_callbacks(void) {
    int rc = WKF_register_action_handler("SITE-AH-check", "site handler", site_handler);
    if (rc == 0) rc = XTN_register_exit("jolvtest_site", "UX_new_item_id", site_exit);
    int* types = static_cast<int*>(HPA_alloc(sizeof(int)));
    if (!types) return 2002;
    types[0] = UAX_STRING_TYPE;
    if (rc == 0) rc = RSV_register_method("site_service", site_service, 1, types, UAX_INT_TYPE);
    else HPA_free(types);
    return rc;
}
