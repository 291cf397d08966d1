// BOM windows and export sessions owned by a scope and given back with it (header only: nothing here is
// exported). The platform call fills `tag` of the holder; when the holder ends, on every return from the
// scope, a window is closed and a session deleted. The give-back is quiet: its failure changes no result
// of the scope (the platform has logged it on its error stack). An object's modify lock is held by
// jolv::ObjectLock (jolv_object_lock.h).
#pragma once
#include <velmora/asb.h>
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

}  // namespace jolv
