// What the test module's jt_record_action keeps of the message it was called with; the module hands it
// out through jt_recorded_action().
#pragma once

#include <velmora/base.h>

struct JtRecordedAction {
    int calls;
    tag_t task;
    int action;
    int proposed_state;
    tag_t object;
    int position;
    int count;
    char texts[8][128];
};
