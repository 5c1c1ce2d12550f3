#pragma once

#include <QWidget>

class QLabel;

namespace quelby {

// The About box: the maker of the billing software, the software and its
// version, and this device's identifier, as a bold heading over five rows
// of a label and its value. Only the device row has an English label: an
// English interface shows the Spanish texts of the others.
class AboutInfo : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kSoftware = QStringLiteral("QuelbyPOS");
    static inline const QString kVersion = QStringLiteral("1.0.83");
    // The maker's company tax number, fixed with the build.
    static inline const QString kMakerTaxId = QStringLiteral("B75123456");

    explicit AboutInfo(bool isDialog, QWidget *parent = nullptr);

    QLabel *heading() const { return _heading; }
    // Label and value of each row, in order: company, tax number,
    // software, version, device.
    QList<std::pair<QLabel *, QLabel *>> rows() const { return _rows; }

private:
    void fill();

    QLabel *_heading;
    QList<std::pair<QLabel *, QLabel *>> _rows;
};

} // namespace quelby
