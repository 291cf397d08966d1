// The mail report writer's template: both answers the platform gives at the end of a file end the
// template with its last line written, the error stack cleared and status 0.
#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mail_report_fixture.hpp"

namespace {

class TemplateEndTest : public jolvtest::MailReportTest {
protected:
    // The body the custom report writes from a template whose file's end answers the code.
    std::string body_of(const char* content, int end_answer, int* status) {
        tag_t ds = dataset("Text", "tpl");
        tag_t file = file_object("tpl.txt", content, FXR_text_file);
        VT_add_dataset_ref(ds, "Text", DSK_PART_OF, file);
        VT_set_file_end_answer(file, end_answer);
        const std::string path = work.file("body.txt"), list_path = work.file("list.txt");
        std::FILE* body = std::fopen(path.c_str(), "w");
        std::FILE* list = std::fopen(list_path.c_str(), "w");
        bool attached = true;
        *status = JOLV_write_report(mail, body, list, nullptr, kReportCustom, ds, "tpl", &attached);
        std::fclose(body);
        std::fclose(list);
        return jolvtest::read_file(path);
    }
};

TEST_F(TemplateEndTest, EitherEndOfTheFileWritesTheLastLineAndClearsTheStack) {
    const struct {
        int end_answer;
        const char* content;
        const char* body;
    } cases[] = {
        {FXR_end_of_file, "Job $JOBNAME\nEnd of $JOBNAME", "Job ECO-1\nEnd of ECO-1"},
        {1104, "Job $JOBNAME\nEnd of $JOBNAME", "Job ECO-1\nEnd of ECO-1"},
        {1104, "Job $JOBNAME\n", "Job ECO-1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.end_answer) + " " + c.content);
        int status = -1;
        EXPECT_EQ(body_of(c.content, c.end_answer, &status), c.body);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(VT_error_count(), 0) << "the end of the file is cleared from the stack";
        EXPECT_EQ(VT_file_descriptor_count(), 0);
    }
}

}  // namespace
