/* l7z: the archiver library of the reduced 7-Zip build, its command line as one call.
 * This stand-in serves the one command the suite gives, "7zr a <archive> <folder>": it adds the
 * folder (under its own name) with every file below it to the 7z archive, creating the archive
 * when it does not exist and keeping the entries of an existing one (an entry of the same path is
 * replaced). 0 on success; 1 for a command it does not serve; 2 when the folder cannot be read or
 * the archive cannot be read or written (an existing archive is then left as it was). */
#ifndef L7Z_H
#define L7Z_H

#ifdef __cplusplus
extern "C" {
#endif

__attribute__((visibility("default"))) int l7z_command(int argc, const char* const* argv);

#ifdef __cplusplus
}
#endif

#endif
