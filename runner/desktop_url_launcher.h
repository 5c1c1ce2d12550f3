#pragma once

#include "services/url_launcher.h"

namespace quelby {

// Opens URLs with the desktop's default handlers.
class DesktopUrlLauncher final : public UrlLauncher
{
public:
    bool openUrl(const QUrl &url) override;
};

} // namespace quelby
