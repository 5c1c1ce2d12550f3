#pragma once

#include <QJsonObject>

namespace quelby::standin {

// Refuses (400, as the server does) an orders upload that is not of the
// protocol's shape: a "sync_date" mark that is no number, a list that is no
// list of records, a record without its key.
void checkOrdersUpload(const QJsonObject &request);

} // namespace quelby::standin
