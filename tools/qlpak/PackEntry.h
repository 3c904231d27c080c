#pragma once
// One package entry as qlpak writes it: deflated and encrypted with the traditional PKWARE cipher by qlpak
// itself and handed to libzip as finished data, so the same file always gives the same bytes (see
// PackEntry.cpp for why that is as safe as random headers).
#include <zip.h>

#include <ctime>
#include <string>

namespace qlpak {

// The time every entry and every file of a shipped game carries: SOURCE_DATE_EPOCH when set (and not
// before 1980, which ZIP cannot store), else 2000-01-01 00:00 UTC.
time_t fixedFileTime();

// A libzip source for the file at path, stored as entry `name`: it reads, deflates and encrypts the file
// when libzip opens it and frees the result when libzip closes it, so one entry at a time is in memory.
zip_source_t* encryptedEntrySource(zip_t* archive, const std::string& path, const std::string& name,
                                   const std::string& password, uint64_t size);

} // namespace qlpak
