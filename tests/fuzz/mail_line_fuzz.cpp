// Two mail lines through the keyword substitution, on a job with two targets, a reference and a
// reviewer: a line always comes back, every byte of the line is text (the lines with the bytes 0x01
// to 0x08 mirrored come back mirrored, so no byte of a line draws a value away from its keyword),
// the mail's lists are fetched at most once, and no block stays live once the mail is released.
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "jolv_mail_report.hpp"

namespace {

tag_t seed_job() {
    VT_reset();
    VT_define_standard_model();
    VT_add_group("Eng");
    VT_add_user("anna", nullptr, nullptr, false, "Eng");
    VT_set_person("anna", "Anna A", 0, nullptr);
    VT_login("anna", nullptr);
    tag_t root = 0;
    tag_t job = VT_create_job("ECO-1", &root);
    VT_attach(root, VT_build_item("Part", "P1", "A", "01").revs[0], WKF_target_attachment);
    VT_attach(root, VT_build_item("Part", "P2", "B", "01").item, WKF_target_attachment);
    VT_attach(root, VT_build_item("Part", "D1", "X", "01").item, WKF_reference_attachment);
    tag_t level = VT_create_sub_task(root, "L1");
    VT_set_task_type(level, eWKFReviewTask);
    VT_add_signoff(level, VT_group_member("anna", "Eng"), SIGNOFF_GROUPMEMBER);
    return job;
}

// The bytes 0x01 to 0x08 mirrored (0x01 and 0x08, 0x02 and 0x07, ...): bytes that no keyword, value
// or attribute name of the job gives a meaning.
std::string mirrored(std::string text) {
    for (char& c : text)
        if (c >= 0x01 && c <= 0x08) c = static_cast<char>(0x09 - c);
    return text;
}

// The lines as one mail on the job gives them back.
std::vector<std::string> substitute_mail(tag_t job, const std::vector<std::string>& texts, size_t size) {
    long live = VT_live_hpa_blocks();
    MailReport mail;
    mail.tJob = job;
    mail.szFromLevel = size % 2 ? "L1" : nullptr;
    mail.lSuppressObjString = size % 3 == 0;
    MailAttachmentList attachments;
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
        char* out = nullptr;
        if (JOLV_key_substitute(text.c_str(), &out, mail, attachments) != 0 || !out) std::abort();
        lines.emplace_back(out);
        HPA_free(out);
    }
    if (mail.iTargetsCount > 2 || mail.iReferencesCount > 1 || mail.iReviewersCount > 1) std::abort();
    JOLV_free_mail_caches(&mail);
    JOLV_free_mail_attachments(&attachments);
    if (VT_live_hpa_blocks() != live) std::abort();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jolvfuzz::work_dir();
    const auto all = jolvfuzz::lines(data, size);
    std::vector<std::string> texts, other_texts;
    for (size_t i = 0; i < 2; ++i) {
        texts.emplace_back(jolvfuzz::line(all, i).c_str());
        other_texts.push_back(mirrored(texts.back()));
    }
    const tag_t job = seed_job();
    const std::vector<std::string> lines = substitute_mail(job, texts, size);
    const std::vector<std::string> other_lines = substitute_mail(job, other_texts, size);
    for (size_t i = 0; i < lines.size(); ++i)
        if (mirrored(lines[i]) != other_lines[i]) std::abort();
    return 0;
}
