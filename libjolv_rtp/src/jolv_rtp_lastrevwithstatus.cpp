// "<status>=<revision id>" of the last revision of an item that carries a release status: the
// revisions are walked from the newest, past those without a status or whose status cannot be read.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_rtp_latest_status.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>

#include <string>

#include "jolv_rtp_frame.hpp"
#include "jolv_rtp_last_status.hpp"

namespace {

// The value of one revision, or null when it has no readable status; the status of its status calls.
char* value_of_revision(tag_t revision, int* status) {
    int traceOnly = 0;
    ELM_description_t description{};
    JOLV_TRACED_CALL(traceOnly, ELM_describe(revision, &description));
    JOLV_DEBUG("Object-Revision is %s \n", description.revision);
    char revisionId[ART_id_size + 1] = "";
    JOLV_TRACED_CALL(traceOnly, ART_ask_rev_id(revision, revisionId));
    revisionId[ART_id_size] = '\0';
    JOLV_DEBUG("Object-Revision is %s \n", revisionId);
    jolv::HpaText name;
    int count = 0;
    *status = jolv::rtp::LastStatusName(revision, &name.slot(), &count);
    JOLV_DEBUG("Anzahl Statuseintraege =%d\n", count);
    if (!name.get()) return nullptr;
    std::string text = std::string(name.get()) + "=" + revisionId;
    JOLV_DEBUG("Wert [%s]\n", text.c_str());
    return JOLV_CopyString(text.c_str());
}

}  // namespace

JOLV_PROPERTY_DOOR(int JOLV_RTP_lastrevwithstatus(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_lastrevwithstatus\n");
    char** value = jolv::rtp::TextOutput(args);
    int status = 0, count = 0;
    jolv::HpaBlock<tag_t> revisions;
    JOLV_TRACED_CALL(status, ART_list_all_revs(m->object_tag, &count, &revisions.slot()));
    if (status != 0) count = 0;
    for (int i = count - 1; i >= 0 && !*value; --i) *value = value_of_revision(revisions[i], &status);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_PROPERTY_END
