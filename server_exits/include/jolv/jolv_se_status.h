// Release statuses: CJOLV_Status1 (one named, dated status given to any number of objects)
// and CJOLV_Status (static operations on one object's statuses, release date and process stage).
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// The codes of the library for a status that cannot be given.
#define JOLV_STATUS_NOT_MODIFIABLE 919401
// The longest status name.
#define JOLV_STATUS_NAME_SIZE 32

class JOLV_API CJOLV_Status1 {
public:
    // Dated now (the server's local time).
    explicit CJOLV_Status1(const char* state);
    // Dated by a text "%d.%m.%Y", time 00:00:00; a time behind the date (after a blank) is not read.
    CJOLV_Status1(const char* state, const char* pcRelState);
    // Dated by the record, all six fields.
    CJOLV_Status1(const char* state, const date_s* date);
    ~CJOLV_Status1();

    // Replaces the object's statuses by this one and sets its release date. A status that could not be
    // made (a failing look-up, creation, naming or dating, a refused date text) answers why, every time.
    int Set(tag_t tagObj);
    // Takes every status off the object and clears its release date; the statuses nothing references
    // any more are deleted, the first failure among them is the result.
    int DelAllState(tag_t tagObj);
    // Deletes the status object when no instance references it.
    int DelRelTagOnNotReferenze(tag_t tagState);

    const char* State() const { return _cState; }
    tag_t RelStateTag() const { return _tagRelState; }
    const date_s& ReleaseDate() const { return _dateRelease; }

private:
    int Init(const char* state);
    int NameAndDate(tag_t nameAttribute);
    int RemoveStates(tag_t tagObj, tag_t spare, int* left);

    char _cState[JOLV_STATUS_NAME_SIZE + 1] = {};
    tag_t _tagRelState = 0;
    date_s _dateRelease = {};
    tag_t _tagReleaseStatusAttribute = 0;
    tag_t _tagReleaseDateAttribute = 0;
    int _iInitStatus = 0;  // 0, or why the status could not be made
};

class JOLV_API CJOLV_Status {
public:
    static int GetReleaseStatusTagList(tag_t tagObj, int* count, tag_t** list, int bLockAndSave);
    static int CreateReleaseStatus(tag_t tagObj, tag_t* ptagReleaseStatus, int bLockAndSave);
    // The name into a buffer of at least JOLV_STATUS_NAME_SIZE + 1 characters (a longer one is cut).
    static int GetReleaseStatusRslTag(tag_t tagInst, char* name);
    static int GetProcessStageTagList(tag_t tagObj, int* count, tag_t** list);
    static int DelRelDate(tag_t tagObj, int bLockAndSave);
    static int SetRelDate(tag_t tagObj, int bLockAndSave);
    static int DelReleaseStatusObj(tag_t tagObj, int bLockAndSave);
    static int SetReleaseStatusRslTag(tag_t tagInst, const char* pcReleaseStatus, int bLockAndSave);
    // The task name into a buffer of at least 129 characters.
    static int GetProcessStageObj(tag_t tagObj, char* taskName);
    static int SetReleaseStatusObj(tag_t tagObj, const char* status);
    static int SetReleaseStatusObj(tag_t tagObj, const char* objectType, const char* status);
};
