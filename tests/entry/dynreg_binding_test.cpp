// Where the registration files are, the module name rule and binding a section.
#include "dynreg.hpp"
#include "entry_fixture.hpp"

#include <jolv/jolv_entry.h>
#include <jolv/jolv_ini.h>

#include <regex>

using jolvtest::EntryTest;
using jolvtest::in_child;

namespace {

// One row of the table below: four environment values, where null leaves the variable unset, and
// the two paths expected from them.
struct PathCase {
    const char* uxhooks_ini;
    const char* config;
    const char* local;
    const char* svhooks_ini;
    std::string want_ux;
    std::string want_sv;  // "(none)" when libsvhooks.ini is not read
};

// The rows fix the precedence: a file's own variable wins, then JOLV_CONFIG, then JOLV_LOCAL with
// /config added. With none of them set, the user exits path falls back to a dummy name while the
// server exits path is null.
TEST(IniPaths, FollowTheVariablesInOrder) {
    const PathCase cases[] = {
        {"/x/ux.ini", "/c", "/l", "/x/sv.ini", "/x/ux.ini", "/x/sv.ini"},
        {nullptr, "/c", "/l", nullptr, "/c/libuxhooks.ini", "/c/libsvhooks.ini"},
        {nullptr, nullptr, "/l", nullptr, "/l/config/libuxhooks.ini", "/l/config/libsvhooks.ini"},
        {nullptr, nullptr, nullptr, nullptr, "dummy_libuxhooks.ini", "(none)"},
        {"/x/ux.ini", nullptr, nullptr, nullptr, "/x/ux.ini", "(none)"},
        {"/x/ux.ini", nullptr, nullptr, "/x/sv.ini", "/x/ux.ini", "/x/sv.ini"},
    };
    for (const auto& c : cases) {
        // The paths are settled at the first call in a process, so each row runs in a child; in a
        // shared process the second row would still get /x/ux.ini from the first.
        std::string got = in_child([&] {
            jolvtest::clear_jolv_environment();
            jolvtest::TempDir tmp;
            setenv("TEMP", tmp.path().c_str(), 1);
            // A null value is skipped because setenv needs a real string, and an empty value would
            // not be the same as an unset variable.
            auto set = [](const char* name, const char* value) { if (value) setenv(name, value, 1); };
            set("JOLV_LIBUXHOOKS_INI", c.uxhooks_ini);
            set("JOLV_CONFIG", c.config);
            set("JOLV_LOCAL", c.local);
            set("JOLV_LIBSVHOOKS_INI", c.svhooks_ini);
            JOLV_SetLogLevel(1);
            const char* sv = DynRegServerExitsIniPath();
            // Null must be replaced before the strings are joined, since appending a null pointer
            // is undefined. The fourth row thus gives "dummy_libuxhooks.ini|(none)".
            return std::string(DynRegUserExitsIniPath()) + "|" + (sv ? sv : "(none)");
        });
        EXPECT_EQ(got, c.want_ux + "|" + c.want_sv);
    }
}

TEST_F(EntryTest, PathsAreFixedAtTheFirstCallAndLoggedOnce) {
    std::string first = DynRegUserExitsIniPath();
    std::string second = DynRegServerExitsIniPath();
    // Changed only after both paths were asked for, so a path worked out anew at each call could
    // show up as a difference in the next two checks.
    setenv("JOLV_CONFIG", "/elsewhere", 1);
    EXPECT_EQ(DynRegUserExitsIniPath(), first);
    EXPECT_EQ(DynRegServerExitsIniPath(), second);
    EXPECT_EQ(log_count("DYNREG: Libuxhooks used " + dir.file("libuxhooks.ini") + "\n"), 1u) << log();
    EXPECT_EQ(log_count("DYNREG: Libsvhooks used " + dir.file("libsvhooks.ini") + "\n"), 1u) << log();
}

// Runs without a child, so it needs a process in which the user exits path has not been settled
// yet; otherwise the warning would not be printed again.
TEST(IniPaths, NoVariableWarnsOnTheConsole) {
    jolvtest::clear_jolv_environment();
    jolvtest::TempDir tmp;
    setenv("TEMP", tmp.path().c_str(), 1);
    testing::internal::CaptureStdout();
    DynRegUserExitsIniPath();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DYNREG: Warning no libuxhooks.ini found\n");
}

// Only JOLV_LIBUXHOOKS_INI set: the configuration directory is the temporary
// directory, so a libsvhooks.ini planted there is never read.
TEST(IniPaths, ServerExitsFileInTheTemporaryDirectoryIsNotRead) {
    jolvtest::clear_jolv_environment();
    jolvtest::TempDir tmp;
    setenv("TEMP", tmp.path().c_str(), 1);
    setenv("JOLV_LIBUXHOOKS_INI", tmp.file("libuxhooks.ini").c_str(), 1);
    jolvtest::write_file(tmp.file("libsvhooks.ini"),
                         "[AddonSrvModulCheck]\nModul1=evil\n[RSV_register_methods_1]\nName=evil\n");
    JOLV_SetLogLevel(1);
    VT_reset();
    EXPECT_EQ(DynRegServerExitsIniPath(), nullptr);
    // The null path goes straight into the lookup, which must give an empty value and not the
    // Modul1 entry written above.
    EXPECT_EQ(DynRegIniValue("AddonSrvModulCheck", "Modul1", 100, DynRegServerExitsIniPath()), "");
    EXPECT_EQ(JOLV_register_methods(), 0);
    EXPECT_EQ(VT_service_count(), 0);
    std::string log = jolvtest::read_file(JOLV_GetLogFilePath());
    std::string warning = "DYNREG: Warning libsvhooks.ini not read from the temporary directory " + tmp.path() + "\n";
    EXPECT_NE(log.find(warning), std::string::npos) << log;
    // First and last position are equal when the warning occurs once, but also when it is absent
    // (both npos), so the check before this one is needed too.
    EXPECT_EQ(log.find(warning), log.rfind(warning)) << "one warning only";
}

// The expected names follow from this order: cut the name to 100 characters, drop everything from
// the first lower-case ".dll", then add ".so" unless it is there. With 98 letters plus ".dll" the
// cut leaves ".d", which no longer counts as the ending and stays in the name.
TEST(ModuleFileName, DllFormsAndSoReachTheSameFile) {
    const std::pair<std::string, std::string> cases[] = {
        {"libjolv_ue", "libjolv_ue.so"},
        {"libjolv_ue.dll", "libjolv_ue.so"},
        {"libjolv_ue.dllXYZ", "libjolv_ue.so"},
        {"libjolv_ue.so", "libjolv_ue.so"},
        {"libjolv_ue.DLL", "libjolv_ue.DLL.so"},
        {"a.dll.b.dll", "a.so"},
        {std::string(120, 'm'), std::string(100, 'm') + ".so"},
        {std::string(96, 'm') + ".dll", std::string(96, 'm') + ".so"},
        {std::string(98, 'm') + ".dll", std::string(98, 'm') + ".d.so"},  // cut inside ".dll"
    };
    for (const auto& c : cases) EXPECT_EQ(DynRegModuleFileName(c.first.c_str()), c.second) << c.first;
}

// Equal handles show that the three spellings reach one loaded module; a module that cannot be
// found gives null.
TEST_F(EntryTest, BareDllAndSoNamesLoadOneInstance) {
    void* bare = DynRegLoadModule("jolvtest_mod_a");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(DynRegLoadModule("jolvtest_mod_a.dll"), bare);
    EXPECT_EQ(DynRegLoadModule("jolvtest_mod_a.so"), bare);
    EXPECT_EQ(DynRegLoadModule("jolvtest_no_such_module"), nullptr);
}

TEST_F(EntryTest, OwnExportsOnlyCountForTheVersionAndFunctions) {
    // A dlsym lookup on a handle also searches the libraries the module depends on, so a symbol
    // that is found is not necessarily the module's own.
    void* b = DynRegLoadModule("jolvtest_mod_b");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(DynRegCallVersion(b)) << "the JOLV_Version of a linked library is not the module's";
    EXPECT_NE(DynRegModuleExport(b, "jt_b_function"), nullptr);
    EXPECT_EQ(DynRegModuleExport(b, "JOLV_PRINT_VERINFO"), nullptr);
}

TEST_F(EntryTest, SectionBindsItsFunctionAndLogsTheVersionOnce) {
    // The second section has lower-case keys, no ".dll", and is asked for as "s2", so the lookup
    // must ignore case and both sections must end at the same module.
    user_exits("[S1]\nModule=jolvtest_mod_a.dll\nFunction=jt_action_handler\n"
               "[S2]\nmodule=jolvtest_mod_a\nfunction=jt_init_ok\n");
    void* a = DynRegLoadModule("jolvtest_mod_a");
    DynRegFunction f1 = DynRegFindFunction("S1", DynRegUserExitsIniPath());
    DynRegFunction f2 = DynRegFindFunction("s2", DynRegUserExitsIniPath());
    EXPECT_EQ(f1, DynRegModuleExport(a, "jt_action_handler"));
    EXPECT_EQ(f2, DynRegModuleExport(a, "jt_init_ok"));
    // Two sections were bound from the module, yet its version block is logged once. The lines
    // checked next carry the module name as the section spells it, not the resolved file name.
    EXPECT_EQ(log_count("Test module A version block\n"), 1u) << log();
    EXPECT_TRUE(logged("DYNREG: Found Function:jt_action_handler in Module: jolvtest_mod_a.dll\n")) << log();
    EXPECT_TRUE(logged("DYNREG: Found Function:jt_init_ok in Module: jolvtest_mod_a\n")) << log();
}

// One section that must not bind, with a piece of the log text it must leave.
struct BindFailure {
    const char* section_body;
    const char* warning;  // null: no warning at all
};

TEST_F(EntryTest, SectionsThatCannotBeBoundGiveNullAndTheirWarning) {
    const BindFailure cases[] = {
        {"Function=jt_init_ok\n", "Read empty Key:[S] Module\n"},
        {"Module=jolvtest_missing\nFunction=f\n", "*** WARNING: can't load Module: jolvtest_missing\n"},
        {"Module=jolvtest_mod_a\nFunction=jt_nothing\n",
         "*** Warning: can't find Function:jt_nothing< in Module: jolvtest_mod_a<\n"},
        {"Module=jolvtest_mod_b\nFunction=jt_b_missing\n", "*** Warning Module:jolvtest_mod_b no VersionInfo\n"},
        {"Module=jolvtest_mod_a\n", nullptr},
    };
    for (const auto& c : cases) {
        // The row's index, taken from its address in the array, gives each row its own file
        // (case0.ini, case1.ini and so on), so no row reads the section of another.
        std::string ini = dir.file(std::string("case") + std::to_string(&c - cases) + ".ini");
        jolvtest::write_file(ini, std::string("[S]\n") + c.section_body);
        // The log grows over all rows, so only the text added after this point is searched;
        // otherwise a warning from an earlier row could satisfy or spoil a later one.
        size_t before = log().size();
        EXPECT_EQ(DynRegFindFunction("S", ini.c_str()), nullptr) << c.section_body;
        std::string added = log().substr(before);
        if (c.warning) {
            EXPECT_NE(added.find(c.warning), std::string::npos) << added;
        } else {
            // The search is case-sensitive and the messages use both "Warning" and "WARNING",
            // hence two checks.
            EXPECT_EQ(added.find("Warn"), std::string::npos) << added;
            EXPECT_EQ(added.find("WARN"), std::string::npos) << added;
        }
    }
    // The third and the last row both name this module, so the single block also shows that the
    // version is not logged again for a later section.
    EXPECT_EQ(log_count("Test module A version block\n"), 1u) << "loaded, its version called";
}

// A module that does not load: the caller's line stays as it is, and the loader's reason follows on the
// next line at the same level: the library the module misses, the module itself, or a file that is no library.
TEST_F(EntryTest, ModuleThatDoesNotLoadIsFollowedByTheLoadersReason) {
    // The file exists, so the loader can open it and fails on its content instead. The third case
    // names it without ".so", which the module name rule adds.
    const std::string not_a_library = dir.file("notalib.so");
    jolvtest::write_file(not_a_library, "no library, a text\n");
    struct Case {
        std::string module, reason;
    };
    const Case cases[] = {
        {"jolvtest_needs_gone", "jolvtest_gone.so: cannot open shared object file: No such file or directory"},
        {"jolvtest_missing", "jolvtest_missing.so: cannot open shared object file: No such file or directory"},
        {dir.file("notalib"), not_a_library + ": "},  // then the loader's words for what it found
    };
    JOLV_SetLogLevel(JOLV_LEVEL_WARNING);  // the level of both lines: a reason below it would be missing
    for (const Case& c : cases) {
        const std::string ini = dir.file("reason" + std::to_string(&c - cases) + ".ini");
        jolvtest::write_file(ini, "[S]\nModule=" + c.module + "\nFunction=f\n");
        EXPECT_EQ(DynRegFindFunction("S", ini.c_str()), nullptr);
        // The same module is tried by a second caller whose line is spelled "Warning" where the
        // binding writes "WARNING"; the loop below looks for the reason after each.
        DynRegModulCheck(c.module.c_str());
        for (const char* line : {"*** WARNING: can't load Module: ", "*** Warning: can't load Module: "}) {
            const std::string next = line_after(line + c.module + "\n");
            // rfind with position 0 tests only the start of the line, so the loader's own words
            // may follow the expected prefix.
            EXPECT_EQ(next.rfind("*** Reason: " + c.reason, 0), 0u) << line << c.module << "\n" << log();
            // The only newline must be the last character. An empty string would pass as well, as
            // npos equals 0 - 1 in size_t, but the check above already fails for it.
            EXPECT_EQ(next.find('\n'), next.size() - 1) << "one line: " << next;
        }
    }
}

// A missing version costs only a warning, unlike a missing function, which gives null.
TEST_F(EntryTest, ModuleWithoutVersionStillBindsItsFunction) {
    user_exits("[S]\nModule=jolvtest_mod_b\nFunction=jt_b_function\n");
    EXPECT_NE(DynRegFindFunction("S", DynRegUserExitsIniPath()), nullptr);
    EXPECT_TRUE(logged("*** Warning Module:jolvtest_mod_b no VersionInfo\n")) << log();
}

// The banners of the four libraries, with their own spacing, once per process.
TEST_F(EntryTest, VersionBlocksOfTheSuiteLibraries) {
    // The patterns cover the whole block, spacing included, and three of them count their entries
    // (25, 18 and 13), so adding or removing an entry in those libraries means changing the number
    // here. The date allows several spaces before the day, since __DATE__ pads a one-digit day.
    const std::pair<const char*, std::string> cases[] = {
        {"libjolv_wkf", R"(JOLV Workflow Handlers             \(V11\.2\.2\.1\)  \w+ +\d+ \d{4} \d\d:\d\d:\d\d\n)"
                        R"((   JOLV-AH-[\w-]+ +\(V[0-9.]+\)\n)*\n(   JOLV-RH-\w+ +\(V[0-9.]+\)\n)*\n)"
                        R"((   JOLV-AH-PackAndResequenceBom +\(V[0-9.]+\)\n)?\n)"},
        {"libjolv_ue.dll", R"(JOLV Custom Actions                \(V11\.2\.2\.1\)  \w+ +\d+ \d{4} \d\d:\d\d:\d\d\n)"
                           R"((   JOLV_\w+ +\(V[0-9.]+\)\n){25})"},
        {"libjolv_rtp", R"(JOLV Runtime Property                 \(V10\.1\.5\.1\) \w+ +\d+ \d{4} \d\d:\d\d:\d\d\n)"
                        R"((   RTP [A-Za-z ]+ +\(V[0-9.]+\)\n){18}\n)"},
        {"libjolv_se.so", R"(JOLV Server Exits                   \(V10\.1\.5\.1\)  \w+ +\d+ \d{4} \d\d:\d\d:\d\d\n)"
                          R"((   JOLV_\w+ +\(V[0-9.]+\)\n){13}\n)"},
    };
    JOLV_TRACE("start\n");
    for (const auto& c : cases) {
        void* module = DynRegLoadModule(c.first);
        ASSERT_NE(module, nullptr) << c.first;
        size_t before = log().size();
        EXPECT_TRUE(DynRegCallVersion(module));
        // The second call must succeed too but write nothing: regex_match below has to cover all
        // the added text, so a repeated block would fail it.
        EXPECT_TRUE(DynRegCallVersion(module));
        std::string added = log().substr(before);
        EXPECT_TRUE(std::regex_match(added, std::regex(c.second))) << c.first << ":\n" << added;
    }
}

}  // namespace
