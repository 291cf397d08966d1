// The catalogue of the error codes the suite pushes onto the platform's error stack, returns or compares
// with: the platform's codes the suite raises itself, the platform's answers the suite reads and acts on, and
// the suite's own (919xxx), each with when it is raised or what it answers (header only: nothing here is
// exported). Every source names its codes from here and declares none of its own (scripts/check-config,
// ctest Configuration.EveryCodeIsInTheCatalogue); a number the public C headers give as a macro for site
// modules (JOLV_...) is listed with it, and the macro keeps its value.
// Two names of one number are two meanings that share it: they are kept side by side, as the callers raise
// or read them (Decision D-BT-052, Decision D-BT-120).
#pragma once

// Decision D-BT-120: every code declared here once; one meaning one name, two meanings two names side by side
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
// Out of memory: a block, a text or an array of the platform's allocator not had (HPA_ERR_NO_MEMORY); also the
// answer of every door whose body let an exception out.
constexpr int kNoMemory = 2002;
// The root task of a job has no target (the handlers' "No targets found"; JOLV_getRHTargetObjects). The
// platform answers the same number for an object locked by another session (KDB_locked_by_other).
constexpr int kNoTargets = 33030;
// An argument's value the handler cannot use (a bad priority or time, a value too long or out of its form),
// with the argument's name as text; also the answer of a date text that does not fit its format.
constexpr int kInvalidValue = 33092;
// No delete privilege on the object to delete (delete data set object).
constexpr int kNoDeletePrivilege = 33014;
// A condition task of that name is not in the job (set a condition task's result, multi check).
constexpr int kConditionTaskNotFound = 33080;
// A handler's own log or report file that cannot be opened (rename item, check BOM child status list), with
// its path; the run ends.
constexpr int kLogNotOpened = 1071;
// A handler's own log or report file that cannot be deleted, with its path.
constexpr int kLogNotDeleted = 1077;
// A job file, "jobtag.txt" or "options.txt" that cannot be created or written whole (create job file).
constexpr int kJobFileNotCreated = 1082;
// The run folder of a job's files that cannot be made (or exists already), with the text of the handler or
// writer that made it ("JOLV_createJobFile", "JOLV_fct_CRJ_from_vantix").
constexpr int kRunFolderNotCreated = 515186;
// The configuration cache of the dynamic properties is full (the 101st distinct type and property).
constexpr int kDynPropCacheFull = 1023;
// Send mail: a recipient list (or the comments) cannot be allocated; nothing is stored on the error stack.
constexpr int kNoRecipientLists = 1023;
// The relation type named (a preference's, the master form's) does not exist (copy rules, MCAD date).
constexpr int kUnknownRelationType = 35004;
// The type named does not exist: a data set type (text data sets, DSK_dataset_type_unknown), or an object
// type of the copy rules.
constexpr int kUnknownType = 39014;
// Check BOM child status list: a word of the status list that names no release status.
constexpr int kUnknownStatus = 39014;
// The default tool of a data set type cannot be found (text data sets).
constexpr int kNoDefaultTool = 9113;
// The revision rule named is not found (occurrences, check BOM child status list), with its name.
constexpr int kUnknownRevisionRule = 710041;
// Pack and resequence: a BOM top line the user may not change.
constexpr int kTopLineNotWritable = 515001;
// Pack and resequence: an information of the handler's run (the log stored, several owners), one text.
constexpr int kInformation = 57538;
// Mail recipients: an alias list or a task that cannot be loaded ("Unable to load instance").
constexpr int kUnableToLoadInstance = 515111;
// Mail recipients: a member of a distribution list of a class the mail handler does not resolve.
constexpr int kUnhandledMemberClass = 515021;
// Mail recipients: a word that is no user keyword.
constexpr int kNoUserKeyword = 10568;
// Mail recipients: a group of that name does not exist.
constexpr int kGroupNotFound = 10538;
// Mail recipients: a distribution list of that name does not exist.
constexpr int kDistributionListNotFound = 17106;
// Send mail: the mail program failed.
constexpr int kMailProgramFailed = 17029;
// Send mail: no mail server is set.
constexpr int kNoMailServer = 17032;
// Send mail: the mail file cannot be opened or written.
constexpr int kMailFileNotOpened = 22301;
// Mail report: a signoff decision that is none of none, reject and approve.
constexpr int kUnknownSignoffDecision = 22302;
// Check status: the usage text of a handler called wrongly, as one text parameter.
constexpr int kUsageError = 22116;
// Task decisions: no started do task of the job.
constexpr int kNoStartedDoTask = 33017;
// Task decisions: no started review task of the job.
constexpr int kNoStartedReviewTask = 22303;
// Item rename: the new item id is registered for the site already (NRG_id_registered), with the id.
constexpr int kIdRegistered = 100304;
// Item rename: the item id registry is not available (NRG_registry_not_available); read from the registry
// too, where the site's setting lets the rename go on without it.
constexpr int kRegistryDown = 100309;
// Item rename: the item has no revision of that id.
constexpr int kNoRevision = 48053;

// ---- The platform's answers that the suite reads and acts on ----------------------------------------------
// A property the type does not have (PPY_not_found, KND_property_not_found): the property getters and setters
// take it as "no such property".
constexpr int kPropertyNotFound = 38015;
// A property step's other answer (object paths): cleared from the error stack like kPropertyNotFound.
constexpr int kPropertyNotReadable = 516004;
// KDB_ask_instance_state: the instance state cannot be read (refresh if needed refreshes).
constexpr int kStateNotReadable = 515111;
// KDB_ask_instance_lock: the lock cannot be read (refresh if needed gives 0 without refreshing).
constexpr int kLockNotReadable = 515115;
// STU_ask_reviewers: the review level does not exist (taken as no reviewers).
constexpr int kNoSuchLevel = 33080;
// A data set without a named reference of that name (DSK_named_ref_not_found; forms).
constexpr int kNamedRefNotFound = 9037;
// An occurrence without a sequence number (OCC_no_seq_no).
constexpr int kNoSeqNoStatus = 43023;
// A preference that is not set (CFG_preference_not_set).
constexpr int kPreferenceNotSet = 1700;
// A tag that denotes no object (KDB_invalid_tag): rename item's "No match for item".
constexpr int kNoMatch = 7007;
// The publication service's no-such-record error (publish item: the item is not published).
constexpr int kNoSuchRecord = 100004;
// FXR_read_file_line: the end of the file, the second answer of it besides FXR_end_of_file (14135).
constexpr int kEndOfFileOther = 1104;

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
