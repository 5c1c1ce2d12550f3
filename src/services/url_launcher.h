#pragma once

#include <QUrl>

namespace quelby {

// Hands a URL ("tel:", a web page) to the operating system.
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    // False when no application took the URL.
    virtual bool openUrl(const QUrl &url) = 0;
};

} // namespace quelby
