// Locks the release-status operations take themselves, given back on every path (the platform blocks
// they read are jolv::HpaBlock of jolv_hpa_block.h).
#pragma once
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>

namespace jolv_se {

// The modify lock of KDB_refresh_instances_any_class; released (without lock) unless the save gave it up.
// Decision D-SE-111: these two stay apart from jolv::ObjectLock: their give-back is a traced call whose trace
// and error lines belong to the exit's log (ObjectLock's is quiet), and this one gives back by another call
class KdbLock {
public:
    explicit KdbLock(tag_t object) : object_(object) {}
    KdbLock(const KdbLock&) = delete;
    KdbLock& operator=(const KdbLock&) = delete;
    ~KdbLock() {
        if (!held_) return;
        int rc = 0;
        JOLV_TRACED_CALL(rc, KDB_refresh_instances_any_class(1, &object_, KDB_no_lock));
    }
    void taken() { held_ = true; }
    void given_back() { held_ = false; }

private:
    tag_t object_;
    bool held_ = false;
};

// The lock of PRV_refresh (true), given back with PRV_refresh (false) unless the operation did.
class PrvLock {
public:
    explicit PrvLock(tag_t object) : object_(object) {}
    PrvLock(const PrvLock&) = delete;
    PrvLock& operator=(const PrvLock&) = delete;
    ~PrvLock() {
        if (!held_) return;
        int rc = 0;
        JOLV_TRACED_CALL(rc, PRV_refresh(object_, false));
    }
    void taken() { held_ = true; }
    void given_back() { held_ = false; }

private:
    tag_t object_;
    bool held_ = false;
};

// Deletes the release-status object when no instance references it (classes alone do not keep it).
int delete_if_unreferenced(tag_t status);

}  // namespace jolv_se
