// The snapshot and precise-flag handlers on a small structure: TOP/A (view "view") with two parts.
#include <jolv/jolv_bom_handlers.h>

#include <velmora/occ.h>
#include <velmora/prv.h>

#include <string>
#include <vector>

#include "bom_structure_fixture.hpp"

namespace {

// The handlers take their view revisions from the targets and add the snapshot folders to the same
// targets. A test therefore attaches views, runs a handler and looks at folders() or at the flag
// of the view.
class BomViewHandlerTest : public jolvtest::BomStructureTest {
protected:
    void SetUp() override {
        // The base must run first: it makes the top assembly and the view type that the lines
        // below and other_view() use.
        BomStructureTest::SetUp();
        children_of_top({{"P1", "10"}, {"P2", "20"}});
        // The handlers take the view's name from object_name, so this name shows up in the
        // snapshot names, as in "Snapshot Main".
        name_view(top.bvr, "Main");
    }
    static void name_view(tag_t bvr, const std::string& name) { VT_set_prop_string(bvr, "object_name", name.c_str()); }
    // A second assembly's view revision of the view type, named as given.
    tag_t other_view(const char* id, const char* name, tag_t viewType, bool precise = true) {
        // Each call makes an item of its own with revision A. WRITE is granted on the view
        // revision, and `precise` is its starting state, which the precise tests set to false to
        // have something to switch.
        VT_item_t it = item(id, "A");
        tag_t bvr = grant(VT_create_bvr(VT_create_bom_view(it.item, viewType), it.revs[0], precise), "WRITE");
        name_view(bvr, name);
        return bvr;
    }
    // The snapshot folders among the targets, in their order.
    std::vector<tag_t> folders() const {
        std::vector<tag_t> out;
        // Targets keep their order and new folders come last, so the folders of the latest run
        // start at the count taken before it.
        for (tag_t t : attachments(WKF_target_attachment)) {
            char* type = nullptr;
            if (PRV_ask_value_string(t, "object_type", &type) == 0 && std::string(type) == "Snapshot") out.push_back(t);
            // The string is handed over to the caller, so it is released in each round, after the
            // comparison has made its own copy.
            HPA_free(type);
        }
        return out;
    }
    static std::string text(tag_t object, const char* prop) {
        // A property without a value reads as "", so missing and empty descriptions compare alike.
        const char* s = VT_get_prop_string(object, prop);
        return s ? s : "";
    }
    static std::vector<tag_t> related(tag_t primary, const char* relation) {
        const tag_t* objects = nullptr;
        int n = VT_secondary_objects(primary, relation, &objects);
        // The objects are copied into a vector, so the result does not depend on the array handed
        // out by the call.
        return std::vector<tag_t>(objects, objects + n);
    }
    static bool precise(tag_t bvr) {
        bool p = false;
        EXPECT_EQ(OCC_ask_is_bvr_precise(bvr, &p), 0);
        return p;
    }
};

// ---- JOLV-AH-createSnapshot ----

TEST_F(BomViewHandlerTest, SnapshotOfTheViewIsATargetRelatedFromTheTopRevision) {
    attach(top.bvr);
    ASSERT_EQ(run_action(JOLV_AH_create_snapshot, {}), 0);
    ASSERT_EQ(folders().size(), 1u);
    tag_t folder = folders()[0];
    EXPECT_EQ(text(folder, "object_name"), "Snapshot Main");
    EXPECT_EQ(text(folder, "object_desc"), "");
    EXPECT_TRUE(VT_is_saved(folder));
    EXPECT_EQ(related(top.rev, "ROMB_reference"), std::vector<tag_t>{folder});
    // Three objects with the revision first: the snapshot holds the top revision itself and not
    // just the parts below it.
    const tag_t* contents = nullptr;
    EXPECT_EQ(VT_get_prop_tags(folder, "contents", &contents), 3) << "the top revision and its two parts";
    EXPECT_EQ(contents[0], top.rev);
    EXPECT_EQ(VT_open_window_count(), 0);
}

TEST_F(BomViewHandlerTest, SnapshotNamesAndDescriptionsPerView) {
    // Without arguments the name is "Snapshot " plus the view's name and the description is empty,
    // and an empty value counts as not given. The name replaces $viewname, but the description
    // replaces only $VIEWNAME and keeps the small-letter form as plain text. A fixed name such as
    // "Frozen" goes to both folders, so names need not be unique.
    struct Case {
        std::vector<const char*> arguments;
        std::vector<std::string> names, descriptions;  // of the folders of "Main" and "Side"
    } cases[] = {
        {{}, {"Snapshot Main", "Snapshot Side"}, {"", ""}},
        {{"-SnapshotName=$viewname"}, {"Main", "Side"}, {"", ""}},
        {{"-SnapshotName=Frozen", "-SnapshotDescription=$viewname"}, {"Frozen", "Frozen"}, {"$viewname", "$viewname"}},
        {{"-SnapshotDescription=$VIEWNAME"}, {"Snapshot Main", "Snapshot Side"}, {"Main", "Side"}},
        {{"-SnapshotName=", "-SnapshotDescription="}, {"Snapshot Main", "Snapshot Side"}, {"", ""}},
    };
    tag_t side = other_view("SIDE", "Side", view);
    attach(top.bvr);
    attach(side);
    for (const Case& c : cases) {
        // Folders of earlier cases stay among the targets, so each case looks only at the two
        // after this count, in the order in which the views were attached.
        size_t before = folders().size();
        jolvtest::ArgList list(c.arguments);
        ASSERT_EQ(JOLV_AH_create_snapshot({root, kCompleteAction, list.get()}), 0);
        std::vector<tag_t> made = folders();
        ASSERT_EQ(made.size(), before + 2);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(text(made[before + i], "object_name"), c.names[i]) << c.arguments.size();
            EXPECT_EQ(text(made[before + i], "object_desc"), c.descriptions[i]);
        }
    }
}

TEST_F(BomViewHandlerTest, SnapshotNameOfALongViewIsCutAt128) {
    name_view(top.bvr, std::string(130, 'v'));
    attach(top.bvr);
    ASSERT_EQ(run_action(JOLV_AH_create_snapshot, {}), 0);
    ASSERT_EQ(folders().size(), 1u);
    // "Snapshot " takes 9 of the 128 bytes, which leaves 119 of the view's 130 characters.
    EXPECT_EQ(text(folders()[0], "object_name"), "Snapshot " + std::string(119, 'v'));
}

// Multi-byte names and descriptions are cut at 128 and 240 bytes before the character that would not fit.
TEST_F(BomViewHandlerTest, SnapshotNamesAndDescriptionsNeverEndInPartOfACharacter) {
    // Repeats a whole character n times, so a length in bytes is n times its size in UTF-8: 2 for
    // "ä" and "ß", 3 for "図".
    auto times = [](const std::string& text, size_t n) {
        std::string out;
        while (n--) out += text;
        return out;
    };
    // The table below keeps only a pointer to this text, so the string has to live as long as the
    // table.
    const std::string ss = "-SnapshotName=" + times("ß", 100);
    // Full characters may fill the limit exactly: 64 "ä" make 128 bytes and 80 "図" make 240. A
    // leading "x" shifts the cut: 1 + 79 * 3 = 238 bytes, and the next character would end at 241.
    // In the name, "Snapshot x" and 39 "図" make 10 + 117 = 127, and a fortieth would end at 130.
    // The last case shows that a name given as an argument is cut in the same way as a view's
    // name.
    struct Case {
        std::string view;
        std::vector<const char*> arguments;
        std::string name, description;
    } cases[] = {
        {times("ä", 70), {}, "Snapshot " + times("ä", 59), ""},  // 9 + 118 bytes: the 60th would end at 129
        {times("ä", 70), {"-SnapshotName=$viewname"}, times("ä", 64), ""},
        {"x" + times("図", 90), {"-SnapshotDescription=$VIEWNAME"}, "Snapshot x" + times("図", 39),
         "x" + times("図", 79)},
        {times("図", 90), {"-SnapshotDescription=$VIEWNAME"}, "Snapshot " + times("図", 39), times("図", 80)},
        {"Main", {ss.c_str()}, times("ß", 64), ""},
    };
    attach(top.bvr);
    for (const Case& c : cases) {
        name_view(top.bvr, c.view);
        jolvtest::ArgList list(c.arguments);
        ASSERT_EQ(JOLV_AH_create_snapshot({root, kCompleteAction, list.get()}), 0);
        // One view is attached, so each run adds one folder, and the last one belongs to this
        // case.
        tag_t made = folders().back();
        EXPECT_EQ(text(made, "object_name"), c.name) << c.view;
        EXPECT_EQ(text(made, "object_desc"), c.description) << c.view;
    }
}

TEST_F(BomViewHandlerTest, SnapshotRelationAndTargetsPassedOver) {
    attach(top.rev);  // no view revision
    attach(top.bvr);
    // An unknown relation does not fail the handler: the folder is made and becomes a target, but
    // it is not related to the revision and no error is stored.
    EXPECT_EQ(run_action(JOLV_AH_create_snapshot, {"-Relation=NoSuchRelation"}), 0);
    ASSERT_EQ(folders().size(), 1u) << "only the view revision gets a snapshot";
    EXPECT_TRUE(related(top.rev, "ROMB_reference").empty());
    EXPECT_TRUE(errors().empty());

    // The argument name is also taken in small letters. The given relation replaces the default
    // ROMB_reference.
    EXPECT_EQ(run_action(JOLV_AH_create_snapshot, {"-relation=ROMB_specification"}), 0);
    EXPECT_EQ(related(top.rev, "ROMB_specification").size(), 1u);
}

TEST_F(BomViewHandlerTest, SnapshotWithoutTargetsIsRefused) {
    // With no targets at all the handler fails and stores the error, unlike a run whose targets
    // are merely passed over, which returns 0.
    EXPECT_EQ(run_action(JOLV_AH_create_snapshot, {}), 33030);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, 33030);
    EXPECT_EQ(VT_call_count("ASB_create_window"), 0);
}

TEST_F(BomViewHandlerTest, SnapshotViewTypeFilter) {
    tag_t other = VT_define_view_type("other");
    tag_t side = other_view("SIDE", "Side", other);
    attach(top.bvr);
    attach(side);
    // An empty -ViewType still filters, by the default view type; only leaving the argument out
    // turns the filter off. A type that does not exist matches no view, which gives no folders but
    // still returns 0. The name may also be written -view_type.
    struct Case {
        const char* argument;
        std::vector<std::string> names;
    } cases[] = {
        {"-ViewType=", {"Snapshot Main"}},  // the default view type
        {"-view_type=other", {"Snapshot Side"}},
        {"-ViewType=unknown", {}},
        {"-SnapshotName=", {"Snapshot Main", "Snapshot Side"}},  // no filter
    };
    for (const Case& c : cases) {
        size_t before = folders().size();
        EXPECT_EQ(run_action(JOLV_AH_create_snapshot, {c.argument}), 0) << c.argument;
        std::vector<std::string> names;
        std::vector<tag_t> made = folders();
        for (size_t i = before; i < made.size(); ++i) names.push_back(text(made[i], "object_name"));
        EXPECT_EQ(names, c.names) << c.argument;
        // Checked right after the first case, where only "Side" was ignored; later cases write the
        // same line again to the same log.
        if (std::string(c.argument) == "-ViewType=") {
            EXPECT_EQ(count_in_log("This bvr will be ignored (no view type match) \n"), 1);
        }
    }
}

TEST_F(BomViewHandlerTest, SnapshotUnderTheGivenRule) {
    VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
    attach(top.bvr);
    EXPECT_EQ(run_action(JOLV_AH_create_snapshot, {"-RevRule=Latest Working"}), 0);
    // The first run sets the rule once. The count is not reset, so a 1 after the second run means
    // that run set none, yet it still made its snapshot.
    EXPECT_EQ(VT_call_count("ASB_set_window_config_rule"), 1);
    EXPECT_EQ(run_action(JOLV_AH_create_snapshot, {"-RevRule=No Such Rule"}), 0);
    EXPECT_EQ(VT_call_count("ASB_set_window_config_rule"), 1) << "an unknown rule leaves the window's own";
    EXPECT_EQ(folders().size(), 2u);
}

TEST_F(BomViewHandlerTest, SnapshotFailureClosesTheWindowAndKeepsEarlierFolders) {
    tag_t side = other_view("SIDE", "Side", view);
    attach(top.bvr);
    attach(side);
    // The first view's snapshot succeeds and the second one's fails. The finished folder is not
    // taken back, and the window of the failed view is closed all the same.
    VT_fail_call("ASB_create_snapshot", 2, 46001);
    EXPECT_EQ(run_action(JOLV_AH_create_snapshot, {}), 46001);
    EXPECT_EQ(folders().size(), 1u);
    EXPECT_EQ(VT_open_window_count(), 0);
}

// ---- JOLV-AH-setBomPrecise ----

TEST_F(BomViewHandlerTest, PreciseSwitchesOnlyViewsInTheOtherState) {
    // The only target that needs a change. Without an argument the wanted state is precise, so
    // this one is switched, and the single window and single save counted below are its own.
    tag_t loose = other_view("LOOSE", "Loose", view, false);
    attach(top.bvr);  // precise already
    attach(loose);
    attach(top.rev);  // passed over
    EXPECT_EQ(run_action(JOLV_AH_set_bom_precise, {}), 0);
    EXPECT_TRUE(precise(loose));
    EXPECT_TRUE(precise(top.bvr));
    EXPECT_EQ(VT_call_count("ASB_create_window"), 1) << "a view in the wanted state gets no window";
    EXPECT_EQ(VT_call_count("ASB_save_window"), 1);
    EXPECT_EQ(count_in_log("BVR is IMPRECISE, should be PRECISE\n"), 1);
    EXPECT_EQ(VT_open_window_count(), 0);
}

TEST_F(BomViewHandlerTest, PreciseValues) {
    // The values are read without regard to case. Each case asks for the opposite of the state
    // left by the one before, starting from a precise view, so every run has a real switch to
    // make.
    struct Case {
        const char* argument;
        bool precise;
    } cases[] = {{"-precise=No", false}, {"-precise=YES", true}, {"-precise=n", false},
                 {"-precise=True", true}, {"-precise=FALSE", false}, {"-precise=y", true}};
    attach(top.bvr);
    for (const Case& c : cases) {
        EXPECT_EQ(run_action(JOLV_AH_set_bom_precise, {c.argument}), 0) << c.argument;
        EXPECT_EQ(precise(top.bvr), c.precise) << c.argument;
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(BomViewHandlerTest, PreciseInvalidArguments) {
    // Two usage texts exist: this one answers a bad or missing value of -precise, the other one an
    // argument name that is not known.
    const std::string valueUsage =
        "Usage: [-[RevRule|-revision_rule|-rev_rule]=<revision rule>] [-ViewType=<view type>] [-precise={true|false}]\n";
    const std::string nameUsage = "Usage: [-RevRule=<revision rule>] [-ViewType=<view type>] [-precise={true|false}]\n";
    // "-Precise" is refused as an unknown name, so case matters for this argument, while its
    // values may be written in any case. A bare "-precise" counts as a bad value and not as the
    // default. `usage` refers to one of the two strings above, which outlive the table.
    struct Case {
        const char* argument;
        const char* name;
        const std::string& usage;
    } cases[] = {{"-precise=1", "precise", valueUsage},
                 {"-precise", "precise", valueUsage},
                 {"-Precise=false", "Precise", nameUsage},
                 {"-view=x", "view", nameUsage}};
    tag_t loose = other_view("LOOSE", "Loose", view, false);
    attach(loose);
    for (const Case& c : cases) {
        VT_reset_call_counts();
        EXPECT_EQ(run_action(JOLV_AH_set_bom_precise, {c.argument}), 33020) << c.argument;
        std::string line = std::string("Invalid argument to handler \"JOLV_AH_set_bom_precise\": \"") + c.name + "\"\n";
        // At least one and not exactly one, because the log runs on over the cases and the first
        // two write the same line.
        EXPECT_GE(count_in_log(line), 1) << c.argument;
        EXPECT_GE(count_in_log(c.usage), 1) << c.argument;
        ASSERT_FALSE(errors().empty());
        EXPECT_EQ(errors().back().code, 33020);
        EXPECT_EQ(errors().back().text, "JOLV-AH-setBomPrecise Invalid Argument!");
        EXPECT_EQ(VT_call_count("ASB_create_window"), 0) << "no target is touched";
    }
    // The view was imprecise from the start and precise is the default, so a handler that went on
    // after the bad argument would have switched it.
    EXPECT_FALSE(precise(loose));
    EXPECT_EQ(count_in_log("JOLV_AH_set_bom_precise -> ERROR  Invalid argument!"), 2);
}

TEST_F(BomViewHandlerTest, PreciseRuleArgumentHasThreeNames) {
    VT_define_revision_rule("R", VT_RULE_LATEST_WORKING);
    tag_t loose = other_view("LOOSE", "Loose", view, false);
    attach(loose);
    // All three names set the same rule, and unlike -precise they may differ in case, as
    // "-REVISION_RULE" shows.
    for (const char* argument : {"-rev_rule=R", "-RevRule=R", "-REVISION_RULE=R"}) {
        VT_reset_call_counts();
        EXPECT_EQ(run_action(JOLV_AH_set_bom_precise, {argument}), 0) << argument;
        // Puts the view back to imprecise. Without this the next run would find it in the wanted
        // state, open no window and so set no rule, and the counts below would fail.
        VT_set_prop_logical(loose, "is_precise", false);
        EXPECT_EQ(VT_call_count("ASB_set_window_config_rule"), 1) << argument;
        // The rule is looked up once per run, besides being set once on the window.
        EXPECT_EQ(VT_call_count("RVR_find"), 1) << argument;
    }
    EXPECT_EQ(count_in_log("Verwendete Konfigurationsregel: [R].\n"), 3);
}

TEST_F(BomViewHandlerTest, PreciseViewTypeFilterAndNoTargets) {
    // Run before anything is attached. The status is the same as for the snapshot handler, but
    // here the error store stays empty.
    EXPECT_EQ(run_action(JOLV_AH_set_bom_precise, {}), 33030);
    EXPECT_TRUE(errors().empty()) << "33030 is only returned";

    tag_t other = VT_define_view_type("other");
    // Both views start imprecise and differ only in their view type, so the filter alone decides
    // that B1 is switched and A1 is skipped.
    tag_t a = other_view("A1", "A1", view, false), b = other_view("B1", "B1", other, false);
    attach(a);
    attach(b);
    EXPECT_EQ(run_action(JOLV_AH_set_bom_precise, {"-ViewType=other"}), 0);
    EXPECT_FALSE(precise(a));
    EXPECT_TRUE(precise(b));
    EXPECT_EQ(count_in_log("View type did not match - SKIPPING!\n"), 1);
}

TEST_F(BomViewHandlerTest, PreciseFailureStopsAtThatTargetAndClosesTheWindow) {
    tag_t a = other_view("A1", "A1", view, false), b = other_view("B1", "B1", view, false);
    attach(a);
    attach(b);
    // The targets are handled in their order with one save each, so the second save belongs to B1.
    // A1 keeps its new state, as there is no undoing across targets.
    VT_fail_call("ASB_save_window", 2, 46001);
    EXPECT_EQ(run_action(JOLV_AH_set_bom_precise, {}), 46001);
    EXPECT_TRUE(precise(a)) << "switched before the failure and saved";
    EXPECT_FALSE(precise(b));
    EXPECT_EQ(VT_open_window_count(), 0);
}

// ---- Through the server ----

TEST_F(BomViewHandlerTest, BothHandlersThroughTheServer) {
    // Binds each handler name to its function, so that call_action() reaches the handlers by name
    // and not through the function pointers that run_action() takes.
    bind_action("JOLV-AH-createSnapshot", "JOLV_AH_create_snapshot");
    bind_action("JOLV-AH-setBomPrecise", "JOLV_AH_set_bom_precise");
    tag_t loose = other_view("LOOSE", "Loose", view, false);
    attach(loose);
    EXPECT_EQ(call_action("JOLV-AH-setBomPrecise", {"-precise=true"}), 0);
    EXPECT_TRUE(precise(loose));
    // The snapshot name takes $VIEWNAME in capitals as well as in small letters. "Loose" is the
    // view's object_name, without the "Snapshot " that only the default name puts in front.
    EXPECT_EQ(call_action("JOLV-AH-createSnapshot", {"-SnapshotName=$VIEWNAME"}), 0);
    ASSERT_EQ(folders().size(), 1u);
    EXPECT_EQ(text(folders()[0], "object_name"), "Loose");
}

}  // namespace
