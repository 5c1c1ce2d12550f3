#pragma once

#include <QString>

namespace quelby {

// The terminal's own files (the database with the session token, staff PINs
// and customers' data, its journal and backups, the log) are the user's
// alone: files 0600, folders 0700.

// Creates `folder` and its parents when missing and makes it the user's
// alone. False when it cannot be created.
bool makePrivateFolder(const QString &folder);
// Takes every other user's access away from the files directly in `folder`
// (those of earlier versions, made readable by all).
void tightenFilesIn(const QString &folder);
// Takes every other user's access away from one file, if it exists.
void tightenFile(const QString &file);

} // namespace quelby
