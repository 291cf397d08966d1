// The helpers of the item publication (JOLV-RH-publishItemOfRev).
#pragma once
#include <velmora/base.h>

// Publish restrictions: every item revision, assemblies only, single parts only.
enum PublishRestriction { kPublishAny = 0, kPublishAssembliesOnly = 1, kPublishSinglePartsOnly = 2 };

// Publishes the item of one target revision at the site when the user may publish the revision, the
// restriction is met and the item is not published there yet; a missing privilege stores the
// privilege message and sets *stop. Other objects are left alone. Returns 0 or a failing call's status.
int check_and_publish_obj(tag_t object, int restriction, int siteId, bool* stop);
// Whether the user holds the privilege "PUBLISH" on the object.
int publish_obj_allowed(tag_t object, bool* allowed);
// Whether the revision meets the restriction.
int may_publish_obj(tag_t revision, int restriction, bool* publish);
// Whether the revision has a view revision (an assembly).
int check_if_assembly(tag_t revision, bool* hasView);
// Whether the item is published at the site; the directory's "no such record" counts as not
// published and is taken off the error stack, as is what a successful query left there.
int check_item_already_published(tag_t item, int siteId, bool* published);
// The id of the named site, or of the default publication site without a name; 1 (with the site
// message stored) when none can be determined, else 0.
int get_site_id_to_publish(const char* siteName, int* siteId);
