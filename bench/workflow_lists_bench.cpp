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
    jolvbench::measure_built<Team>(state, [&](Team& world, int n) {
        RecipientList addresses{0, nullptr};
        RecipientTagList tags{0, nullptr};
        int status = JOLV_create_recipient_lists(&addresses, &tags);
        if (status == 0) status = JOLV_process_lov_recipient("addresses", &addresses, &tags);
        if (status == 0) status = JOLV_process_group_recipient(world.team, &addresses, &tags);
        if (status != 0 || addresses.count != n) state.SkipWithError("the recipients are not as built");
        JOLV_free_recipient_lists(&addresses, &tags);
    });
}

// A chain of n + 1 folders <chain><i> (every fourth a reference attachment already) and n targets
// <target><i>, each related by ROMB_reference to the chain's i and i + 1 (so each folder of the chain but the
// first and the last is reached twice): as their primary, or as their secondary.
struct Chain : World {
    std::vector<tag_t> chain;
    void build_chain(int n, const char* chain_name, const char* target_name, bool targets_are_primaries) {
        start();
        chain.clear();
        for (int i = 0; i <= n; ++i)
            chain.push_back(grant(VT_create_workspace_object("Folder", (chain_name + std::to_string(i)).c_str())));
        for (int i = 0; i < n; ++i) {
            tag_t target = grant(VT_create_workspace_object("Folder", (target_name + std::to_string(i)).c_str()));
            for (size_t k : {static_cast<size_t>(i), static_cast<size_t>(i) + 1}) {
                if (targets_are_primaries) {
                    VT_relate(target, chain[k], "ROMB_reference");
                } else {
                    VT_relate(chain[k], target, "ROMB_reference");
                }
            }
            VT_attach(root, target, WKF_target_attachment);
        }
        for (int i = 0; i <= n; i += 4) VT_attach(root, chain[static_cast<size_t>(i)], WKF_reference_attachment);
    }
};

// The targets T<i>, primaries of R<i> and R<i+1>.
struct Related : Chain {
    void build(int n) { build_chain(n, "R", "T", true); }
};

// The same world seen from the other end: the targets R<i>, secondaries of T<i> and T<i+1>.
struct Primaries : Chain {
    void build(int n) { build_chain(n, "T", "R", false); }
};

int action(World& w, WKF_action_handler_t handler, std::initializer_list<const char*> arguments) {
    vtest::ArgList list(arguments);
    return handler({w.root, kComplete, list.get()});
}

// Runs the handler with the arguments on the world W at the benchmark's size.
template <class W>
void measure_handler(benchmark::State& state, WKF_action_handler_t handler, std::initializer_list<const char*> arguments) {
    jolvbench::measure_built<W>(state, [&](W& world, int) {
        if (action(world, handler, arguments) != 0) state.SkipWithError("the handler failed");
    });
}

void BM_AttachRelatedObjects(benchmark::State& state) {
    measure_handler<Related>(state, JOLV_AH_attachRelatedObjects, {"-path=PRIM2SEC:ROMB_reference"});
}

void BM_AttachPrimaryRelatedObjects(benchmark::State& state) {
    measure_handler<Primaries>(state, JOLV_AH_AttachPrimary, {"-relation=ROMB_reference"});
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
    measure_handler<EarlierRevisions>(state, JOLV_AH_release_previous_itemrevisions, {"-status=$NONE"});
}

}  // namespace

JOLV_BENCHMARK_AT_TWO_SIZES(BM_MailRecipients, 200, 2000);
JOLV_BENCHMARK_AT_TWO_SIZES(BM_AttachRelatedObjects, 200, 2000);
JOLV_BENCHMARK_AT_TWO_SIZES(BM_AttachPrimaryRelatedObjects, 200, 2000);
JOLV_BENCHMARK_AT_TWO_SIZES(BM_ReleasePrevItemRev, 200, 2000);
