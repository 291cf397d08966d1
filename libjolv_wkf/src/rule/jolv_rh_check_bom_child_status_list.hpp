// The walk of the BOM child status check: the components below the job's view revisions, one row each
// with its result, and the report of the rows on no-go.
#pragma once
#include <velmora/base.h>
#include <velmora/wkf.h>

#include <unordered_set>

// The result of one component.
enum {
    JOLV_COMP_CHECK_invalid_status = 0,
    JOLV_COMP_CHECK_no_revision = 1,
    JOLV_COMP_CHECK_no_status = 2,
    JOLV_COMP_CHECK_valid_status = 3,
    JOLV_COMP_CHECK_in_workflow = 4,
    JOLV_COMP_CHECK_job_target = 5,
    JOLV_COMP_CHECK_type_excluded = 6,
};

// One component met in the check (rows of one check share one HPA array).
struct BomComponentRow {
    tag_t assy_rev;   // the revision of the parent line
    tag_t comp_item;  // the line's item
    tag_t comp_rev;   // its configured revision, NULLTAG when none
    char status_name[33];
    int check_result;
};

// What the check asks of every component: the lists are the handler's (texts not owned here).
struct BomChildCheck {
    tag_t job = NULLTAG;
    int targetCount = 0;
    const tag_t* targets = nullptr;
    tag_t rule = NULLTAG;
    int depth = 1;  // levels below each top line, 0: all
    int statusCount = 0;
    char** statuses = nullptr;
    int conditionCount = 0;
    char** conditions = nullptr;
    int typeCount = 0;
    char** types = nullptr;
    bool checkJob = false, viewUnderRev = false, logAll = false;
    const char* viewType = nullptr;  // null: every view revision
};

// Walks the targets' view revisions, decides go or no-go from the rows and, on no-go, attaches the report
// to the job. Returns 0 or the first failing call's status.
int CheckBomComps(const BomChildCheck& check, WKF_decision_t* decision);
// The rows of the components below the view revision, walked in a window of the check's rule.
// The configured revisions the rows hold, kept beside them so that a walk over many lines finds an
// existing row without looking through all of them.
using RowRevisions = std::unordered_set<tag_t>;
int GetBomComponentsByStatus(tag_t bvr, const BomChildCheck& check, int* rowCount, BomComponentRow** rows,
                             RowRevisions* recorded = nullptr);
// The rows of the line's children (parentRev their assembly), and below them to the depth (0: all levels).
int GetBOMLineChildrenByStatus(tag_t parentRev, tag_t line, int depth, const BomChildCheck& check, int* rowCount,
                               BomComponentRow** rows, RowRevisions* recorded = nullptr);
// Sets *result to JOLV_COMP_CHECK_valid_status when the line shows one of the values of a condition
// "<attribute>:<value>,<value>..." as that property's display value (byte for byte).
int CheckBomLineAttr(tag_t line, int conditionCount, char** conditions, int* result);
// Splits a condition into its attribute name and its non-empty values (HPA); 0, or 1 when memory runs out.
int evaluateBomLineAttrValues(const char* condition, char** attribute, int* valueCount, char*** values);
// Appends an HPA copy of a non-empty text to the HPA array; 0, or 1 when memory runs out.
int increaseStrPtrArray(const char* text, int* count, char*** array);
// Whether the revision is in another workflow whose release status is one of the list (or the list has $ANY).
int CheckJob(tag_t revision, int statusCount, char** statuses, bool* inWorkflow);
// Adds a row unless one of that configured revision exists (a line without one always gets its own);
// 2002 (stored) when the rows cannot grow. The rows are null (count 0) or made by this function, which
// keeps room for a power of two of them. With RECORDED (the revisions of the rows) the rows are not
// looked through, and a new row's revision is recorded there.
int ComponentsListAdd(int* rowCount, BomComponentRow** rows, bool* added, tag_t parentRev, tag_t item, tag_t revision,
                      const char* statusName, int result, RowRevisions* recorded = nullptr);
// Writes the report of the rows (the invalid ones, or all with logAll) and attaches it to the job as the
// reference dataset "RH-check-bom-child".
int GenerateErrorReport(tag_t job, int rowCount, const char* viewType, const BomComponentRow* rows, bool logAll);
// Frees an HPA array of HPA texts.
void FreeStrPtrArray(int count, char** array);
