#pragma once

#include "services/app_directories.h"

namespace quelby {

// The platform's directories for this application, from QStandardPaths (so
// its test mode applies), or two fixed directories given by the caller.
//
// Documents: on macOS the sandbox container's Documents folder; elsewhere the
// application's data folder (the user's own Documents folder is shared with
// other programs). Support: the application's data folder where that differs
// from the documents directory, else "support" inside it.
class StandardAppDirectories final : public AppDirectories
{
public:
    StandardAppDirectories() = default;
    StandardAppDirectories(QString documents, QString support);

    QString documentsPath() const override;
    QString supportPath() const override;

    static QString platformDocumentsPath();
    static QString platformSupportPath();
    // The downloaded pictures' folder: the platform's support directory,
    // created; empty when there is none. Never the documents directory, so a
    // picture can never take the place of the database or the log.
    static QString picturesPath();

private:
    QString _documents;
    QString _support;
};

} // namespace quelby
