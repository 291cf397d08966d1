// The mail notification handler (JOLV-AH-sendMail): the job's report mail to the recipients its
// arguments name.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API int JOLV_AH_send_mail(WKF_action_message_t msg);
