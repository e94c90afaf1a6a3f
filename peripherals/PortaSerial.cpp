#include "PortaSerial.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include "StationSettings.h"

namespace korva::peripherals {

namespace {

const QList<qint32> taxasPadrao { 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200,
    128000, 256000 };

// Walks a path component by component, taking the entry that matches without regard to case where the exact
// one is missing. Gives the path unchanged when no entry matches.
QString caminhoSemCaixa(const QString &caminho)
{
    if (QFileInfo::exists(caminho))
        return caminho;
    QString atual = QStringLiteral("/");
    const QStringList partes = caminho.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &parte : partes) {
        const QDir pasta(atual);
        QString achada;
        if (QFileInfo::exists(pasta.filePath(parte))) {
            achada = parte;
        } else {
            const QStringList entradas = pasta.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
            for (const QString &entrada : entradas) {
                if (entrada.compare(parte, Qt::CaseInsensitive) == 0) {
                    achada = entrada;
                    break;
                }
            }
        }
        if (achada.isEmpty())
            return caminho;
        atual = pasta.filePath(achada);
    }
    return atual;
}

} // namespace

QString dispositivoDaPorta(const QString &nome)
{
    QString porta = nome.trimmed();
    if (porta.startsWith(QLatin1String("\\\\.\\")))
        porta = porta.mid(4);
    if (porta.isEmpty())
        return {};

    const auto ajustes = stationSettings();
    ajustes->beginGroup(QStringLiteral("ports"));
    const QStringList chaves = ajustes->childKeys();
    for (const QString &chave : chaves) {
        if (chave.compare(porta, Qt::CaseInsensitive) == 0)
            return ajustes->value(chave).toString();
    }

    // Up to nine digits, so that the number fits: a longer one is no port number (and never /dev/ttyS-1).
    static const QRegularExpression com(
        QStringLiteral("^COM([1-9][0-9]{0,8})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch numero = com.match(porta);
    if (numero.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(numero.captured(1).toInt() - 1);
    if (porta.startsWith(QLatin1Char('/')))
        return caminhoSemCaixa(porta);
    return porta;
}

PortaSerial::PortaSerial(QObject *parent)
    : QSerialPort(parent)
{ }

void PortaSerial::setPorta(const QString &nome)
{
    m_porta = nome;
    setPortName(dispositivoDaPorta(nome));
}

QString PortaSerial::secao() const
{
    return objectName().isEmpty() ? QStringLiteral("ComPort") : objectName();
}

bool PortaSerial::gravarConfiguracao(const QString &arquivo) const
{
    QSettings ini(arquivo, QSettings::IniFormat);
    ini.beginGroup(secao());
    ini.setValue(QStringLiteral("Port"), m_porta);
    const qint32 taxa = baudRate();
    if (taxasPadrao.contains(taxa)) {
        ini.setValue(QStringLiteral("BaudRate"), QString::number(taxa));
        ini.remove(QStringLiteral("CustomBaudRate"));
    } else {
        ini.setValue(QStringLiteral("BaudRate"), QStringLiteral("Custom"));
        ini.setValue(QStringLiteral("CustomBaudRate"), QString::number(taxa));
    }
    switch (stopBits()) {
    case OneStop:
        ini.setValue(QStringLiteral("StopBits"), QStringLiteral("1"));
        break;
    case OneAndHalfStop:
        ini.setValue(QStringLiteral("StopBits"), QStringLiteral("1.5"));
        break;
    case TwoStop:
        ini.setValue(QStringLiteral("StopBits"), QStringLiteral("2"));
        break;
    }
    ini.setValue(QStringLiteral("DataBits"), QString::number(int(dataBits())));
    switch (parity()) {
    case NoParity:
        ini.setValue(QStringLiteral("Parity"), QStringLiteral("None"));
        break;
    case OddParity:
        ini.setValue(QStringLiteral("Parity"), QStringLiteral("Odd"));
        break;
    case EvenParity:
        ini.setValue(QStringLiteral("Parity"), QStringLiteral("Even"));
        break;
    case MarkParity:
        ini.setValue(QStringLiteral("Parity"), QStringLiteral("Mark"));
        break;
    case SpaceParity:
        ini.setValue(QStringLiteral("Parity"), QStringLiteral("Space"));
        break;
    }
    switch (flowControl()) {
    case HardwareControl:
        ini.setValue(QStringLiteral("FlowControl"), QStringLiteral("Hardware"));
        break;
    case SoftwareControl:
        ini.setValue(QStringLiteral("FlowControl"), QStringLiteral("Software"));
        break;
    case NoFlowControl:
        ini.setValue(QStringLiteral("FlowControl"), QStringLiteral("None"));
        break;
    }
    ini.endGroup();
    ini.sync();
    return ini.status() == QSettings::NoError;
}

void PortaSerial::carregarConfiguracao(const QString &arquivo)
{
    if (!QFileInfo::exists(arquivo))
        return;
    QSettings ini(arquivo, QSettings::IniFormat);
    ini.beginGroup(secao());
    const auto texto = [&](const char *chave) { return ini.value(QString::fromLatin1(chave)).toString(); };

    if (ini.contains(QStringLiteral("Port")))
        setPorta(texto("Port"));

    const QString taxa = texto("BaudRate");
    bool ok = false;
    const qint32 valor = taxa == QLatin1String("Custom") ? texto("CustomBaudRate").toInt(&ok) : taxa.toInt(&ok);
    if (ok && valor > 0)
        setBaudRate(valor);

    const QString parada = texto("StopBits");
    if (parada == QLatin1String("1"))
        setStopBits(OneStop);
    else if (parada == QLatin1String("1.5"))
        setStopBits(OneAndHalfStop);
    else if (parada == QLatin1String("2"))
        setStopBits(TwoStop);

    const int dados = texto("DataBits").toInt(&ok);
    if (ok && dados >= 5 && dados <= 8)
        setDataBits(DataBits(dados));

    const QString paridade = texto("Parity");
    if (paridade == QLatin1String("None"))
        setParity(NoParity);
    else if (paridade == QLatin1String("Odd"))
        setParity(OddParity);
    else if (paridade == QLatin1String("Even"))
        setParity(EvenParity);
    else if (paridade == QLatin1String("Mark"))
        setParity(MarkParity);
    else if (paridade == QLatin1String("Space"))
        setParity(SpaceParity);

    const QString fluxo = texto("FlowControl");
    if (fluxo == QLatin1String("Hardware"))
        setFlowControl(HardwareControl);
    else if (fluxo == QLatin1String("Software"))
        setFlowControl(SoftwareControl);
    else if (fluxo == QLatin1String("None"))
        setFlowControl(NoFlowControl);
}

} // namespace korva::peripherals
