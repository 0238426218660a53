// Part files built in memory are written to disk in one piece.
#pragma once

#include <cstddef>
#include <string>

namespace cad::pf {

// Writes n bytes to a new file at path and syncs it; false on any failure.
bool write_file_bytes(const unsigned char *bytes, size_t n, const std::string &path);

// Writes n bytes to a new file at path without syncing them: the descriptor, still open, or -1
// on any failure (the file, if made, is left for the caller to remove).
int write_file_unsynced(const unsigned char *bytes, size_t n, const std::string &path);

// Syncs the data written through fd and closes it; false when either fails.
bool sync_and_close(int fd);

// Syncs the folder dir, so that a rename into it reaches the disk (a folder that cannot be
// opened or synced is passed over, as the file's own data are already synced).
void sync_folder(const char *dir);

// Test hook: after `after` data syncs of saves, the next one fails as a disk error would
// (-1: none fails).
void fail_data_sync_after(int after);

} // namespace cad::pf
