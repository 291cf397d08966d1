// An object's modify lock owned by a scope and given back with it (header only: nothing here is exported).
// One holder for every shape in which a scope comes to hold a lock:
// - a known object, locked by the scope: ObjectLock lock(object), then taken() once the lock call succeeded
//   (or held(), the holder's flag itself, for a lock call that says through a flag whether it took the lock);
// - an object named only when its lock is taken: ObjectLock lock, then hold(object);
// - a new object, which keeps its maker's lock: ObjectLock lock(&made), where a platform call is still to
//   fill `made`; the lock is held as soon as the tag is filled (it is read when the holder ends).
// When the holder ends, on every return from the scope and when the call unwinds, a lock still held is given
// back with PRV_refresh(object, false). A scope that gives the lock back itself (its own traced call, whose
// status it reads), or whose object the platform deleted or saved without the lock, says so with
// given_back(). The give-back at the holder's end is quiet: its failure changes no result of the scope (the
// platform has logged it on its error stack), and nothing leaves the destructor.
// Decision D-TK-180: one holder of an object's modify lock for every shape of taking it
#pragma once
#include <velmora/prv.h>

namespace jolv {

class ObjectLock {
public:
    ObjectLock() = default;
    explicit ObjectLock(tag_t object) : object_(object) {}
    explicit ObjectLock(const tag_t* made) : made_(made), held_(made != nullptr) {}
    ObjectLock(const ObjectLock&) = delete;
    ObjectLock& operator=(const ObjectLock&) = delete;
    ~ObjectLock() {
        if (!held_ || (made_ && *made_ == NULLTAG)) return;  // a new object not made holds no lock
        try {
            PRV_refresh(made_ ? *made_ : object_, false);
        } catch (...) {  // a destructor passes nothing on; the platform's own calls throw nothing
        }
    }

    // The lock is held from here on (set it before anything after the lock call can fail).
    void taken() { held_ = true; }
    // The lock on this object is held from here on (NULLTAG: no object, no lock).
    void hold(tag_t object) {
        made_ = nullptr;
        object_ = object;
        held_ = object != NULLTAG;
    }
    // The holder's flag itself, for a lock call that says through a flag whether it took the lock.
    bool& held() { return held_; }
    // The scope has given the lock back, or the platform has (the object deleted, or saved without the lock).
    void given_back() { held_ = false; }

private:
    tag_t object_ = NULLTAG;
    const tag_t* made_ = nullptr;
    bool held_ = false;
};

}  // namespace jolv
