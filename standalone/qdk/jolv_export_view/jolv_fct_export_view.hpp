// The BOM view export of one item revision: a BOM window on the revision, configured by a revision rule
// with its unconfigured lines hidden, exported together with the rule through a named transfer mode.
// The workflow handler library builds it in, hidden.
#pragma once

// The transfer mode is found without regard to case; a name that no mode has exports nothing and is
// not reported (the status of the last name query is the result). The window and the session are given back
// on every return.
int JOLV_FCT_ExportView(const char* itemId, const char* revId, const char* transferMode, const char* revRule,
                        const char* viewType, const char* filePath);
