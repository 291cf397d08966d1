// The deletion of one object for good, after what still refers to it has been cleared away, and the
// worker of the delete dataset and delete object handlers.
#pragma once
#include <velmora/base.h>
#include <velmora/wkf.h>

#include <vector>

// Deletes the object once only revision anchors refer to it: relations, folders and other referencers
// first; workflow tasks last and only when nothing else keeps the object, so that an object leaves a
// job only when it is really deleted (attached again with its former types when the deletion fails).
// With a primary object only the relations from it are deleted. An object kept because something else
// still refers to it is no error (a warning names it). An older dataset version goes through the
// current one. 0 or the first failing status; pushes nothing itself.
int delete_object(tag_t object, bool isDataset, tag_t primary);

// Clears one referencer's hold on the object: a task loses every attachment of it (with its types,
// handed back in removedTypes when given), a relation to it is deleted (not one from another primary
// object, nor a master-form relation of a non-dataset), a folder loses every entry of it. A task or
// folder that this call locked is unlocked again; any other referencer is left alone.
int ProcessSingleReferencer(tag_t referencer, tag_t object, bool isDataset, tag_t primary,
                            std::vector<int>* removedTypes = nullptr);

// The work of JOLV-AH-deleteDataset and JOLV-AH-deleteObject; the registration name is used in the
// messages of the argument errors.
int DeleteObjectsUnderTargets(WKF_action_message_t msg, const char* handlerName);
