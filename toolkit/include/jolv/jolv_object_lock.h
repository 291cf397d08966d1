// An object's modify lock owned by a scope and given back with it (header only: nothing here is exported).
// The scope takes the lock with PRV_refresh(object, true) and says so (taken()); when the holder ends, on
// every return from the scope and when the call unwinds, a lock still held is given back with
// PRV_refresh(object, false). A scope that gives the lock back itself (its own traced call, whose status it
// reads) says so with given_back(). The give-back at the holder's end is quiet: its failure changes no
// result of the scope (the platform has logged it on its error stack).
#pragma once
#include <velmora/prv.h>

namespace jolv {

class ObjectLock {
public:
    explicit ObjectLock(tag_t object) : object_(object) {}
    ObjectLock(const ObjectLock&) = delete;
    ObjectLock& operator=(const ObjectLock&) = delete;
    ~ObjectLock() {
        if (!held_) return;
        try {
            PRV_refresh(object_, false);
        } catch (...) {  // a destructor passes nothing on; the platform's own calls throw nothing
        }
    }

    // The lock is held from here on (set it before anything after the lock call can fail).
    void taken() { held_ = true; }
    // The holder's flag itself, for a lock call that says through a flag whether it took the lock.
    bool& held() { return held_; }
    // The scope has given the lock back (or the platform has, as a save without keeping the lock does).
    void given_back() { held_ = false; }

private:
    tag_t object_;
    bool held_ = false;
};

}  // namespace jolv
