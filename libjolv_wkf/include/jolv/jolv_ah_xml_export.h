// The XML export handler (JOLV-AH-xmlExport): one XML file per target or reference attachment of a type,
// written by a transfer mode of the platform's export sessions; items and revisions can have their BOM
// view written instead.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API int JOLV_AH_xml_export(WKF_action_message_t msg);
