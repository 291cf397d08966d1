// The create-form handler (JOLV-AH-createForm): every target revision without a form of -form_type
// attached by -relation (ROMB_reference) gets one, named -name or "<item id><separator><revision id>".
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API int JOLV_AH_create_form(WKF_action_message_t msg);
