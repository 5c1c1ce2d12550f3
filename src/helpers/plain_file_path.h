#pragma once

#include <QString>

#include <optional>

namespace quelby {

// The path of `name` inside `directory` when `name` is a plain base name (not
// empty, not "." or "..", without a path separator or NUL); none otherwise.
// File names that come from the server go through here, so a name can never
// reach outside its directory.
std::optional<QString> plainFilePath(const QString &directory, const QString &name);

} // namespace quelby
