// The batch programs' input files as an administrator's editor saves them on Windows: a UTF-8 byte-order
// mark at the start, CRLF line ends, no line end after the last line. Each is read as the same file saved
// with plain line feeds: the first line's item or volume is found, no field ends in a carriage return, and
// an empty line still ends a purge input.
#include "batch_run.hpp"

namespace {

using jolvtest::BatchRun;
using jolvtest::contains;
using jolvtest::shell_code;

constexpr const char* kMark = "\xEF\xBB\xBF";

// A file's lines as an editor may save them.
struct Saved {
    const char* what;
    bool mark;
    const char* line_end;
    bool last_line_end;
};
constexpr Saved kEditors[] = {
    {"line feeds", false, "\n", true},
    {"CRLF", false, "\r\n", true},
    {"a byte-order mark and CRLF", true, "\r\n", true},
    {"a byte-order mark and line feeds", true, "\n", true},
    {"CRLF, no line end after the last line", false, "\r\n", false},
};

std::string saved(const Saved& editor, const std::vector<std::string>& lines) {
    std::string text = editor.mark ? kMark : "";
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() || editor.last_line_end ? editor.line_end : "");
    return text;
}

class BatchInputFiles : public jolvtest::BatchSiteTest {
protected:
    void write_purge_site() const {
        write_site("item 001200 A,B Drive shaft\n"
                   "dataset 001200 A 001200-cad NQMASTER 5\n"
                   "dataset 001200 B 001200-pdf PDF 3\n"
                   "dataset 001200 B 001200-cad PDF 4\n");
    }
    void write_volume_site() const {
        write_site("user u1 g1 Volume User\nsite 1 Central local\n"
                   "volume V1 node1 Unix /vol1 C:\\vol1\n"
                   "volume V2 node2 Windows \"\" D:\\vol2\n");
    }
    BatchRun purge(const std::string& input) const {
        write("purge.txt", input);
        return run(JOLV_PURGE_DATASET,
                   {"-u=infodba", "-pf=pw.txt", "-g=dba", "-input=purge.txt", "-log=purge.log"});
    }
    BatchRun modify(const std::string& input, bool access) const {
        write("in.txt", input);
        std::vector<std::string> options = {"-u=infodba", std::string("-p=") + kAdminPassword, "-g=dba",
                                            "-mode=modify", "-file=in.txt", "-log=run.log"};
        if (access) options.push_back("-access");
        return run(JOLV_CHANGE_VOLUMES, options);
    }
};

TEST_F(BatchInputFiles, PurgeInputFromAnyEditor) {
    for (const Saved& editor : kEditors) {
        SCOPED_TRACE(editor.what);
        write_purge_site();
        BatchRun r = purge(saved(editor, {"001200@A@001200-cad@NQMASTER", "001200@B@001200-pdf@PDF"}));
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        const std::string log = read("purge.log");
        EXPECT_TRUE(contains(log, "ItemId [001200], RevId [A], Name[001200-cad], Type[NQMASTER]\n")) << log;
        EXPECT_TRUE(contains(log, "1.) ItemId [001200] RevId [A] Name [001200-cad] purged.\n")) << log;
        EXPECT_TRUE(contains(log, "2.) ItemId [001200] RevId [B] Name [001200-pdf] purged.\n")) << log;
        EXPECT_FALSE(contains(r.out + log, "not found")) << r.out;
        EXPECT_FALSE(contains(log, "\r")) << log;
        EXPECT_EQ(site_lines("dataset 001200"),
                  (std::vector<std::string>{"dataset 001200 A 001200-cad NQMASTER 1", "dataset 001200 B 001200-pdf PDF 1",
                                            "dataset 001200 B 001200-cad PDF 4"}));
    }
}

// An empty line ends the input however it was saved; a carriage return inside a line stays part of it.
TEST_F(BatchInputFiles, PurgeInputsEmptyCrlfLineEndsItAndAReturnInsideALineStays) {
    write_purge_site();
    BatchRun r = purge(std::string(kMark) + "001200@A@001200-cad@NQMASTER\r\n\r\n001200@B@001200-pdf@PDF\r\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(site_lines("dataset 001200 B 001200-pdf")[0], "dataset 001200 B 001200-pdf PDF 3") << read("purge.log");
    EXPECT_EQ(site_lines("dataset 001200 A")[0], "dataset 001200 A 001200-cad NQMASTER 1");

    write_purge_site();
    BatchRun inside = purge("001200@B@001200-\rpdf@PDF\r\n001200@B@001200-cad@PDF\r\r\n");
    EXPECT_EQ(inside.code, 0) << inside.err;
    const std::string log = read("purge.log");
    EXPECT_TRUE(contains(log, "ItemId [001200], RevId [B], Name[001200-\rpdf], Type[PDF]\n")) << log;
    EXPECT_EQ(site_lines("dataset 001200 B"),
              (std::vector<std::string>{"dataset 001200 B 001200-pdf PDF 3", "dataset 001200 B 001200-cad PDF 1"}));
}

TEST_F(BatchInputFiles, VolumeAndAccessInputFromAnyEditor) {
    for (const Saved& editor : kEditors) {
        SCOPED_TRACE(editor.what);
        write_volume_site();
        BatchRun volumes = modify(saved(editor, {"V1;node7;Unix;/vol7;C:\\vol7;N", "# a comment",
                                                 "V2;node8;Windows;;D:\\vol8;n"}),
                                  false);
        EXPECT_EQ(volumes.code, 0) << volumes.out;
        EXPECT_TRUE(contains(read("run.log"), "  V2;node8;Windows;;D:\\vol8;n;SUCCESS\n")) << read("run.log");
        EXPECT_EQ(site_lines("volume "), (std::vector<std::string>{"volume V1 node7 Unix /vol7 C:\\vol7",
                                                                   "volume V2 node8 Windows \"\" D:\\vol8"}));

        BatchRun access = modify(saved(editor, {"V1;GROUP;g1;grant", "V2;USER;u1;grant"}), true);
        EXPECT_EQ(access.code, 0) << access.out;
        EXPECT_TRUE(contains(read("run.log"), "Finished modifying access to volume <V2> for <u1> and <grant> it.\n"))
            << read("run.log");
        EXPECT_EQ(site_lines("access "), (std::vector<std::string>{"access V1 GROUP g1", "access V2 USER u1"}));
        EXPECT_FALSE(contains(access.out + volumes.out, "\r")) << access.out;
    }
}

// The mark is no part of the first line: a first line of 255 characters after it is one piece, and a file
// holding only the mark is empty.
TEST_F(BatchInputFiles, VolumeInputsMarkTakesNoRoomOfTheFirstLine) {
    write_volume_site();
    const std::string head = "V1;node1;Unix;/vol1;C:\\";
    const std::string line = head + std::string(255 - head.size() - 2, 'x') + ";N";
    ASSERT_EQ(line.size(), 255u);
    BatchRun r = modify(std::string(kMark) + line + "\r\nV2;node9;Windows;;D:\\vol9;N\r\n", false);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "  " + line + ";SUCCESS\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "ERROR")) << "the CRLF after a full piece is its line's end";
    EXPECT_EQ(site_lines("volume V2")[0], "volume V2 node9 Windows \"\" D:\\vol9");

    BatchRun empty = modify(kMark, false);
    EXPECT_EQ(empty.code, shell_code(-30)) << empty.out;
    EXPECT_TRUE(contains(empty.out, "  ERROR -30: Input file <in.txt> is empty!\n")) << empty.out;
}

}  // namespace
