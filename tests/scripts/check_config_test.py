#!/usr/bin/env python3
"""scripts/check-config on small trees: a handler, service or export the reference does not name fails the
check, and each way a handler reads an argument name is found."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-config")

HEADER = """#pragma once
#include <jolv/jolv_export.h>
JOLV_C_API int JOLV_AH_fix(WKF_action_message_t msg);
JOLV_C_API int JOLV_AH_other(WKF_action_message_t msg);
"""

HANDLER = """// The fixture's handlers.
#include <jolv/jolv_fix.h>
#include <cstring>

namespace {
struct Rule {
    const char* name;
    int width;
};
const Rule kRules[] = {{"depth", 1}};
bool is(const char* name, const char* word) { return strcasecmp(name, word) == 0; }

int store(const char* name, const char* value) {
    if (strcasecmp(name, "relation") == 0) return 0;
    if (strncasecmp(name, "typ", 3) == 0) return 0;
    for (const Rule& r : kRules)
        if (is(name, r.name)) return 0;
    return 1;
}
}  // namespace

int JOLV_AH_fix(WKF_action_message_t msg) {
    HandlerArguments args;
    return read_each_argument(msg, &args, store);
}
"""

OTHER = """// The other handler.
#include <jolv/jolv_fix.h>

int JOLV_AH_other(WKF_action_message_t msg) {
    HandlerArguments args;
    return read_each_argument(msg, &args, [](const char* name, const char*) { return !is(name, "mode"); });
}
"""

UX_INI = """[WKF_register_action_handler_1]
Handler=JOLV-AH-fix
Module=libjolv_wkf
Function=JOLV_AH_fix

[WKF_register_action_handler_2]
Handler=JOLV-AH-other
Module=libjolv_wkf
Function=JOLV_AH_other
"""

SV_INI = """[RSV_register_methods_1]
Name=JOLV_Svc
Module=libjolv_se
Function=JOLV_Svc
"""

SE_HEADER = """#pragma once
#include <jolv/jolv_export.h>
JOLV_C_API int JOLV_Svc(void* return_value);
JOLV_C_API void JOLV_Version(void);
"""

SE_SOURCE = """#include <jolv/jolv_se.h>
int JOLV_Svc(void* return_value) { return 0; }
"""

PAGE = """# Fixture

### `JOLV-AH-fix`

Library `libjolv_wkf`, function `JOLV_AH_fix`, in `libjolv_wkf/src/jolv_ah_fix.cpp`.

| argument | value | default | required | what it changes | falls back to |
|---|---|---|---|---|---|
| `-relation=` | a type | | no | | |
| `-depth=` | a number | | no | | |
| `-types=` | types | | no | | |

### `JOLV-AH-other`

Library `libjolv_wkf`, function `JOLV_AH_other`, in `libjolv_wkf/src/jolv_ah_other.cpp`.

| argument | value | default | required | what it changes | falls back to |
|---|---|---|---|---|---|
| `-mode=` | a word | | no | | |

### `JOLV_Svc`

Library `libjolv_se`, function `JOLV_Svc`, in `server_exits/src/jolv_svc.cpp`.
"""


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


def fixture(root, **changes):
    files = {
        "docs/configuration.md": "# Configuration\n",
        "docs/reference/README.md": "# Reference\n",
        "docs/reference/page.md": PAGE,
        "libjolv_wkf/include/jolv/jolv_fix.h": HEADER,
        "libjolv_wkf/src/jolv_ah_fix.cpp": HANDLER,
        "libjolv_wkf/src/jolv_ah_other.cpp": OTHER,
        "server_exits/include/jolv/jolv_se.h": SE_HEADER,
        "server_exits/src/jolv_svc.cpp": SE_SOURCE,
        "demo/libuxhooks.ini": UX_INI,
        "demo/libsvhooks.ini": SV_INI,
    }
    for path, edit in changes.items():
        path = path.replace("__", "/")
        files[path] = edit(files.get(path, "")) if callable(edit) else edit
    for path, text in files.items():
        write(root, path, text)


def run(root, *options):
    done = subprocess.run([sys.executable, SCRIPT, *options, root], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class replace:
    """An edit of a fixture file: each old text (which must be there) replaced by its new one."""
    def __init__(self, old, new):
        self.pairs = [(old, new)]

    def edit_also(self, old, new):
        self.pairs.append((old, new))
        return self

    def __call__(self, text):
        for old, new in self.pairs:
            assert old in text, old
            text = text.replace(old, new)
        return text


class CheckConfigReference(unittest.TestCase):
    def check(self, changes, expect_ok, expect_text=None):
        with tempfile.TemporaryDirectory() as root:
            fixture(root, **changes)
            rc, out = run(root)
        self.assertEqual(rc == 0, expect_ok, out)
        if expect_text:
            self.assertIn(expect_text, out)

    def test_documented_tree_passes(self):
        self.check({}, True)

    def test_undocumented_reads_fail(self):
        cases = [
            ("a literal compared with the name",
             {"libjolv_wkf/src/jolv_ah_fix.cpp": replace('    return 1;\n}', '    if (std::strcmp(name, "stop") == 0) return 0;\n    return 1;\n}')},
             "argument -stop of JOLV-AH-fix"),
            ("a row of the table a loop runs over",
             {"libjolv_wkf/src/jolv_ah_fix.cpp": replace('{{"depth", 1}}', '{{"depth", 1}, {"width", 2}}')},
             "argument -width of JOLV-AH-fix"),
            ("a literal list a loop runs over",
             {"libjolv_wkf/src/jolv_ah_fix.cpp": replace(
                 '    return 1;\n}', '    for (const char* n : {"left", "right"})\n        if (is(name, n)) return 0;\n    return 1;\n}')},
             "argument -right of JOLV-AH-fix"),
            ("a name compared with ==",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace('!is(name, "mode")', 'std::string(name) == "mode" || name == "level"')},
             "argument -level of JOLV-AH-other"),
            ("a name split into a variable of the source's own",
             {"libjolv_wkf/src/jolv_fix_helper.cpp":
              '// arguments: JOLV-AH-fix\n#include <x.h>\nvoid f(const char* text) {\n    char *flag, *v;\n'
              '    QDK_ask_argument_named_value(text, &flag, &v);\n    if (!strcmp(flag, "quiet")) g();\n}\n'},
             "argument -quiet of JOLV-AH-fix"),
            ("an argument named only in another handler's section",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace('"mode"', '"relation"')},
             "argument -relation of JOLV-AH-other"),
            ("a prefix no documented argument starts with",
             {"docs/reference/page.md": replace("`-types=`", "`-kinds=`")},
             "argument -typ... of JOLV-AH-fix"),
            ("a name the check cannot tell",
             {"libjolv_wkf/src/jolv_ah_fix.cpp": replace('    return 1;\n}', '    if (is(name, kind_name())) return 0;\n    return 1;\n}')},
             "cannot be told"),
            ("a reader callback naming the name otherwise",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace(
                 '[](const char* name, const char*) { return !is(name, "mode"); }',
                 '[&](const char* key, const char*) { return std::strcmp(key, "mode") && std::strcmp(key, "level"); }')},
             "argument -level of JOLV-AH-other"),
            ("a function of the source handed to the reader",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace(
                 'int JOLV_AH_other', 'int take(const char* arg, const char* v) { return strcasecmp(arg, "level"); }\n'
                 'int JOLV_AH_other').edit_also(
                 '[](const char* name, const char*) { return !is(name, "mode"); }', 'take')},
             "argument -level of JOLV-AH-other"),
            ("a helper the callback hands the name to",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace(
                 'int JOLV_AH_other', 'int take(const char* v, const char* word) { return strcmp(word, "level"); }\n'
                 'int JOLV_AH_other').edit_also('return !is(name, "mode");', 'return take(value, name);')},
             "argument -level of JOLV-AH-other"),
            ("a literal before the name",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace('!is(name, "mode")', '!is(name, "mode") || !strcmp("level", name)')},
             "argument -level of JOLV-AH-other"),
            ("a local copy of the name",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace(
                 '{ return !is(name, "mode"); }', '{\n        std::string n = name;\n        return n == "level" || !is(name, "mode");\n    }')},
             "argument -level of JOLV-AH-other"),
            ("a reader callback whose name variable cannot be told",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace('[](const char* name, const char*) { return !is(name, "mode"); }',
                                                           'visitor')},
             "callback visitor handed to read_each_argument cannot be told"),
            ("a getter given a named constant",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace(
                 '    HandlerArguments args;', '    constexpr const char kLevel[] = "level";\n'
                 '    bool deep = parser.getParameterBool(kLevel, false);\n    HandlerArguments args;')},
             "argument -level of JOLV-AH-other"),
            ("JOLV_getAHHandlerArgument given a named constant",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace(
                 '    HandlerArguments args;', '    const char* const kLevel = "level";\n'
                 '    JOLV_getAHHandlerArgument(&msg, kLevel, value, false);\n    HandlerArguments args;')},
             "argument -level of JOLV-AH-other"),
            ("a getter whose name cannot be told",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace(
                 '    HandlerArguments args;', '    int depth = parser.getParameterInt(chosen_name(), 0);\n    HandlerArguments args;')},
             "getParameterInt(chosen_name() ...) reads cannot be told"),
            ("a helper source that reads arguments for no handler it names",
             {"libjolv_wkf/src/jolv_fix_helper.cpp": '#include <x.h>\nint f(const char* name) { return strcmp(name, "extra"); }\n'},
             "defines no handler"),
        ]
        for what, changes, text in cases:
            with self.subTest(what):
                self.check(changes, False, text)

    def test_markers_tell_what_the_scanner_cannot(self):
        cases = [
            ("a caller-named comparison",
             {"libjolv_wkf/src/jolv_ah_fix.cpp": replace(
                 '    return 1;\n}', '    // arguments: caller\n    if (is(name, kind_name())) return 0;\n    return 1;\n}')}),
            ("a callback handed on, which the caller names",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace(
                 '    return read_each_argument(msg, &args, [](const char* name, const char*) { return !is(name, "mode"); });',
                 '    // arguments: caller\n    return read_each_argument(msg, &args, visit);')}),
            ("a helper source given its handler",
             {"libjolv_wkf/src/jolv_fix_helper.cpp":
              '// arguments: JOLV-AH-fix\n#include <x.h>\nint f(const char* name) { return strcmp(name, "depth"); }\n'}),
        ]
        for what, changes in cases:
            with self.subTest(what):
                self.check(changes, True)
        # A marker names the handler only: an argument read in that source is still checked.
        self.check({"libjolv_wkf/src/jolv_fix_helper.cpp":
                    '// arguments: JOLV-AH-fix\n#include <x.h>\nint f(const char* name) { return strcmp(name, "hidden"); }\n'},
                   False, "argument -hidden of JOLV-AH-fix")

    def test_handler_no_row_binds_is_checked_in_the_section_naming_it(self):
        third = ('#include <jolv/jolv_fix.h>\nint JOLV_AH_third(WKF_action_message_t msg) {\n    HandlerArguments args;\n'
                 '    return read_each_argument(msg, &args, [](const char* name, const char*) { return strcmp(name, "level"); });\n}\n')
        section = ("\n### `JOLV-AH-third`\n\nLibrary `libjolv_wkf`, function `JOLV_AH_third`, in `libjolv_wkf/src/jolv_ah_third.cpp`.\n\n"
                   "| argument | value | default | required | what it changes | falls back to |\n|---|---|---|---|---|---|\n"
                   "| `-%s=` | a word | | no | | |\n")
        cases = [
            ("its section lists the argument", section % "level", True, None),
            ("its section lacks the argument", section % "depth", False, "argument -level of JOLV-AH-third"),
            ("no section names the function", "\nThe function `JOLV_AH_third` is kept for old rows.\n", False,
             "handler function JOLV_AH_third is bound by no row"),
        ]
        for what, page, ok, text in cases:
            with self.subTest(what):
                self.check({"libjolv_wkf/include/jolv/jolv_fix.h": lambda t: t + "JOLV_C_API int JOLV_AH_third(WKF_action_message_t msg);\n",
                            "libjolv_wkf/src/jolv_ah_third.cpp": third,
                            "docs/reference/page.md": lambda t, page=page: t + page}, ok, text)

    def test_unnamed_registrations_fail(self):
        cases = [
            ("an export no page names",
             {"server_exits/include/jolv/jolv_se.h": lambda t: t + "JOLV_C_API int JOLV_NewExit(void* m);\n"},
             "exported function JOLV_NewExit"),
            ("a handler row without a section",
             {"demo/libuxhooks.ini": lambda t: t + "\n[WKF_register_action_handler_3]\nHandler=JOLV-AH-third\n"
                                                   "Module=libjolv_wkf\nFunction=JOLV_AH_fix\n"},
             "handler JOLV-AH-third has no section"),
            ("a service row without a section",
             {"docs/reference/page.md": replace("### `JOLV_Svc`", "Service `JOLV_Svc`:")},
             "service JOLV_Svc has no section"),
            ("a handler of the version block without a section",
             {"libjolv_wkf/src/jolv_wkf_version.cpp":
              'const char* const kLines[] = {"   JOLV-AH-listed   (V1.0.0)\\n", nullptr};\n'},
             "handler JOLV-AH-listed has no section"),
        ]
        for what, changes, text in cases:
            with self.subTest(what):
                self.check(changes, False, text)

    def test_sections_keep_the_shared_layout(self):
        cases = [
            ("a level-3 heading of plain words",
             {"docs/reference/page.md": lambda t: t + "\n### Notes\n\nText.\n"},
             "holds only names in backticks: Notes"),
            ("a function other than the one the rows bind",
             {"docs/reference/page.md": replace("function `JOLV_AH_other`", "function `JOLV_AH_fix`")},
             "function `JOLV_AH_other`"),
            ("a first line without its source",
             {"docs/reference/page.md": replace(", in `libjolv_wkf/src/jolv_ah_other.cpp`.", ".")},
             "names the source: \"Library `<library>`, function `JOLV_AH_other`, in `<path>`.\""),
            ("a source that is no file",
             {"docs/reference/page.md": replace("src/jolv_ah_other.cpp`", "src/jolv_ah_gone.cpp`")},
             "source libjolv_wkf/src/jolv_ah_gone.cpp named for JOLV_AH_other is no file"),
            ("a source that only declares the function",
             {"docs/reference/page.md": replace("in `libjolv_wkf/src/jolv_ah_other.cpp`",
                                                "in `libjolv_wkf/include/jolv/jolv_fix.h`")},
             "function JOLV_AH_other is defined in none of `libjolv_wkf/include/jolv/jolv_fix.h`"),
            ("a source that defines another function",
             {"docs/reference/page.md": replace("in `libjolv_wkf/src/jolv_ah_other.cpp`",
                                                "in `libjolv_wkf/src/jolv_ah_fix.cpp`")},
             "function JOLV_AH_other is defined in none of `libjolv_wkf/src/jolv_ah_fix.cpp`"),
            ("a handler's section without its argument table",
             {"docs/reference/page.md": replace("| argument | value | default | required | what it changes | falls back to |\n|---|---|---|---|---|---|\n| `-mode=`", "| `-mode=`")},
             "has the table"),
        ]
        for what, changes, text in cases:
            with self.subTest(what):
                self.check(changes, False, text)

    def test_list_names_what_the_reference_must_hold(self):
        with tempfile.TemporaryDirectory() as root:
            fixture(root)
            rc, out = run(root, "--list")
        self.assertEqual(rc, 0, out)
        for line in ("handler  JOLV-AH-fix", "service  JOLV_Svc", "argument  depth  JOLV-AH-fix",
                     "argument  typ...  JOLV-AH-fix", "argument  mode  JOLV-AH-other", "export  JOLV_Svc"):
            self.assertIn(line, out)
        self.assertNotIn("export  JOLV_Version", out)


class CheckConfigFoldersAndDecisions(unittest.TestCase):
    """The settings scan reads every folder of scripts/source-folders; decision ids are given once and cited ids
    exist."""

    @staticmethod
    def did(number, tag="FX"):
        """A decision id of the fixture (built here, so this file cites no id of the suite's own)."""
        return "D-%s-%03d" % (tag, number)

    def decisions(self):
        return "# Fixture\n\n- **%s** One choice.\n- **%s** (issue 7) Another,\n  on two lines.\n" % (
            self.did(1), self.did(2))

    def check(self, changes, expect_ok, expect_text=None):
        with tempfile.TemporaryDirectory() as root:
            fixture(root, **changes)
            rc, out = run(root)
        self.assertEqual(rc == 0, expect_ok, out)
        if expect_text:
            self.assertIn(expect_text, out)

    def test_a_setting_read_in_any_source_folder_must_be_documented(self):
        reader = '#include <cstdlib>\nconst char* level() { return std::getenv("JOLV_FIX_LEVEL"); }\n'
        for folder in ("named_counter/src", "job_item/src", "delete_backup/src", "standalone/qdk"):
            with self.subTest(folder):
                self.check({folder + "/reader.cpp": reader}, False,
                           "environment variable JOLV_FIX_LEVEL is not in docs/configuration.md")
                self.check({folder + "/reader.cpp": reader,
                            "docs/configuration.md": "# Configuration\n\n`JOLV_FIX_LEVEL`: the level.\n"}, True)

    def test_cited_decisions_exist_and_each_id_is_given_once(self):
        cited = "// Decision %s: the name is taken with O_EXCL.\nint f();\n"
        cases = [
            ("ids given and cited", {"libjolv_wkf/src/cited.cpp": cited % self.did(2)}, True, None),
            ("a cited id no entry gives", {"libjolv_wkf/src/cited.cpp": cited % self.did(3)}, False,
             "libjolv_wkf/src/cited.cpp:1: decision %s is cited but no entry" % self.did(3)),
            ("an id cited in a page",
             {"docs/reference/page.md": lambda t: t + "\nSee decision %s.\n" % self.did(9)}, False,
             "decision %s is cited" % self.did(9)),
            ("an id given twice", {"docs/decisions/other.md": "# Other\n\n- **%s** A third.\n" % self.did(1)}, False,
             "decision %s is given 2 times" % self.did(1)),
            ("an entry replaced by one that exists",
             {"docs/decisions/other.md": "# Other\n\n- **%s** Old form, replaced by\n  %s.\n" % (
                 self.did(4), self.did(2))}, True, None),
            ("an entry replaced by an id no entry gives",
             {"docs/decisions/other.md": "# Other\n\n- **%s** Old form. Replaced by\n  %s.\n" % (
                 self.did(4), self.did(8))}, False,
             "docs/decisions/other.md:4: decision entry is replaced by %s, which no entry" % self.did(8)),
            ("a replacement whose id is cut short",
             {"docs/decisions/other.md": "# Other\n\n- **%s** Old form, replaced by D-FX-02.\n" % self.did(4)},
             False, "decision entry is replaced by D-FX-02, which no entry"),
            ("an entry replaced by itself",
             {"docs/decisions/other.md": "# Other\n\n- **%s** Old form, replaced by %s.\n" % (
                 self.did(4), self.did(4))}, False, "decision %s is replaced by itself" % self.did(4)),
        ]
        for what, changes, ok, text in cases:
            with self.subTest(what):
                changes = dict(changes)
                changes["docs/decisions/fixture.md"] = self.decisions()
                self.check(changes, ok, text)

    def test_next_id_follows_the_highest_of_its_tag(self):
        with tempfile.TemporaryDirectory() as root:
            fixture(root, **{"docs/decisions/fixture.md": self.decisions()})
            self.assertEqual(run(root, "--next-id", "FX"), (0, self.did(3) + "\n"))
            self.assertEqual(run(root, "--next-id", "NEW"), (0, self.did(1, "NEW") + "\n"))
GUARDED_SE = """#include <jolv/jolv_guard.h>
#include <jolv/jolv_se.h>

#define SE_EXIT(function, value) \\
    JOLV_SERVICE_DOOR(int function(void*)) { return value; } JOLV_SERVICE_END

SE_EXIT(JOLV_Svc, 0)

JOLV_TOOLKIT_DOOR(void JOLV_Version(void)) {
    JOLV_PRINT_VERINFO("se {\\n");
} JOLV_TOOLKIT_END_VOID
"""


def guarded(fixture_files):
    """The fixture's handler sources written with their kinds' doors."""
    return {
        "libjolv_wkf/src/jolv_ah_fix.cpp": replace("int JOLV_AH_fix(WKF_action_message_t msg) {",
                                                   "JOLV_ACTION_HANDLER(JOLV_AH_fix, msg) {"),
        "libjolv_wkf/src/jolv_ah_other.cpp": replace("int JOLV_AH_other(WKF_action_message_t msg) {",
                                                     "JOLV_ACTION_HANDLER_OWN_TRACE(JOLV_AH_other,\n    msg) {"),
        "server_exits/src/jolv_svc.cpp": GUARDED_SE,
        **fixture_files,
    }


class CheckConfigGuards(unittest.TestCase):
    def guards(self, changes):
        with tempfile.TemporaryDirectory() as root:
            fixture(root, **changes)
            return run(root, "--guards")

    def test_exports_behind_the_guard_pass(self):
        rc, out = self.guards(guarded({}))
        self.assertEqual(rc, 0, out)
        self.assertIn("all 4 exported functions are behind the guard", out)
        # a C source keeps the plain form: C throws nothing
        rc, out = self.guards(guarded({"toolkit/include/jolv/jolv_c.h": "JOLV_C_API int JOLV_c(void);\n",
                                       "toolkit/src/c_side.c": "int JOLV_c(void) {\n    return 0;\n}\n"}))
        self.assertEqual(rc, 0, out)

    def test_an_export_without_the_guard_fails(self):
        cases = [
            ("a handler written plainly", {"libjolv_wkf/src/jolv_ah_other.cpp": OTHER},
             "libjolv_wkf/src/jolv_ah_other.cpp:4: exported function JOLV_AH_other is not behind the guard"),
            ("a macro that defines an export without it",
             {"server_exits/src/jolv_svc.cpp": replace("JOLV_SERVICE_DOOR(int function(void*)) { return value; } JOLV_SERVICE_END",
                                                      "JOLV_C_API int function(void*) { return value; }")(GUARDED_SE)},
             "exported function JOLV_Svc is not behind the guard"),
            ("an export of the base tool", {"base_tool/include/jolv/jolv_b.h": "JOLV_C_API int JOLV_b(void);\n",
                                            "base_tool/src/b.cpp": "int\nJOLV_b(void) {\n    return 0;\n}\n"},
             "base_tool/src/b.cpp:2: exported function JOLV_b is not behind the guard"),
            ("an export defined where the check cannot see it",
             {"toolkit/include/jolv/jolv_t.h": "JOLV_C_API int JOLV_t(void);\n"},
             "exported function JOLV_t: no definition found"),
            ("an export written only in a source, extern \"C\" first",
             {"toolkit/src/t.cpp": 'extern "C" JOLV_API int JOLV_t(int a) {\n    return a;\n}\n'},
             "toolkit/src/t.cpp:1: exported function JOLV_t is not behind the guard"),
            ("an export written only in a source with the attribute spelled out",
             {"toolkit/src/t.cpp": 'extern "C" __attribute__((visibility("default"))) int JOLV_t(int a) {\n'
                                   '    return a;\n}\n'},
             "toolkit/src/t.cpp:1: exported function JOLV_t is not behind the guard"),
        ]
        for what, changes, text in cases:
            with self.subTest(what):
                rc, out = self.guards(guarded(changes))
                self.assertEqual(rc, 1, out)
                self.assertIn(text, out)
                self.assertEqual(out.count("not behind the guard") + out.count("no definition found"), 1, out)

    def test_a_door_is_written_and_closed_as_its_declared_kind(self):
        cases = [
            ("a service closed with a toolkit export's answer",
             {"server_exits/src/jolv_svc.cpp": replace("{ return value; } JOLV_SERVICE_END",
                                                      "{ return value; } JOLV_TOOLKIT_END(0)")(GUARDED_SE)},
             "exported function JOLV_Svc is opened as a service and closed with JOLV_TOOLKIT_END"),
            ("an action handler answering success after memory ran out",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace(
                 "int JOLV_AH_other(WKF_action_message_t msg) {",
                 "JOLV_TOOLKIT_DOOR(int JOLV_AH_other(WKF_action_message_t msg)) {").edit_also(
                 '"mode"); });\n}', '"mode"); });\n} JOLV_TOOLKIT_END(0)')},
             "exported function JOLV_AH_other is an action handler but written as a toolkit export door; its door is "
             "JOLV_ACTION_HANDLER"),
            ("a handler in the plain form",
             {"libjolv_wkf/src/jolv_ah_other.cpp": replace(
                 "int JOLV_AH_other(WKF_action_message_t msg) {",
                 "int JOLV_AH_other(WKF_action_message_t msg) JOLV_GUARD {").edit_also(
                 '"mode"); });\n}', '"mode"); });\n} JOLV_GUARD_VALUE(0)')},
             "exported function JOLV_AH_other (an action handler) is written in the plain form"),
            ("a base-tool export opened as a service",
             {"base_tool/include/jolv/jolv_b.h": "JOLV_C_API int JOLV_b(int a);\n",
              "base_tool/src/b.cpp": "JOLV_SERVICE_DOOR(int JOLV_b(int a)) {\n    return a;\n} JOLV_SERVICE_END\n"},
             "exported function JOLV_b is a base-tool export but written as a service door"),
        ]
        for what, changes, text in cases:
            with self.subTest(what):
                rc, out = self.guards(guarded(changes))
                self.assertEqual(rc, 1, out)
                self.assertIn(text, out)
                self.assertEqual(out.count("exported function "), 1, out)


CATALOGUE = """// The fixture's catalogue; JOLV_PATH_TOO_LONG is 2010.
#pragma once
namespace jolv {
namespace code {
constexpr int kGeneralError = 2010;
constexpr int kNoTargets = 33030;
constexpr int kFixOwn = 919001;
}  // namespace code
}  // namespace jolv
"""

NAMING = """#include <jolv/jolv_codes.h>
// 33030 when the job has no target; a buffer of 1024 is no code.
namespace {
using jolv::code::kNoTargets;
constexpr int kBuffer = 1024;
const char* const kText = "return 33030;";
}  // namespace
int targets(int count) { return count == 0 ? kNoTargets : kBuffer; }
"""


class CheckConfigCodes(unittest.TestCase):
    """A code of the catalogue declared, defined or written bare in a source of the suite fails --codes; naming it
    from the catalogue, a constant of another value, a listed public macro, comments and texts pass."""

    def codes(self, changes):
        with tempfile.TemporaryDirectory() as root:
            files = {"base_tool/include/jolv/jolv_codes.h": CATALOGUE, "libjolv_wkf/src/naming.cpp": NAMING,
                     "toolkit/include/jolv/jolv_filenames.h": "#pragma once\n#define JOLV_PATH_TOO_LONG 2010\n"}
            files.update(changes)
            fixture(root, **{path.replace("/", "__"): text for path, text in files.items()})
            return run(root, "--codes")

    def test_codes_named_from_the_catalogue_pass(self):
        rc, out = self.codes({})
        self.assertEqual(rc, 0, out)
        self.assertIn("all 3 codes of the catalogue are named from it", out)

    def test_a_code_declared_outside_the_catalogue_fails(self):
        cases = [
            ("a constant of its own", "libjolv_wkf/src/own.cpp", "namespace {\nconstexpr int kNoTargets = 33030;\n}\n",
             "libjolv_wkf/src/own.cpp:2: constant kNoTargets: code 33030 is declared in the catalogue as kNoTargets"),
            ("another name in a comma list", "toolkit/src/own.cpp",
             "const int kWidth = 4, kTargetNotAttached = 33030;\n",
             "toolkit/src/own.cpp:1: constant kTargetNotAttached: code 33030"),
            ("a static member of the suite's own code", "server_exits/src/own.hpp",
             "struct S {\n    static constexpr unsigned kOwn = 919001u;\n};\n",
             "server_exits/src/own.hpp:2: constant kOwn"),
            ("a folder every scan reads", "named_counter/src/own.cpp", "const long kGeneral = 2010;\n",
             "named_counter/src/own.cpp:1: constant kGeneral: code 2010"),
            ("a macro the catalogue does not list", "job_item/own.h", "#define JOB_NO_TARGETS 33030\n",
             "job_item/own.h:1: macro JOB_NO_TARGETS: code 33030"),
            ("a bare status stored", "libjolv_ue/src/own.cpp",
             "void f() {\n    DGN_store_error(DGN_severity_error, 33030);\n}\n",
             "libjolv_ue/src/own.cpp:2: a bare status"),
            ("a bare status returned", "libjolv_ue/src/own.cpp", "int f(bool ok) { return ok ? 0 : 2010; }\n",
             "libjolv_ue/src/own.cpp:1: a bare status: code 2010"),
            ("a bare status compared", "libjolv_rtp/src/own.cpp", "bool f(int status) { return status != 919001; }\n",
             "libjolv_rtp/src/own.cpp:1: a bare status: code 919001"),
            ("a bare case label", "delete_backup/src/own.cpp",
             "int f(int status) {\n    switch (status) {\n    case 33030: return 0;\n    }\n    return 1;\n}\n",
             "delete_backup/src/own.cpp:3: a bare status: code 33030"),
        ]
        for what, path, text, expected in cases:
            with self.subTest(what):
                rc, out = self.codes({path: text})
                self.assertEqual(rc, 1, out)
                self.assertIn(expected, out)
                self.assertIn("check-config: 1 code(s) declared or written outside the catalogue", out)

    def test_a_tree_without_the_catalogue_fails(self):
        rc, out = self.codes({"base_tool/include/jolv/jolv_codes.h": "#pragma once\n"})
        self.assertEqual(rc, 1, out)
        self.assertIn("the catalogue of codes is missing or declares none", out)


ASCII_CASE = """// The fixture's own compare: the ASCII helpers, and names of the C library only in comments and texts.
#include <jolv/jolv_text.h>
// Not strcasecmp(a, b), which follows the locale.
bool same(const char* a, const char* b) { return jolv::iequals(a, b); }
const char* const kText = "tolower(c)";
char lower(char c) { return jolv::ascii_lower(c); }
"""


class CheckConfigOwners(unittest.TestCase):
    """A case-blind comparison or case conversion of the C library in a source of the suite or of the stand-in
    fails --owners with its file and line, unless scripts/owners-allowed names the file with a reason; the
    ASCII helpers, comments and texts pass."""

    def owners(self, changes):
        with tempfile.TemporaryDirectory() as root:
            files = {"libjolv_wkf/src/jolv_ah_fix.cpp": ASCII_CASE, "platform/src/vl_strings.cpp": "int vl(void);\n"}
            files.update(changes)
            fixture(root, **{path.replace("/", "__"): text for path, text in files.items()})
            return run(root, "--owners")

    def test_ascii_helpers_pass(self):
        rc, out = self.owners({})
        self.assertEqual(rc, 0, out)
        self.assertIn("sources compare and convert case with the ASCII helpers", out)

    def test_a_raw_case_compare_fails_with_its_file_and_line(self):
        cases = [
            ("strcasecmp in a handler", "libjolv_wkf/src/own.cpp",
             "bool f(const char* a) {\n    return strcasecmp(a, \"x\") == 0;\n}\n", "libjolv_wkf/src/own.cpp:2: strcasecmp"),
            ("strncasecmp in the toolkit", "toolkit/src/own.cpp", "bool f(const char* a) { return !strncasecmp(a, \"x\", 1); }\n",
             "toolkit/src/own.cpp:1: strncasecmp"),
            ("std::tolower in the base tool", "base_tool/src/own.cpp",
             "char f(char c) {\n    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));\n}\n",
             "base_tool/src/own.cpp:2: tolower"),
            ("toupper handed on by name", "server_exits/src/own.cpp",
             "void f(std::string& s) {\n    std::transform(s.begin(), s.end(), s.begin(), ::toupper);\n}\n",
             "server_exits/src/own.cpp:2: toupper"),
            ("a raw compare in the stand-in", "platform/src/vl_strings.cpp",
             "int vl_strcasecmp(const char* a, const char* b) { return strcasecmp(a, b); }\n",
             "platform/src/vl_strings.cpp:1: strcasecmp"),
            ("a header of a batch program", "standalone/qdk/own.hpp", "inline bool up(char c) { return isupper(c); }\n",
             "standalone/qdk/own.hpp:1: isupper"),
        ]
        for what, path, text, expected in cases:
            with self.subTest(what):
                rc, out = self.owners({path: text})
                self.assertEqual(rc, 1, out)
                self.assertIn(expected + " follows the locale", out)
                self.assertIn("check-config: 1 raw case comparison(s) or conversion(s) outside the ASCII helpers", out)

    def test_the_allow_list_keeps_a_file_that_says_why_and_only_while_it_needs_it(self):
        raw = {"entry/src/own.cpp": "bool f(const char* a) { return strcasecmp(a, \"x\") == 0; }\n"}
        rc, out = self.owners({**raw, "scripts/owners-allowed": "# kinds\ncase entry/src/own.cpp  # the test shows it\n"})
        self.assertEqual(rc, 0, out)
        rc, out = self.owners({**raw, "scripts/owners-allowed": "case entry/src/own.cpp\n"})
        self.assertEqual(rc, 1, out)
        self.assertIn("scripts/owners-allowed:1: entry/src/own.cpp is allowed without a reason", out)
        rc, out = self.owners({"scripts/owners-allowed": "case entry/src/gone.cpp  # once needed\n"})
        self.assertEqual(rc, 1, out)
        self.assertIn("entry/src/gone.cpp is allowed a raw case comparison it no longer makes", out)


class CheckConfigOwnersFrees(unittest.TestCase):
    """A raw free of a platform block outside its owner fails --owners with its file and line; a holder's
    destructor, the owner helpers, a file of the allow-list (with its reason), comments and texts pass; an
    entry without a reason or for a file that frees nothing by hand fails."""

    HELD = ("#include <jolv/jolv_hpa_block.h>\n"
            "int f(tag_t o) {\n    jolv::HpaText name;\n    return ask(o, name.out());\n}\n"
            "struct Held {\n    char* text = nullptr;\n    ~Held() { HPA_free(text); }\n};\n"
            "// HPA_free(text) in a comment\nconst char* kText = \"VL_free_strings(list)\";\n")

    def owners(self, changes):
        with tempfile.TemporaryDirectory() as root:
            files = {"libjolv_wkf/src/held.cpp": self.HELD, "libjolv_wkf/src/jolv_ah_fix.cpp": ASCII_CASE,
                     "toolkit/include/jolv/jolv_hpa_block.h": "inline void f(char* t) { HPA_free(t); }\n"}
            files.update(changes)
            fixture(root, **{path.replace("/", "__"): text for path, text in files.items()})
            return run(root, "--owners")

    def test_blocks_held_by_their_owners_pass(self):
        rc, out = self.owners({})
        self.assertEqual(rc, 0, out)
        self.assertIn("every platform block is freed by its owner (0 file(s) allowed", out)

    def test_a_raw_free_outside_an_owner_fails_with_its_file_and_line(self):
        cases = [
            ("a text freed after its use", "libjolv_ue/src/raw.cpp",
             "void f(tag_t o) {\n    char* name = nullptr;\n    ask(o, &name);\n    HPA_free(name);\n}\n",
             "libjolv_ue/src/raw.cpp:4: raw HPA_free of a platform block"),
            ("a string list", "toolkit/src/raw.cpp", "void f(char** list) { VL_free_strings(list); }\n",
             "toolkit/src/raw.cpp:1: raw VL_free_strings of a platform block"),
            ("the global name in a member function", "libjolv_rtp/src/raw.hpp",
             "struct S {\n    char* t;\n    void clear() {\n        ::HPA_free(t);\n    }\n};\n",
             "libjolv_rtp/src/raw.hpp:4: raw HPA_free"),
        ]
        for what, path, text, expected in cases:
            with self.subTest(what):
                rc, out = self.owners({path: text})
                self.assertEqual(rc, 1, out)
                self.assertIn(expected, out)
                self.assertIn("check-config: 1 platform block(s) freed outside their owners", out)

    def test_the_allow_list_holds_what_remains_with_its_reasons(self):
        raw = "void f(char* t) {\n    HPA_free(t);\n}\n"
        rc, out = self.owners({"server_exits/src/raw.cpp": raw,
                               "scripts/owners-allowed": "# why\nfree server_exits/src/raw.cpp  # frees what it hands out\n"})
        self.assertEqual(rc, 0, out)
        self.assertIn("(1 file(s) allowed by scripts/owners-allowed)", out)
        cases = [
            ("an entry without a reason", {"server_exits/src/raw.cpp": raw,
                                           "scripts/owners-allowed": "free server_exits/src/raw.cpp\n"},
             "scripts/owners-allowed:1: server_exits/src/raw.cpp: no reason why its raw frees stay"),
            ("an entry for a file that frees nothing by hand",
             {"scripts/owners-allowed": "free libjolv_wkf/src/held.cpp  # was raw\n"},
             "scripts/owners-allowed:1: libjolv_wkf/src/held.cpp frees no platform block by hand"),
        ]
        for what, changes, expected in cases:
            with self.subTest(what):
                rc, out = self.owners(changes)
                self.assertEqual(rc, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
