// BOM windows, export sessions and object locks owned by a scope and given back with it (header only: nothing
// here is exported). The platform call fills `tag` of the holder; when the holder ends, on every return from the
// scope, a window is closed and a session deleted. The give-back is quiet: its failure changes no result
// of the scope (the platform has logged it on its error stack).
#pragma once
#include <velmora/asb.h>
#include <velmora/prv.h>
#include <velmora/xch.h>

namespace jolv {

template <int (*GiveBack)(tag_t)> struct PlatformOwned {
    tag_t tag = NULLTAG;
    PlatformOwned() = default;
    PlatformOwned(const PlatformOwned&) = delete;
    PlatformOwned& operator=(const PlatformOwned&) = delete;
    ~PlatformOwned() {
        if (tag != NULLTAG) GiveBack(tag);
    }
};

using OwnedWindow = PlatformOwned<ASB_close_window>;    // a BOM window of ASB_create_window
using OwnedSession = PlatformOwned<XCH_delete_session>; // an export session of XCH_create_session

// Decision D-TK-143: one holder of a lock the scope took.
// The lock the scope holds on an object it made or locked: the tag is read where the holder points when the
// scope ends (a call may still be filling it), and unless the scope gave the lock back itself (given_back),
// PRV_refresh without lock gives it back, on a failure's return and when the scope unwinds. Quiet as the
// holders above; nothing leaves the destructor.
class LockGiveBack {
public:
    explicit LockGiveBack(const tag_t* object) : object_(object) {}
    LockGiveBack(const LockGiveBack&) = delete;
    LockGiveBack& operator=(const LockGiveBack&) = delete;
    ~LockGiveBack() {
        if (!object_ || *object_ == NULLTAG) return;
        try {
            PRV_refresh(*object_, false);
        } catch (...) {
        }
    }
    void given_back() { object_ = nullptr; }

private:
    const tag_t* object_;
};
// Gives this session's lock on the object back, its unsaved changes dropped.
inline int refresh_unlocked(tag_t object) { return PRV_refresh(object, false); }
// This session's lock on a saved object (PRV_lock, PRV_refresh with true): `tag` is set once the lock is
// taken; a holder whose object was deleted, or whose lock the scope gave back itself, is emptied (NULLTAG).
// Decision D-TK-131: a lock given back by refreshing without lock, quietly
using OwnedLock = PlatformOwned<refresh_unlocked>;

}  // namespace jolv
