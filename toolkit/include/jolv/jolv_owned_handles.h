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

// Gives this session's lock on the object back, its unsaved changes dropped.
inline int refresh_unlocked(tag_t object) { return PRV_refresh(object, false); }
// This session's lock on a saved object (PRV_lock, PRV_refresh with true): `tag` is set once the lock is
// taken; a holder whose object was deleted, or whose lock the scope gave back itself, is emptied (NULLTAG).
// Decision D-TK-131: a lock given back by refreshing without lock, quietly
using OwnedLock = PlatformOwned<refresh_unlocked>;

}  // namespace jolv
