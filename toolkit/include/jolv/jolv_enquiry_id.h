// The id of a database enquiry: "<OS user name><yyyymmddHHMMSS>" of the logged-in user and the local time
// (header only: nothing here is exported). The project folders and the job requests name their enquiries so;
// their two forms differ as EnquiryIdForm says, and each keeps its own
// (Decision D-TK-121).
#pragma once
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dtx.h>
#include <velmora/kdb.h>
#include <velmora/urg.h>

#include <unistd.h>

#include <string>

namespace jolv {

enum class EnquiryIdForm {
    // The project folders: the user name cut to 32 bytes, nothing after the time; on a failed step the id
    // is left as it was and the clock is not read after it.
    cut_name,
    // The job requests: the whole user name (URG_ask_os_user_name2), then "_<pid>_<n>" with a serial of the
    // process, so that no two enquiries of one second collide, in one process or two; the id is made, and
    // the clock read, even after a failed step.
    pid_and_serial,
};

constexpr size_t kEnquiryUserNameLimit = 32;  // bytes of the user name of the cut_name form

// The logged-in user (the first failing step's status).
inline int enquiry_user(tag_t* user) {
    int status = 0;
    tag_t member = NULLTAG;
    JOLV_TRACED_CALL(status, URG_ask_current_groupmember(&member));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_groupmember_user(member, user));
    return status;
}

// The project folders' id into *id: the user name cut to 32 bytes and the time; the status of the first
// failing step (the later platform steps are not made and the id is left as it was).
inline int project_folder_enquiry_id(std::string* id) {
    tag_t user = NULLTAG;
    jolv::HpaText osName, stamp;
    int status = enquiry_user(&user);
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_os_user_name(user, osName.out()));
    if (status == 0) {
        date_s now{};
        JOLV_GetTime(&now);
        JOLV_TRACED_CALL(status, DTX_date_to_string(now, "%Y%m%d%H%M%S", stamp.out()));
    }
    if (status == 0) *id = cut_text(osName.c_str(), kEnquiryUserNameLimit) + stamp.c_str();
    return status;
}

// The job requests' id into *id: the whole user name, the time and "_<pid>_<n>"; the status of the first
// failing step (the later platform steps are not made, but the clock is read and the id made all the same).
inline int job_request_enquiry_id(std::string* id) {
    tag_t user = NULLTAG;
    jolv::HpaText osName, time;
    int status = enquiry_user(&user);
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_os_user_name2(user, osName.out()));
    date_s now{};
    JOLV_GetTime(&now);
    if (status == 0) JOLV_TRACED_CALL(status, DTX_date_to_string(now, "%Y%m%d%H%M%S", time.out()));
    static unsigned long running = 0;
    *id = std::string(osName.c_str()) + time.c_str() + "_" + std::to_string(getpid()) + "_" + std::to_string(++running);
    return status;
}

// The id of the form into *id (project_folder_enquiry_id or job_request_enquiry_id).
inline int enquiry_id(std::string* id, EnquiryIdForm form) {
    return form == EnquiryIdForm::pid_and_serial ? job_request_enquiry_id(id) : project_folder_enquiry_id(id);
}

// An enquiry of KDB_enquiry_create, deleted when the holder ends: on every return from the scope and when the
// call unwinds. The id is the caller's, kept alive by it for the holder's life; none (nullptr) when the
// enquiry was not made. A scope that deletes the enquiry itself (its own traced call, whose status it reads)
// says so with deleted(). The deletion at the holder's end is quiet: its failure changes no result.
class OwnedEnquiry {
public:
    explicit OwnedEnquiry(const char* id) : id_(id) {}
    OwnedEnquiry(const OwnedEnquiry&) = delete;
    OwnedEnquiry& operator=(const OwnedEnquiry&) = delete;
    ~OwnedEnquiry() {
        if (!id_) return;
        try {
            KDB_enquiry_delete(id_);
        } catch (...) {  // a destructor passes nothing on; the platform's own calls throw nothing
        }
    }
    void deleted() { id_ = nullptr; }

private:
    const char* id_;
};

}  // namespace jolv
