// QDK: a date as the platform's own date text.
#include "dates.hpp"
#include "object_model.hpp"

#include <velmora/qdk.h>

using namespace vstub;

extern "C" {

int QDK_date_to_string(date_s date, char** text) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!text) return fail(objects::kInvalidArgument);
    *text = nullptr;
    if (date.day != 0 && !date_is_valid(date)) return fail(33092);
    *text = hpa_strdup(objects::date_text(date));
    return *text ? 0 : fail(objects::kNoMemory);
} VL_CALL_STATUS

}  // extern "C"
