// The lists the workflow handlers collect, each without duplicates, at two sizes: the recipients of a
// mail (a list of values and a group whose members' addresses the list already holds in other letter
// case), the objects the attach handlers find (each reached twice, some attached already) and the earlier
// revisions of many targets. The time grows with the input, and so do the platform calls.
#include <jolv/jolv_ah_attach.h>
#include <jolv/jolv_release_handlers.h>

#include <velmora/chv.h>
#include <velmora/testing_session.h>

#include "bench_world.hpp"
#include "jolv_mail.hpp"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using jolvbench::World;

constexpr int kComplete = 4;  // the task action the handlers run under

// n users m<i> of the group "team", each with the address m<i>@x; the list of values "addresses" holds
// every address twice, as written and in capitals.
struct Team : World {
    tag_t team = 0;
    void build(int n) {
        start();
        team = VT_add_group("team");
        std::vector<std::string> values;
        for (int i = 0; i < n; ++i) {
            const std::string id = "m" + std::to_string(i), address = id + "@x";
            VT_add_user(id.c_str(), nullptr, nullptr, false, "team");
            const char* attributes[9] = {"", "", "", "", "", "", "", "", address.c_str()};
            VT_set_person(id.c_str(), id.c_str(), 9, attributes);
            values.push_back(address);
            values.push_back("M" + std::to_string(i) + "@X");
        }
        std::vector<const char*> texts;
        for (const std::string& v : values) texts.push_back(v.c_str());
        VT_create_lov("addresses", CHV_string_type, static_cast<int>(texts.size()), texts.data());
    }
};

void BM_MailRecipients(benchmark::State& state) {
    Team world;
    const int n = static_cast<int>(state.range(0));
    jolvbench::measure(
        state, [&] { world.build(n); },
        [&] {
            RecipientList addresses{0, nullptr};
            RecipientTagList tags{0, nullptr};
            int status = JOLV_create_recipient_lists(&addresses, &tags);
            if (status == 0) status = JOLV_process_lov_recipient("addresses", &addresses, &tags);
            if (status == 0) status = JOLV_process_group_recipient(world.team, &addresses, &tags);
            if (status != 0 || addresses.count != n) state.SkipWithError("the recipients are not as built");
            JOLV_free_recipient_lists(&addresses, &tags);
        },
        n);
}

// n targets T<i>, each the primary of ROMB_reference relations to R<i> and R<i+1> (so each R but the
// first and the last is reached twice); every fourth R is a reference attachment already.
struct Related : World {
    std::vector<tag_t> targets, related;
    void build(int n) {
        start();
        targets.clear();
        related.clear();
        for (int i = 0; i <= n; ++i)
            related.push_back(grant(VT_create_workspace_object("Folder", ("R" + std::to_string(i)).c_str())));
        for (int i = 0; i < n; ++i) {
            tag_t target = grant(VT_create_workspace_object("Folder", ("T" + std::to_string(i)).c_str()));
            VT_relate(target, related[static_cast<size_t>(i)], "ROMB_reference");
            VT_relate(target, related[static_cast<size_t>(i) + 1], "ROMB_reference");
            VT_attach(root, target, WKF_target_attachment);
            targets.push_back(target);
        }
        for (int i = 0; i <= n; i += 4) VT_attach(root, related[static_cast<size_t>(i)], WKF_reference_attachment);
    }
};

int action(World& w, WKF_action_handler_t handler, std::initializer_list<const char*> arguments) {
    vtest::ArgList list(arguments);
    return handler({w.root, kComplete, list.get()});
}

void BM_AttachRelatedObjects(benchmark::State& state) {
    Related world;
    const int n = static_cast<int>(state.range(0));
    jolvbench::measure(
        state, [&] { world.build(n); },
        [&] {
            if (action(world, JOLV_AH_attachRelatedObjects, {"-path=PRIM2SEC:ROMB_reference"}) != 0)
                state.SkipWithError("the handler failed");
        },
        n);
}

// The same world seen from the other end: the targets R<i> (every fourth attached as a reference
// already) and their primaries T<i-1>, T<i>.
struct Primaries : Related {
    void build(int n) {
        start();
        targets.clear();
        related.clear();
        for (int i = 0; i <= n; ++i)
            related.push_back(grant(VT_create_workspace_object("Folder", ("T" + std::to_string(i)).c_str())));
        for (int i = 0; i < n; ++i) {
            tag_t target = grant(VT_create_workspace_object("Folder", ("R" + std::to_string(i)).c_str()));
            VT_relate(related[static_cast<size_t>(i)], target, "ROMB_reference");
            VT_relate(related[static_cast<size_t>(i) + 1], target, "ROMB_reference");
            VT_attach(root, target, WKF_target_attachment);
        }
        for (int i = 0; i <= n; i += 4) VT_attach(root, related[static_cast<size_t>(i)], WKF_reference_attachment);
    }
};

void BM_AttachPrimaryRelatedObjects(benchmark::State& state) {
    Primaries world;
    const int n = static_cast<int>(state.range(0));
    jolvbench::measure(
        state, [&] { world.build(n); },
        [&] {
            if (action(world, JOLV_AH_AttachPrimary, {"-relation=ROMB_reference"}) != 0)
                state.SkipWithError("the handler failed");
        },
        n);
}

// n items P<i> with the revisions A and B; every B is a target, every A (without status) its candidate.
struct EarlierRevisions : World {
    void build(int n) {
        start();
        for (int i = 0; i < n; ++i) {
            VT_item_t item = VT_build_item("Item", ("P" + std::to_string(i)).c_str(), "Part", "A,B");
            grant(item.item);
            grant(item.revs[0]);
            VT_attach(root, grant(item.revs[1]), WKF_target_attachment);
        }
    }
};

void BM_ReleasePrevItemRev(benchmark::State& state) {
    EarlierRevisions world;
    const int n = static_cast<int>(state.range(0));
    jolvbench::measure(
        state, [&] { world.build(n); },
        [&] {
            if (action(world, JOLV_AH_release_previous_itemrevisions, {"-status=$NONE"}) != 0)
                state.SkipWithError("the handler failed");
        },
        n);
}

}  // namespace

// The small size runs more often: its runs are short, and a ratio is only as steady as its divisor.
#define JOLV_LIST_BENCHMARK(name)                                                      \
    BENCHMARK(name)->Arg(200)->Iterations(30)->Unit(benchmark::kMillisecond);          \
    BENCHMARK(name)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond)
JOLV_LIST_BENCHMARK(BM_MailRecipients);
JOLV_LIST_BENCHMARK(BM_AttachRelatedObjects);
JOLV_LIST_BENCHMARK(BM_AttachPrimaryRelatedObjects);
JOLV_LIST_BENCHMARK(BM_ReleasePrevItemRev);
