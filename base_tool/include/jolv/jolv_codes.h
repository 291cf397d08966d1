// The catalogue of the error codes the suite pushes onto the platform's error stack or returns: the
// platform's codes the suite raises itself, and the suite's own (919xxx), each with when it is raised
// (header only: nothing here is exported). Every source names its codes from here; a number the public C
// headers give as a macro for site modules (JOLV_...) is listed with it, and the macro keeps its value.
// Two names of one number are two meanings that share it: they are kept as the callers raise them
// (Decision D-BT-052).
#pragma once

namespace jolv {
namespace code {

// ---- The platform's codes that the suite raises ---------------------------------------------------------
// The platform's "The value is too long.", which the suite pushes with a text of its own where the platform
// has no code of its own: a path longer than 256 (JOLV_PATH_TOO_LONG), no revision rule for an item
// occurrence, an unknown relation type of a job item, a backup folder refused, a form check's file that
// cannot be opened, an exception that escaped the pack-and-resequence handler, a report export that failed,
// a job file not created, an XML export without transfer mode, a syntax error of the copy rules.
constexpr int kGeneralError = 2010;
// A handler's own message for the user, as one text parameter (rule handlers, the signoff data store, a
// handler that is not found).
constexpr int kHandlerMessage = 22115;
// An argument, or an argument's value, that the handler does not accept.
constexpr int kInvalidArgument = 33020;
// No argument, or a required argument missing.
constexpr int kMissingArgument = 33032;

// ---- The suite's own codes --------------------------------------------------------------------------------
// Rule handlers.
constexpr int kFormSummaryToDatasets = 919104;  // check form: the summary stored in datasets
constexpr int kFormSummaryOnStack = 919105;     // check form: the summary on the error stack
constexpr int kFormFieldMessage = 919106;       // check form: the message of one field
constexpr int kNotInErp = 919107;               // check ERP status: the object is not in the ERP
constexpr int kMultiCheckSummaryLine = 919108;  // multi check: one line of the summary
constexpr int kMultiCheckOverall = 919109;      // multi check: the overall result
constexpr int kReviewLevelNotFound = 919110;    // check approver, check signoff: the review level not resolved
constexpr int kBomPrecisionFinal = 919111;      // BOM precision: the final error of a failed check
constexpr int kBomPrecisionRow = 919112;        // BOM precision: one row of the report
// Data sets (toolkit).
constexpr int kUnknownDatasetType = 919207;  // an unknown data set type
constexpr int kToolNotAsked = 919208;        // the type's tool cannot be asked
constexpr int kNoToolFormat = 919209;        // the tool has no format
constexpr int kRefNameNotOfType = 919210;    // the reference name is not of the type
// Action handler arguments (libjolv_wkf's JOLV_AH_OPTION_NOT_DEFINED, JOLV_AH_ARGUMENT_TOO_LONG).
constexpr int kOptionNotDefined = 919239;
constexpr int kArgumentTooLong = 919243;
// Ini files (base tool's JOLV_ERR_FILE_NOT_READABLE): the file cannot be read.
constexpr int kFileNotReadable = 919301;
// Check BOM child status list: a required argument is missing.
constexpr int kArgumentNeeded = 919302;
// Delete check with backup, libjolv_ue's codes (libjolv_se's are 919500 and 919502).
constexpr int kUeDeleteFolderHasEntries = 919303;  // a folder that still has entries
constexpr int kUeDeleteCadInStructure = 919304;    // a CAD data set of a revision used in a structure
// Naming exits and revision ids (libjolv_ue).
constexpr int kJobStillReferenced = 919307;     // a job kept: something but tasks and jobs references it
constexpr int kNoReferencingRevision = 919308;  // no revision but the new owner references the data set
constexpr int kInvalidId = 919309;              // ValidateIds: the id does not match its pattern
constexpr int kInvalidRevId = 919310;           // ValidateIds: the revision id does not match its pattern
constexpr int kInvalidName = 919311;            // ValidateIds: the name does not match its pattern ("Invalid Name")
constexpr int kInvalidRevisionType = 919311;    // a new revision id: no revision type ("Invalid RevisionType")
constexpr int kNoConfigBlock = 919312;          // a new revision id: no configuration block
constexpr int kNoCountingPosition = 919313;     // a new revision id: no counting position
constexpr int kCounterOverflow = 919314;        // a new revision id: the counter overflows
// Change checks (toolkit).
constexpr int kChangeCheckedOut = 919315;      // the object is checked out
constexpr int kChangeNoWriteAccess = 919316;   // no write access
constexpr int kChangeNotModifiable = 919317;   // the object is not modifiable
// Item rename (libjolv_se).
constexpr int kNoItemId = 919320;              // no item id given
constexpr int kRenameNotModifiable = 919342;   // a replica of another site, or an object not modifiable
constexpr int kRenameStatusNotAllowed = 919343;  // a release status forbids the rename
constexpr int kInvalidSaveOldId = 919344;      // a bad object to save the old id on (logged, not pushed)
constexpr int kRegisteredIdLocked = 919345;    // a registered old id the registry's mode does not let change
// Job items (job_item's JOLV_DELETE_JOLVJOB): a job item whose form could not be filled is deleted.
constexpr int kDeleteJobItem = 919400;
// Status manager (libjolv_se; JOLV_STATUS_NOT_MODIFIABLE is 919401).
constexpr int kNoPrivilege = 919401;           // not modifiable, or the privilege not granted
constexpr int kTypeNotSelected = 919402;       // the object type is not enabled in [SelectELO]
constexpr int kStatusNotAllowed = 919403;      // PrevReleaseStatus does not allow the latest status
constexpr int kNeedFieldEmpty = 919404;        // a field of CheckNeedFields is empty
constexpr int kStatusCheckedOut = 919405;      // the object (or a data set it would delete) is checked out
// Forms (toolkit's JOLV_NO_SINGLE_MASTER_FORM, logged only): none or several master forms.
constexpr int kNoSingleMasterForm = 919499;
// Delete check with backup, libjolv_se's codes.
constexpr int kSeDeleteFolderHasEntries = 919500;
constexpr int kSeDeleteCadInStructure = 919502;
// Job files of the server exits: an argument value that is not valid.
constexpr int kJobFileInvalidArgument = 919998;

}  // namespace code
}  // namespace jolv
