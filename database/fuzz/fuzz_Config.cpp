// Feeds the station's settings readers a station.ini of any content and the session readers any parameter lines of
// the host's session rows: they must never crash or hang, and every bound they give is positive (a missing,
// unreadable or non-positive value keeps the default).

#include "PlantConfig.h"
#include "Session.h"
#include "StationSettings.h"
#include "Timeouts.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

using namespace korva;

namespace {

void exigir(bool condicao)
{
    if (!condicao)
        std::abort();
}

QTemporaryDir *pasta = nullptr;

// A file of its own for each input: QSettings keeps what it read of a file while its time and size stay the same.
QString novoArquivo()
{
    static quint64 contador = 0;
    const QString dir = pasta->filePath(QString::number(contador++ % 64));
    QDir().mkpath(dir + QStringLiteral("/korva"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
    return dir + QStringLiteral("/korva/station.ini");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pasta = new QTemporaryDir;
    return pasta->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    const std::string ini = dados.ConsumeRandomLengthString(4096);
    const QString arquivo = novoArquivo();
    {
        QFile saida(arquivo);
        exigir(saida.open(QIODevice::WriteOnly | QIODevice::Truncate));
        saida.write(ini.data(), qint64(ini.size()));
    }

    const db::Timeouts limites = db::Timeouts::current();
    for (int valor : { limites.statementMs, limites.lockMs, limites.idleInTransactionMs, limites.keepaliveIdleS,
             limites.userTimeoutMs, limites.labelWaitMs, limites.layoutSqlMs })
        exigir(valor > 0);
    exigir(!limites.connectOptions().contains(QLatin1Char('\n')));
    {
        const auto ajustes = stationSettings();
        exigir(positiveSetting(*ajustes, QStringLiteral("monitor/maxLines"), 5000) > 0);
        const db::PlantConfig planta = db::PlantConfig::fromSettings(*ajustes);
        // A settings file never carries the password.
        exigir(planta.password.isEmpty());
        planta.describe();
    }

    // The host's session rows as the module reads them: NAME=VALUE lines.
    const std::string sessao = dados.ConsumeBytesAsString(dados.remaining_bytes());
    const QStringList linhas = QString::fromUtf8(sessao.data(), qsizetype(sessao.size())).split(QStringLiteral("\r\n"));
    for (const char *nome : { "LANGUAGE", "DEFAULT COMPANY", "ENGINE", "PLANT FOLDER", "SERVER NAME", "PORT",
             "DATABASE NAME", "USER NAME" }) {
        const QString valor = db::sessionParameter(linhas, QLatin1String(nome));
        exigir(!valor.contains(QStringLiteral("\r\n")));
        valor.trimmed().toInt();
    }
    return 0;
}
