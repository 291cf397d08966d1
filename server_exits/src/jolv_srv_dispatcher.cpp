// The client call for dispatcher requests (JOLV_SrvCallDispatcherFromVantix): one request per object the
// client sends, its secondary object found by a client-given object-path row, with the client's provider,
// service, request type and argument texts.
#include <jolv/jolv_codes.h>
#include <jolv/jolv_dates.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_se.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/rqs.h>
#include <velmora/uax.h>

#include <vector>

#include "jolv_object_path_rows.hpp"
#include "service_frame.hpp"

#undef JOLV_FILE
#define JOLV_FILE "jolv_srv_dispatcher"

namespace {

constexpr const char* kServiceName = "JOLV_SrvCallDispatcherFromVantix";  // also the path row's name
constexpr const char* kTimeFormat = "%d-%b-%Y %H:%M:%S";
using jolv::code::kMissingArgument;
// What every request gets, whatever the client sent (decision D-SE-025).
constexpr int kPriority = 2;
constexpr int kInterval = 0;
constexpr long long kNoStartTime = 0;

// The client's nine texts in their order; the tenth argument is the array of input objects.
enum Text { kProvider, kService, kRequestType, kIntervalText, kPriorityText, kStart, kEnd, kPath, kArguments, kTexts };

using ClientArguments = jolv_se::ClientArguments<kTexts>;

// The request arguments split from the client's text; the list the request is handed: the words, or one
// empty entry when there are none.
using RequestArguments = jolv::HpaTexts;

std::vector<const char*> request_list(const RequestArguments& words) {
    if (words.count < 1 || !words.texts) return {""};
    return std::vector<const char*>(words.texts, words.texts + words.count);
}

// Each read only while every read before it succeeded; the status of the first that failed.
int read_arguments(ClientArguments* args) {
    int status = 0;
    for (int i = 0; i < kTexts && status == 0; ++i) JOLV_TRACED_CALL(status, UAX_get_string_argument(&args->texts[i]));
    if (status == 0) JOLV_TRACED_CALL(status, UAX_get_tag_array_argument(&args->tagCount, &args->tags));
    return status;
}

int convert_time(const char* text, long long* time) {
    int status = 0;
    JOLV_TRACED_CALL(status, ConvertStringToTimeUsingFormat(text, kTimeFormat, time));
    return status;
}

// Checked even after an earlier failure: without both names nothing can be asked of a dispatcher.
int require_provider_and_service(const ClientArguments& args, int status) {
    if (args.given(kProvider) && args.given(kService)) return status;
    JOLV_ERROR("We are missing -provider and/or -service\n");
    DGN_store_error(DGN_severity_error, kMissingArgument);
    return kMissingArgument;
}

// One input: its secondary object (the first the path row reaches, none without a row), the trace line
// and, while nothing has failed, the request. The status from then on.
int request_for(const ClientArguments& args, jolv::objpath::ObjectPathRows& rows, const RequestArguments& words,
                long long endTime, tag_t input, int status) {
    tag_t primary = input, secondary = NULLTAG;
    if (rows.valid > 0 && status == 0) {
        std::vector<tag_t> found;
        status = rows.objects_from(input, kServiceName, false, &found);
        if (!found.empty()) secondary = found[0];
    }
    const int count = words.count < 1 ? 0 : words.count;
    const char* provider = args.text(kProvider);
    const char* service = args.text(kService);
    JOLV_TRACE("Will start %s.%s dispatcher request with %d arguments\n", provider, service, count);
    if (status != 0) return status;
    std::vector<const char*> list = request_list(words);
    tag_t request = NULLTAG;
    JOLV_TRACED_CALL(status, RQS_create_request(provider, service, kPriority, kNoStartTime, endTime, kInterval, 1,
                                                &primary, &secondary, count, list.data(), args.text(kRequestType), 0,
                                                nullptr, nullptr, &request));
    return status;
}

}  // namespace

JOLV_SERVICE_DOOR(int JOLV_SrvCallDispatcherFromVantix(void* return_value)) {
    JOLV_FUNCTION_TRACE(kServiceName);
    ClientArguments args;
    int status = read_arguments(&args);
    // The client's interval and priority are read and not used; the start time is only checked.
    long long startTime = 0, endTime = 0;
    if (status == 0 && args.given(kStart)) status = convert_time(args.text(kStart), &startTime);
    if (status == 0 && args.given(kEnd)) status = convert_time(args.text(kEnd), &endTime);
    status = require_provider_and_service(args, status);
    jolv::objpath::ObjectPathRows rows;
    if (status == 0 && args.given(kPath)) status = rows.parse({args.text(kPath)}, kServiceName);
    if (rows.valid < 1) JOLV_WARNING("WARNING: invalid path given to %s(). Will use NULLTAG.\n", kServiceName);
    RequestArguments words;
    if (status == 0 && args.given(kArguments))
        JOLV_TRACED_CALL(status, JOLV_splitItemString(args.text(kArguments), "|", &words.count, &words.texts));
    for (int i = 0; i < args.tagCount && args.tags; ++i)
        status = request_for(args, rows, words, endTime, args.tags[i], status);
    jolv_se::store_int(return_value, status);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_SERVICE_END
