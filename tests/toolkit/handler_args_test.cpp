// Each test runs in a process of its own (the logger is process-wide).
#include <jolv/jolv_handler_args.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/testing.h>
#include <velmora/vl.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "arg_list.hpp"
#include "log_capture.hpp"

namespace {

using Texts = std::vector<std::string>;

// Attachment types for source(), which passes them on to VT_attach. The handler names them by word
// in -args_from_att; reference is the one read when that option is absent, empty or unknown.
constexpr int kTarget = 1;
constexpr int kReference = 3;
constexpr int kSignoff = 4;

using jolvtest::ArgList;

// What a handler gets, read and released the way every handler releases it.
struct Outcome {
    int status = -1;
    bool array_null = true;
    // Copies of the texts, so they can still be compared after the array itself has been released.
    Texts args;
};

// Copies the texts first and releases the array afterwards. A null entry inside the count becomes
// "<null>", so it shows up as a failed comparison instead of building a string from a null
// pointer.
Outcome take(int status, int count, char** list) {
    Outcome out;
    out.status = status;
    out.array_null = list == nullptr;
    for (int i = 0; i < count; ++i) out.args.push_back(list[i] ? list[i] : "<null>");
    // The first entry decides the release: if it is set, VL_free_strings takes the array; a null
    // array or a null first entry goes to HPA_free, and then the count must be 0. Since list[0] is
    // read even at count 0, a returned array needs at least one slot.
    if (list && list[0]) {
        VL_free_strings(list);
    } else {
        EXPECT_EQ(count, 0) << "a first entry is set whenever there is an argument";
        HPA_free(list);
    }
    return out;
}

// Builds one job with a root task and a sub task, the task the handler runs on. ArgSourceSub
// derives from ArgSource and so counts as a match for it, while Other stands beside it and does
// not.
class HandlerArgs : public ::testing::Test {
protected:
    HandlerArgs() : capture(1, 7, 7) {
        VT_define_standard_model();
        VT_define_type("ArgSource", "WorkspaceObject", "WorkspaceObject");
        VT_define_type("ArgSourceSub", "ArgSource", "WorkspaceObject");
        VT_define_type("Other", "WorkspaceObject", "WorkspaceObject");
        job = VT_create_job("job", &root);
        task = VT_create_sub_task(root, "do-task");
    }
    // Holds only if each returned array was released, so a test that calls the function directly
    // must pass its result through take() as read() does.
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), 0); }

    // Attaches to the root task unless another task is given. Call order matters when several
    // objects of one type share an attachment type, since the last match is the one used.
    tag_t source(const char* type, int attach_type, tag_t on_task = NULLTAG) {
        tag_t obj = VT_create_workspace_object(type, "source");
        VT_attach(on_task ? on_task : root, obj, attach_type);
        return obj;
    }
    Outcome read(ArgList& args, bool keep = false, const char* alias = nullptr) {
        // Neither start value is a usable result: a count or list left unset by the function would
        // fail the checks in take() or crash there. The null root makes the function look up the
        // root task itself.
        int count = -1;
        char** list = reinterpret_cast<char**>(1);
        tag_t root_out = NULLTAG;
        int status = GetArgumentsFromPrefAndWorkflow(task, &root_out, args.get(), &count, &list, alias, keep);
        EXPECT_EQ(root_out, root);
        return take(status, count, list);
    }
    void set_pref(const char* name, std::initializer_list<const char*> values) {
        std::vector<const char*> v(values);
        VT_set_preference(name, static_cast<int>(v.size()), v.data());
    }

    jolvtest::LogCapture capture;
    tag_t root = NULLTAG;
    tag_t job = NULLTAG;
    tag_t task = NULLTAG;
};

// A preference and a matching attachment exist, so the zero call counts show that they are left
// alone, not that there was nothing to find. An empty list and a null list both give a null array,
// unlike a list holding only generic arguments.
TEST_F(HandlerArgs, WithoutArgumentsNothingIsRead) {
    set_pref("P", {"-args_from_type=ArgSource"});
    source("ArgSource", kReference);
    ArgList none{};
    for (VL_argument_list_s* list : {none.get(), static_cast<VL_argument_list_s*>(nullptr)}) {
        int count = -1;
        char** result = reinterpret_cast<char**>(1);
        tag_t root_out = NULLTAG;
        EXPECT_EQ(GetArgumentsFromPrefAndWorkflow(task, &root_out, list, &count, &result), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(root_out, root);
    }
    EXPECT_EQ(VT_call_count("WKF_setup_parser"), 2) << "the keyword parser is set up all the same";
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 0);
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 0);
    EXPECT_EQ(VT_call_count("WKF_ask_attachments"), 0);
}

TEST_F(HandlerArgs, OwnArgumentsInOrderWithTheirTraces) {
    ArgList args{"-mode=fast", "-flag", "-empty="};
    Outcome out = read(args);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.args, (Texts{"-mode=fast", "-flag", "-empty="}));
    // The trace tells a missing value from an empty one: "-flag" has no equals sign and shows
    // [NULL], "-empty=" shows [].
    const std::string log = capture.log();
    for (const char* line : {"Argument (1): [mode]\tValue = [fast]\n", "Argument (2): [flag]\tValue = [NULL]\n",
                             "Argument (3): [empty]\tValue = []\n", "We have 3 (from 3 normal) args\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(HandlerArgs, ArgumentsFromAPreference) {
    // P1 names P2 in turn. That entry must come back as plain text, and P2's "-never=read" must
    // appear in no result.
    set_pref("P1", {"-x=pref", "-args_from_pref=P2", "-z=1"});
    set_pref("P2", {"-never=read"});
    // Supplies only the type; the attribute rule that needs it comes from the handler's own
    // arguments, so the two sources have to be combined before attributes are read.
    set_pref("P3", {"-args_from_type=ArgSource", "-w=3"});
    tag_t obj = source("ArgSource", kReference);
    VT_set_prop_string(obj, "a", "mode");
    struct Case {
        const char* name;
        ArgList args;
        Texts expected;
    } cases[] = {
        {"an empty value reads nothing", {"-args_from_pref=", "-x=task"}, {"-x=task"}},
        {"the later one counts, the task's first, no nesting",
         {"-x=task", "-args_from_pref=P3", "-args_from_pref=P1"},
         {"-x=task", "-x=pref", "-args_from_pref=P2", "-z=1"}},
        {"the type from the preference", {"-args_from_attrs=a", "-args_from_pref=P3"}, {"-w=3", "-mode"}},
        {"case does not count", {"-ARGS_FROM_PREF=P3", "-Args_From_Attrs=a"}, {"-w=3", "-mode"}},
    };
    for (Case& c : cases) {
        Outcome out = read(c.args);
        EXPECT_EQ(out.status, 0) << c.name;
        EXPECT_EQ(out.args, c.expected) << c.name;
    }
    // Both lines come from the second case: P1 replaces P3, and its 3 values join the single own
    // argument "-x=task", giving 4. The repeated -x is kept twice.
    EXPECT_NE(capture.log().find("Argument FROM PREF (2): [args_from_pref]\tValue = [P2]\n"), std::string::npos);
    EXPECT_NE(capture.log().find("We now have 4 (from 3 preference) args\n"), std::string::npos);
}

// The alias is passed without its dash. The argument is consumed like -args_from_pref: only the
// preference's value comes back.
TEST_F(HandlerArgs, AnAliasNamesThePreferenceToo) {
    set_pref("OLD", {"-y=2"});
    ArgList args{"-source_pref=OLD"};
    EXPECT_EQ(read(args, false, "source_pref").args, (Texts{"-y=2"}));
}

TEST_F(HandlerArgs, AttributeRules) {
    tag_t obj = source("ArgSource", kReference);
    // Two names against three values, so pairing by position can be checked with either side
    // longer: "names;vals" drops the 3, "vals;names" ends in a bare "-3".
    const char* names[] = {"x", "y"};
    const char* values[] = {"1", "2", "3"};
    const char* relations[] = {"r1", "r2"};
    VT_set_prop_string(obj, "a", "mode");
    VT_set_prop_string(obj, "b", "fast");
    // The name already starts with a dash, and no second one is put in front.
    VT_set_prop_string(obj, "dash", "-given");
    VT_set_prop_string(obj, "empty", "");
    VT_set_prop_strings(obj, "names", 2, names);
    VT_set_prop_strings(obj, "vals", 3, values);
    VT_set_prop_strings(obj, "rels", 2, relations);
    VT_set_prop_int(obj, "num", 7);
    struct Case {
        const char* rule;
        Texts expected;
    } cases[] = {
        {"a;b", {"-mode=fast"}},
        {"names;vals", {"-x=1", "-y=2"}},          // values beyond the names are ignored
        {"vals;names", {"-1=x", "-2=y", "-3"}},    // names beyond the values have no value
        {"PREFIX:-relation=;rels", {"-relation=r1", "-relation=r2"}},
        {"PREFIX:relation;rels", {"-relation=r1", "-relation=r2"}},
        {"PREFIX:relation", {}},                   // no value attribute: no argument
        {"a", {"-mode"}},
        {"dash;b", {"-given=fast"}},
        {"empty", {}},                             // a lone "-" is dropped
        {"empty;b", {"-=fast"}},
        {"a;num", {"-mode=7"}},                    // any other value type by its display value
        {"", {}},                                  // an empty rule adds nothing
    };
    for (const Case& c : cases) {
        std::string rule = std::string("-args_from_attrs=") + c.rule;
        ArgList args{"-args_from_type=ArgSource", rule.c_str()};
        Outcome out = read(args);
        EXPECT_EQ(out.status, 0) << c.rule;
        EXPECT_EQ(out.args, c.expected) << c.rule;
    }
    // The type stands behind both rules and still serves them, so rules are applied only once the
    // whole list has been read.
    ArgList several{"-args_from_attrs=a;b", "-args_from_attrs=PREFIX:n;vals", "-args_from_type=ArgSource"};
    EXPECT_EQ(read(several).args, (Texts{"-mode=fast", "-n=1", "-n=2", "-n=3"})) << "rules in their order";
    // One handler argument brings in three rules, so room for rules must not be sized by the
    // handler's argument count. The results are 1 + 3 + 1 = 5 texts.
    set_pref("RULES", {"-args_from_type=ArgSource", "-args_from_attrs=a;b", "-args_from_attrs=PREFIX:n;vals",
                       "-args_from_attrs=a"});
    ArgList from_pref{"-args_from_pref=RULES"};
    EXPECT_EQ(read(from_pref).args, (Texts{"-mode=fast", "-n=1", "-n=2", "-n=3", "-mode"}))
        << "more rules than the handler has arguments";
    ArgList no_type{"-args_from_attrs=a;b", "-k"};
    EXPECT_EQ(read(no_type).args, (Texts{"-k"})) << "a rule without a type is consumed";
}

// Four objects of the same type differ only in where and how they are attached, and each carries
// that place as its value, so the result tells which one was read.
TEST_F(HandlerArgs, AttachmentKinds) {
    VT_set_prop_string(source("ArgSource", kReference), "a", "reference");
    VT_set_prop_string(source("ArgSource", kTarget), "a", "target");
    VT_set_prop_string(source("ArgSource", kSignoff, task), "a", "signoff");
    // A decoy: signoff attachments are taken from the current task, so this value on the root must
    // never appear.
    VT_set_prop_string(source("ArgSource", kSignoff), "a", "root signoff");
    struct Case {
        const char* kind;
        Texts expected;
    } cases[] = {
        {"-args_from_att=target", {"-from=target"}},
        {"-args_from_att=SignOff", {"-from=signoff"}},  // the current task's attachments
        {"-args_from_att=bogus", {"-from=reference"}},
        {"-args_from_att=", {"-from=reference"}},
    };
    for (const Case& c : cases) {
        ArgList args{"-args_from_type=ArgSource", "-args_from_attrs=PREFIX:from;a", c.kind};
        Outcome out = read(args);
        EXPECT_EQ(out.status, 0) << c.kind;
        EXPECT_EQ(out.args, c.expected) << c.kind;
    }
}

// The subtype object is attached after the plain one and wins with "second". The Other object
// comes last of all but is no match, so it does not replace it.
TEST_F(HandlerArgs, TheLastAttachmentOfTheTypeIsUsed) {
    VT_set_prop_string(source("ArgSource", kReference), "a", "first");
    VT_set_prop_string(source("ArgSourceSub", kReference), "a", "second");
    VT_set_prop_string(source("Other", kReference), "a", "other");
    ArgList args{"-args_from_type=ArgSource", "-args_from_attrs=PREFIX:v;a"};
    EXPECT_EQ(read(args).args, (Texts{"-v=second"}));
    const std::string log = capture.log();
    size_t first = log.find("Taking workflow parameters from ");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("Taking workflow parameters from ", first + 1), std::string::npos) << "each match is traced";
    EXPECT_NE(log.find("We now have 1 args (after workflow input)\n"), std::string::npos);
}

TEST_F(HandlerArgs, InternalCallsGoThroughTheCallCheck) {
    tag_t obj = source("ArgSource", kReference);
    VT_set_prop_string(obj, "a", "mode");
    VT_set_prop_string(obj, "b", "fast");
    // The result puts "-k" first although it stands last here: texts from attributes are appended
    // after the handler's own arguments.
    ArgList args{"-args_from_type=ArgSource", "-args_from_attrs=a;b", "-k"};
    EXPECT_EQ(read(args).args, (Texts{"-k", "-mode=fast"}));
    const std::string log = capture.log();
    auto count = [&log](const std::string& text) {
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Funktion:CheckForInternalArgs("), 3) << log;  // one per handler argument
    EXPECT_EQ(count("Funktion:GetAttrValueAsStrings("), 2) << log;  // name and value attribute
}

// With keep set, the generic arguments are returned and still take effect: the type and the rule
// add "-mode" at the end, and the unknown attachment kind "x" falls back to reference.
TEST_F(HandlerArgs, KeptGenericArgumentsStayInPlace) {
    VT_set_prop_string(source("ArgSource", kReference), "a", "mode");
    ArgList args{"-x=1", "-args_from_type=ArgSource", "-args_from_attrs=a", "-args_from_pref=", "-args_from_att=x", "-y"};
    EXPECT_EQ(read(args, true).args, (Texts{"-x=1", "-args_from_type=ArgSource", "-args_from_attrs=a",
                                            "-args_from_pref=", "-args_from_att=x", "-y", "-mode"}));
}

// Both arguments are consumed and there is no rule to add any, which leaves an allocated array
// whose first entry is null. This is the case that take() must release with HPA_free.
TEST_F(HandlerArgs, OnlyGenericArgumentsGiveAnArrayWithoutEntries) {
    ArgList args{"-args_from_type=ArgSource", "-args_from_att=target"};
    Outcome out = read(args);
    EXPECT_EQ(out.status, 0);
    EXPECT_FALSE(out.array_null) << "released with HPA_free (first entry null)";
    EXPECT_TRUE(out.args.empty());
}

TEST_F(HandlerArgs, AFailureHandsOutWhatWasCollected) {
    VT_set_prop_string(source("ArgSource", kReference), "a", "mode");
    {
        // The second lookup fails with 77: "-x=1" is already examined, "-y=2" is still handed out,
        // and "-z=3" is never reached.
        VT_fail_call("QDK_ask_argument_named_value", 2, 77);
        ArgList args{"-x=1", "-y=2", "-z=3"};
        Outcome out = read(args);
        EXPECT_EQ(out.status, 77);
        EXPECT_EQ(out.args, (Texts{"-x=1", "-y=2"})) << "the failing text is taken unexamined, then reading stops";
    }
    {
        set_pref("P", {"-p=1", "-q=2", "-args_from_type=ArgSource"});
        // The handler's two arguments use up lookups 1 and 2. As the preference's values then stay
        // unexamined, its -args_from_type is returned as text instead of being consumed.
        VT_fail_call("QDK_ask_argument_named_value", 3, 78);  // the preference's first value
        ArgList args{"-args_from_pref=P", "-args_from_attrs=a"};
        Outcome out = read(args);
        EXPECT_EQ(out.status, 78);
        EXPECT_EQ(out.args, (Texts{"-p=1", "-q=2", "-args_from_type=ArgSource"})) << "the rest unexamined";
        const std::string log = capture.log();
        for (const char* line : {"Argument FROM PREF (1): [NULL]\tValue = [NULL]\n",
                                 "Argument FROM PREF (3): [NULL]\tValue = [NULL]\n",
                                 "We now have 3 (from 3 preference) args\n"})
            EXPECT_NE(log.find(line), std::string::npos) << "every value is traced\n" << line << log;
    }
    {
        // Fails while the attribute is being read, after the handler's arguments are done, so "-k"
        // is still handed out along with the status.
        VT_fail_call("PRV_ask_value_type", 1, 79);
        ArgList args{"-k", "-args_from_type=ArgSource", "-args_from_attrs=a"};
        Outcome out = read(args);
        EXPECT_EQ(out.status, 79);
        EXPECT_EQ(out.args, (Texts{"-k"}));
    }
}

TEST_F(HandlerArgs, AFailingSetUpReadsNoArgument) {
    struct Case {
        const char* call;
        // The expected count shows the order of the set-up: when the root task lookup fails the
        // parser is not set up at all, and when the parser itself fails it was called once.
        int setup_calls;
    } cases[] = {{"WKF_ask_root_task", 0}, {"WKF_setup_parser", 1}};
    for (const Case& c : cases) {
        VT_reset_call_counts();
        VT_fail_call(c.call, 1, 81);
        ArgList args{"-x=1"};
        // The function is called directly because read() expects the root task to be found. The
        // count must still be set to 0 on failure, or the check in take() fails.
        int count = -1;
        char** list = nullptr;
        tag_t root_out = NULLTAG;
        int status = GetArgumentsFromPrefAndWorkflow(task, &root_out, args.get(), &count, &list);
        Outcome out = take(status, count, list);
        EXPECT_EQ(out.status, 81) << c.call;
        EXPECT_TRUE(out.args.empty()) << c.call;
        EXPECT_EQ(VT_call_count("WKF_setup_parser"), c.setup_calls) << c.call;
        EXPECT_EQ(VT_call_count("QDK_ask_argument_named_value"), 0) << c.call;
    }
}

// The task belongs to the fixture's job, but the root handed in belongs to another. Both roots
// carry a matching source, so "other" proves that attachments are read from the given root.
TEST_F(HandlerArgs, AGivenRootTaskIsUsedUnchanged) {
    tag_t other_root = NULLTAG;
    VT_create_job("other", &other_root);
    tag_t obj = VT_create_workspace_object("ArgSource", "other source");
    VT_set_prop_string(obj, "a", "other");
    VT_attach(other_root, obj, kReference);
    VT_set_prop_string(source("ArgSource", kReference), "a", "own");
    ArgList args{"-args_from_type=ArgSource", "-args_from_attrs=PREFIX:v;a"};
    int count = 0;
    char** list = nullptr;
    // Used as input and output: a set value suppresses the lookup that NULLTAG triggers in read(),
    // and it must come back the same.
    tag_t given = other_root;
    VT_reset_call_counts();
    int status = GetArgumentsFromPrefAndWorkflow(task, &given, args.get(), &count, &list);
    EXPECT_EQ(given, other_root);
    EXPECT_EQ(VT_call_count("WKF_ask_root_task"), 0);
    EXPECT_EQ(take(status, count, list).args, (Texts{"-v=other"}));
}

}  // namespace
