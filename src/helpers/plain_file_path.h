#pragma once

#include <QString>

#include <optional>

namespace quelby {

// The path of `name` inside `directory` when `name` is a plain base name (not
// empty, not "." or "..", without a path separator or NUL); none otherwise.
// File names that come from the server go through here, so a name can never
// reach outside its directory.
std::optional<QString> plainFilePath(const QString &directory, const QString &name);

// True for the names of the program's own files (the database and its
// journals, the log, the device identifier), compared without regard to case
// as some file systems do. A downloaded file never takes one of these names.
bool isProgramFileName(const QString &name);

} // namespace quelby
