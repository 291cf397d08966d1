// The run logs of the structure and rename handlers when the disk cannot take them whole: a full disk, and a
// file-size limit that cuts the log when it is closed. The pack and resequence runs go on as without a log
// (the structure's changes stand, nothing is stored as the record of the run, the file named in the error
// log); the rename run ends as with a log it cannot open (1071), its renames standing, no log dataset kept.
#include <jolv/jolv_ah_rename.h>
#include <jolv/jolv_bom_handlers.h>

#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/testing_datasets.h>

#include <string>
#include <vector>

#include "bom_structure_fixture.hpp"
#include "failing_disk_fixture.hpp"
#include "file_tree.hpp"

namespace {

using jolvtest::FileSizeLimit;
using Lines = std::vector<std::string>;

constexpr const char* kPackLog = "JOLV_AH_PACKRESEQUBOM";

enum class Disk { Full, Limited };
const char* reason(Disk disk) { return disk == Disk::Full ? jolvtest::kNoSpace : jolvtest::kTooLarge; }
const char* name(Disk disk) { return disk == Disk::Full ? "a full disk" : "a file-size limit"; }

template <class Base>
class LogsOnAFailingDisk : public jolvtest::FailingDiskTest<Base> {
protected:
    void SetUp() override {
        jolvtest::FailingDiskTest<Base>::SetUp();
        VT_seed_text_dataset_type();
        VT_set_file_store_dir(store_.path().c_str());
    }
    // The disks this machine can fail: the full one only where a small file system could be mounted.
    std::vector<Disk> disks() const {
        if (this->no_full_disk_reason().empty()) return {Disk::Limited, Disk::Full};
        std::printf("no full disk: %s\n", this->no_full_disk_reason().c_str());
        return {Disk::Limited};
    }
    // Runs the call on the failing disk; the room of a full one comes back afterwards.
    template <class Call>
    auto on_disk(Disk disk, Call call) {
        if (disk == Disk::Limited) {
            FileSizeLimit limit(16);  // the log's first line fits into the stream's buffer, not into the file
            return call();
        }
        this->fill_disk();
        auto result = call();
        this->free_disk();
        return result;
    }
    // Entries left in the handlers' temporary folder (a full disk's own filler left out).
    int tmp_entries() const { return static_cast<int>(jolvtest::names_in_but(this->tmp(), ".filler").size()); }
    // The text of the newest file of the root task's reference datasets of that name, and their number.
    std::string reference_text(const char* dataset, int* count) const {
        *count = 0;
        std::string text;
        for (tag_t ref : this->attachments(WKF_reference_attachment)) {
            const char* object_name = VT_get_prop_string(ref, "object_name");
            if (!object_name || std::string(object_name) != dataset) continue;
            ++*count;
            const char* stored = VT_file_stored_path(VT_dataset_ref(ref, 0, nullptr, nullptr));
            text = stored ? jolvtest::read_file(stored) : "";
        }
        return text;
    }
    jolvtest::TempDir store_;
};

class PackLogOnAFailingDisk : public LogsOnAFailingDisk<jolvtest::BomStructureTest> {
protected:
    void SetUp() override {
        LogsOnAFailingDisk::SetUp();
        bind_action("JOLV-AH-PackAndResequenceBom", "JOLV_AH_PackAndResequenceBom");
    }
    Lines saved() { return shown(VT_open_window(top.rev, 0, nullptr)); }
    int pack() { return call_action_with("JOLV-AH-PackAndResequenceBom", {"-inform=Y"}); }
};

// A first run stores its log; a second run on the failing disk renumbers the child added since, keeps the
// first run's record as it was (no empty version, no second dataset), tells the user of no stored log, and
// names the log and the reason.
TEST_F(PackLogOnAFailingDisk, TheHandlersChangesStandAndNoCutLogIsStored) {
    add(top, part("P1"), "10");
    add(top, part("P2"), "10");
    attach(top.bvr);
    ASSERT_EQ(call_action("JOLV-AH-PackAndResequenceBom", {}), 0);
    int count = 0;
    const std::string first = reference_text(kPackLog, &count);
    ASSERT_EQ(count, 1);
    ASSERT_NE(first.find("\t\tP2/A\t\t10\t\t20\t\tmodified\n"), std::string::npos) << first;
    int added = 2;
    for (Disk disk : disks()) {
        SCOPED_TRACE(name(disk));
        const std::string id = "P" + std::to_string(++added);
        add(top, part(id), "10");
        DGN_clear_errors();
        EXPECT_EQ(on_disk(disk, [this] { return pack(); }), 0);
        const Lines now = saved();
        ASSERT_EQ(now.size(), static_cast<size_t>(added));
        EXPECT_NE(now.back(), id + ":10") << "the structure was not changed";
        EXPECT_EQ(reference_text(kPackLog, &count), first) << "a cut log was stored";
        EXPECT_EQ(count, 1);
        for (const auto& e : errors()) EXPECT_NE(e.code, 57538) << "no log stored, so no word of one: " << e.text;
        EXPECT_TRUE(names_unwritten(kPackLog, reason(disk)));
        EXPECT_EQ(tmp_entries(), 0) << "the run's folder and log go";
    }
}

// The structure editor's entry renumbers the caller's lines and hands back no dataset; the user's log
// dataset of an earlier run keeps its one version.
TEST_F(PackLogOnAFailingDisk, TheEditorsEntryChangesTheLinesAndStoresNoLog) {
    add(top, part("P1"), "10");
    add(top, part("P2"), "10");
    tag_t line = open();
    tag_t stored = 0;
    ASSERT_EQ(JOLV_ZTR_PackAndResequenceBom2(line, 1, &line, 1, 0, &stored), 0);
    ASSERT_NE(stored, 0u);
    int added = 2;
    for (Disk disk : disks()) {
        SCOPED_TRACE(name(disk));
        const std::string id = "P" + std::to_string(++added);
        add(top, part(id), "10");
        line = open();
        tag_t dataset = 1;
        EXPECT_EQ(on_disk(disk, [&] { return console([&] { return JOLV_ZTR_PackAndResequenceBom2(line, 1, &line, 1, 0, &dataset); }); }), 0);
        EXPECT_EQ(dataset, 0u);
        const Lines now = shown(line);
        ASSERT_EQ(now.size(), static_cast<size_t>(added));
        EXPECT_NE(now.back(), id + ":10") << "the lines were not changed";
        tag_t anchor = 0;
        int versions = 0;
        ASSERT_EQ(DSK_ask_dataset_anchor(stored, &anchor), 0);
        ASSERT_EQ(DSK_count_anchor_revisions(anchor, &versions), 0);
        EXPECT_EQ(versions, 1) << "a cut log became a version of the user's dataset";
        EXPECT_TRUE(names_unwritten("ZTR_RPBOM_anna", reason(disk)));
        EXPECT_EQ(tmp_entries(), 0);
    }
}

class RenameLogOnAFailingDisk : public LogsOnAFailingDisk<jolvtest::HandlerTest> {
protected:
    VT_item_t target(const char* id) {
        VT_item_t it = VT_build_item("Item", id, id, "A");
        for (tag_t t : {it.item, it.item_master, it.revs[0], it.rev_masters[0]}) grant(grant(t), "WRITE");
        attach(it.item);
        return it;
    }
};

// The renames stand; the handler answers 1071 with the log's path, as for a log it cannot open, and keeps
// no "AH-renameItem" dataset.
TEST_F(RenameLogOnAFailingDisk, TheRenamesStandAndTheCutLogIsNotKept) {
    bind_action("JOLV-AH-renameItem", "JOLV_AH_renameItem");
    const std::string generator = "-generator=Default;X%04d";
    VT_item_t first = target("OLD-0");
    ASSERT_EQ(call_action("JOLV-AH-renameItem", {generator.c_str()}), 0);
    ASSERT_STRNE(VT_get_saved_prop_string(first.item, "item_id"), "OLD-0");
    int count = 0;
    reference_text("AH-renameItem", &count);
    ASSERT_EQ(count, 1) << "the log of a run while the disk takes it";
    int n = 0;
    for (Disk disk : disks()) {
        SCOPED_TRACE(name(disk));
        DGN_clear_errors();
        const std::string old_id = "OLD-" + std::to_string(++n);
        VT_item_t it = target(old_id.c_str());
        EXPECT_EQ(on_disk(disk, [&] { return call_action_with("JOLV-AH-renameItem", {generator}); }), 1071);
        EXPECT_NE(std::string(VT_get_saved_prop_string(it.item, "item_id")), old_id) << "the rename stands";
        reference_text("AH-renameItem", &count);
        EXPECT_EQ(count, 1) << "only the first run's log";
        ASSERT_FALSE(errors().empty());
        EXPECT_EQ(errors().back().code, 1071);
        EXPECT_NE(errors().back().text.find("jolv_ah_renameItem_anna_"), std::string::npos) << errors().back().text;
        EXPECT_TRUE(names_unwritten("jolv_ah_renameItem_anna_", reason(disk)));
        EXPECT_EQ(tmp_entries(), 0);
    }
}

}  // namespace
