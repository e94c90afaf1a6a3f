#pragma once

#include <QLocale>
#include <QString>

namespace korva::labels {

// The module's number and date formats: Brazilian Portuguese whatever the machine's regional settings say, and
// the short date "dd/MM/yyyy". The module adopts them when it loads; a tool that runs label jobs adopts them too,
// so that its labels and messages read as the station's.
inline const QString formatoDataCurta = QStringLiteral("dd/MM/yyyy");

inline void adotarFormatoModulo()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

} // namespace korva::labels
