// The failure sweep of the workflow parameter and BOM classes and the pack-and-resequence entries (the
// harness is in failure_sweep.hpp).
#include <jolv/jolv_bom_handlers.h>

#include <velmora/testing_structure.h>

#include "HXBOMLineAttribute.h"
#include "HXBOMLineChildrenObjects.h"
#include "HXBOMLineChildrenTags.h"
#include "HXBOMLineObject.h"
#include "HXDatasetUtil.h"
#include "HXPackAndResequenceBOMOperation.h"
#include "HXPreference.h"
#include "HXProperty.h"
#include "HXWKFActionMessageParser.h"
#include "HXWKFTaskUtil.h"
#include "NewDatasetOperation.h"

#include "arg_list.hpp"
#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;

// TOP/A with a writable view revision holding P1 "10", P2 "10" and SUB "20", SUB holding Q1 and Q2 at
// "5"; w.rev is TOP/A, w.folder the top view revision, w.task the root task of a job with it as target,
// w.line the top line of a window on TOP/A.
void with_structure(World& w) {
    with_login(w);
    // The view type is defined and made the default before anything is built, since each view in
    // the structure is created with its tag.
    tag_t view = VT_define_view_type("view");
    VT_set_default_view_type(view);
    // Builds an item with revision A and a view revision on it, and returns the two as a pair:
    // first is the item revision, which can be used as a component, second the view revision,
    // which takes occurrences.
    auto assembly = [&](const char* id) {
        VT_item_t it = VT_build_item("Item", id, id, "A");
        tag_t bvr = VT_create_bvr(VT_create_bom_view(it.item, view), it.revs[0], true);
        // The case of getBOMViewRevision expects m_bWriteAccess to be set, so the view revision
        // needs this grant.
        VT_grant_privilege(bvr, VT_add_group("dba"), "WRITE");
        return std::make_pair(it.revs[0], bvr);
    };
    auto top = assembly("TOP"), sub = assembly("SUB");
    // P1 and P2 share the number "10" on purpose of the pack and resequence cases, as Q1 and Q2
    // share "5". P1 has to be added first: the HXBOMLineObject case takes child 0 and compares its
    // text with "P1/A" and "10".
    for (const char* id : {"P1", "P2"}) VT_add_occurrence(top.second, VT_build_item("Item", id, id, "A").revs[0], "10", "");
    VT_add_occurrence(top.second, sub.first, "20", "");
    for (const char* id : {"Q1", "Q2"}) VT_add_occurrence(sub.second, VT_build_item("Item", id, id, "A").revs[0], "5", "");
    w.rev = top.first;
    w.folder = top.second;
    tag_t root = 0;
    VT_create_job("job", &root);
    w.task = root;
    VT_attach(root, top.second, WKF_target_attachment);
    const char* notes[] = {"N"};
    VT_set_preference("PackAndResequenceBOM.NoteTypesToCompare", 1, notes);
    // The window is opened last, when the structure, the job and the preference are complete.
    w.line = VT_open_window(w.rev, 0, nullptr);
}

// The top line of the caller's window on TOP/A, which the classes work in and leave open.
tag_t top_line(World& w) { return w.line; }

// The file is what the import cases read. The "LOG" dataset serves as the base of one import and
// as the object to be found by findDataset; it also exists while the new-dataset case imports
// under the same name.
void with_log_file(World& w) {
    with_structure(w);
    jolvtest::write_file(w.dir + "/in.log", "log\n");
    w.dataset = VT_create_workspace_object("Text", "LOG");
}

// The message has to be set before parse, and the list has to outlive the parser's work because
// the message holds a pointer into it.
int parse(World& w) {
    jolvtest::ArgList list({"-depth=2", "-sort=on"});
    HXWKFActionMessageParser parser;
    parser.setMessage({w.task, 4, list.get()});
    return parser.parse();
}

// A base of 0 makes a new dataset, while a tag imports into that dataset. The path is a named
// string so that the pointer given to the constructor is still valid in importDataset.
int import(World& w, tag_t base) {
    std::string path = w.dir + "/in.log";
    NewDatasetOperation op("LOG", "LOG", "Text", "Text", 4096, path.c_str(), base);
    return op.importDataset();
}

std::vector<SweepCase> cases() {
    return {
        {"HXWKFActionMessageParser::parse", with_structure, parse, Rule::Fails, "", 0,
         "WKF_ask_root_task "},
        {"HXPreference::getIntValue",
         [](World&) {
             const char* v[] = {"5"};
             VT_set_preference("X", 1, v);
         },
         [](World&) {
             // The stored "5" differs from the default 1, but the value is not compared: a failed
             // read has to show in the status and not pass as the default.
             int value = 0;
             return HXPreference::getIntValue("X", 1, &value);
         },
         Rule::Fails},
        {"HXPreference::getStringValue",
         [](World&) {
             const char* v[] = {"s"};
             VT_set_preference("X", 1, v);
         },
         [](World&) {
             std::string value;
             return HXPreference::getStringValue("X", "d", &value);
         },
         Rule::Fails},
        {"HXProperty::getStringValue (and setStringValue)",
         [](World& w) {
             with_item(w);
             w.line = VT_open_window(w.rev, 0, nullptr);
         },
         [](World& w) {
             // The read works on the item and the write on the top line, whose window the setup
             // opened. The write is reached only after a successful read, so one case covers both
             // methods.
             std::string value;
             int status = HXProperty::getStringValue(w.item, "object_name", &value);
             return status ? status : HXProperty::setStringValue(top_line(w), "bl_quantity", "1");
         },
         Rule::Fails},
        {"HXWKFTaskUtil::init (and findTargetViewRevision)", with_structure,
         [](World& w) {
             // The order is fixed: init needs the task, and the lookup needs what init collected.
             // The lookup returns a tag and no status, so a tag other than the top view revision
             // is turned into 1.
             HXWKFTaskUtil util;
             util.setTask(w.task);
             int status = util.init();
             if (status) return status;
             return util.findTargetViewRevision("view") == w.folder ? 0 : 1;
         },
         Rule::Fails},
        {"NewDatasetOperation::importDataset (new dataset)", with_log_file, [](World& w) { return import(w, 0); },
         Rule::Fails, "", 0, "DSK_exit_module "},
        {"NewDatasetOperation::importDataset (base dataset)", with_log_file,
         [](World& w) { return import(w, w.dataset); }, Rule::Fails,
         "a base dataset needs neither the type's tool nor its formats, which only a new dataset uses", 0,
         "DSK_exit_module DSK_find_datasettype DSK_ask_datasettype_def_tool DSK_ask_tool_output_formats "},
        {"HXDatasetUtil::findDataset", with_log_file,
         [](World& w) {
             tag_t found = 0;
             int status = HXDatasetUtil::findDataset("Text", "LOG", &found);
             // A call that answers 0 but finds another dataset gives 1, so a wrong result cannot
             // pass as success.
             return status ? status : (found == w.dataset ? 0 : 1);
         },
         Rule::Fails},
        {"HXBOMLineAttribute::getBOMViewRevision", with_structure,
         [](World& w) {
             HXBOMLineAttribute attribute(top_line(w));
             tag_t bvr = 0;
             int status = attribute.getBOMViewRevision(&bvr);
             return status ? status : (bvr == w.folder && attribute.m_bWriteAccess ? 0 : 1);
         },
         Rule::Fails},
        {"HXBOMLineObject (and HXBOMLineChildrenTags)", with_structure,
         [](World& w) {
             // The constructor reads the children and leaves its status in m_iStatus, which has to
             // be checked before child 0 is used. The key is computed for the calls it makes and
             // its result dropped; the text compared afterwards shows whether the fields were
             // read.
             HXBOMLineChildrenTags children(top_line(w));
             if (children.m_iStatus) return children.m_iStatus;
             HXBOMLineObject line(children.m_ptagChildren[0]);
             line.getCompareKey();
             return line.toString() == "\t\tP1/A\t\t10\t\t\t\tuse existing\n" ? 0 : 1;
         },
         Rule::GoesOn, "a read that fails leaves its field empty, and the line object is still used"},
        {"HXBOMLineChildrenObjects::process", with_structure,
         [](World& w) {
             HXBOMLineChildrenObjects children(top_line(w));
             // The output of process is captured and thrown away to keep it out of the test log.
             // GoogleTest allows one capture at a time, so nothing may return between the two
             // capture calls.
             testing::internal::CaptureStdout();
             int status = children.process(10, "1", false);
             testing::internal::GetCapturedStdout();
             return status;
         },
         Rule::GoesOn, "each step reports its own failures and the run goes on (always 0)"},
        {"HXPackAndResequenceBOMOperation::execute", with_structure,
         [](World& w) {
             // One variable serves as the top line and, by its address with the count 1, as the
             // list of selected lines. The path string has to live until execute has returned.
             tag_t line = top_line(w);
             std::string path = w.dir + "/walk.log";
             HXPackAndResequenceBOMOperation operation(line, &line, 1, 0, true, 10);
             operation.setLogFilePathName(path.c_str());
             return operation.execute();
         },
         Rule::GoesOn, "failures inside the walk are reported and the walk goes on with the next line"},
        {"JOLV_AH_PackAndResequenceBom", with_structure,
         [](World& w) {
             jolvtest::ArgList list({"-depth=all", "-inform=Y"});
             return JOLV_AH_PackAndResequenceBom({w.task, 4, list.get()});
         },
         Rule::GoesOn,
         "failures of reading arguments and attachments leave the defaults or no target (0); window steps, the "
         "top line's refusal and the log's storing return their status"},
        {"JOLV_ZTR_PackAndResequenceBom2", with_structure,
         [](World& w) {
             // The same line is again both top line and one-element list; the dataset tag is an
             // output that is not examined.
             tag_t line = top_line(w), dataset = 0;
             return JOLV_ZTR_PackAndResequenceBom2(line, 1, &line, 0, 1, &dataset);
         },
         Rule::GoesOn, "failures inside the walk are reported and the walk goes on; the log's storing returns its status"},
    };
}

SWEEP_IN_PARTS(FailureSweep, ParameterAndBomClassesFailingInTurn, 7, 3) { sweep(cases()); }

}  // namespace
