// The XML export handler's parts that its tests reach: the single-object export and the pause after
// each exported attachment.
#pragma once
#include <velmora/base.h>

// Exports the object into the file through the transfer mode of exactly that name (case counts); a name
// that no mode has: 2010 "transfer mode does not exist" on the error stack.
int KORVAXExportSimple(tag_t object, const char* transferMode, const char* filePath);

namespace jolv {
namespace xml_export {
// The pause after each attachment of the type: the process sleeps, or the replacement sleeps (tests);
// null brings the process sleep back.
void set_pause(void (*pause)(int milliseconds));
void pause(int milliseconds);
}  // namespace xml_export
}  // namespace jolv
