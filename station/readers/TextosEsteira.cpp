#include "TextosEsteira.h"

#include "Fornecedor.h"
#include "LeituraNumero.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace korva::station {

QString CompletaZeros(const QString &texto, int largura)
{
    if (texto.size() >= largura)
        return texto;
    return QString(largura - texto.size(), QLatin1Char('0')) + texto;
}

namespace TextosEsteira {

namespace {

bool soDigitos(const QString &texto)
{
    return !texto.isEmpty()
        && std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Kilograms to grams, written as the station writes weights (no grouping, the locale's separator); empty for a
// weight no double holds ("9e999" fits the field).
QString emGramas(long double quilos)
{
    const double gramas = double(quilos * 1000);
    if (!std::isfinite(gramas))
        return {};
    QLocale local;
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    return local.toString(gramas, 'g', 15);
}

} // namespace

ErroCaixa lerAplipack(const QString &texto, CamposAplipack &campos)
{
    if (texto.contains(QLatin1String("NO LEIDO")))
        return Erros::ERROR_0023;
    campos.idAlfa = texto.mid(2, 7).trimmed();
    campos.produto = texto.mid(10, 6);
    campos.grupoPecas = texto.mid(16, 3);

    // The text arrives trimmed, so a weight written short of its field ends the text early. A weight that cannot
    // be read (none, or not a number) refuses the box as unweighed rather than ending the run.
    long double quilos = 0;
    if (!peripherals::lerNumero(texto.mid(20, 5), QLatin1Char('.'), quilos))
        return Erros::ERROR_0002;
    campos.gramas = emGramas(quilos);
    if (campos.gramas.isEmpty())
        return Erros::ERROR_0002;

    // The field holds seven characters: any run of zeros there is a pre-label that was not read.
    if (campos.idAlfa.isEmpty()
        || std::all_of(campos.idAlfa.cbegin(), campos.idAlfa.cend(), [](QChar c) { return c == u'0'; }))
        return Erros::ERROR_0001;
    return {};
}

ErroCaixa leituraAplipack(const CamposAplipack &campos, qint64 idPreEtiqueta, QString &leitura)
{
    if (!soDigitos(campos.produto))
        return Erros::ERROR_0001;
    // Six digits at most: read as a number and written back without its leading zeros.
    const QString produto = QString::number(campos.produto.toLongLong());
    leitura = CompletaZeros(produto, 9) + CompletaZeros(QString::number(idPreEtiqueta), 10) + QStringLiteral("R1")
        + campos.grupoPecas + QLatin1Char('%') + campos.gramas + QLatin1Char('g');
    return {};
}

ErroCaixa marcadorFalha(const QString &fornecedor, const QString &texto)
{
    if (fornecedor == Fornecedor::Torfresma) {
        if (texto.contains(QLatin1String("ERRO1")))
            return Erros::ERROR_0024;
        if (texto.contains(QLatin1String("ERRO2")))
            return Erros::ERROR_0025;
        if (texto.contains(QLatin1String("ERRO3")))
            return Erros::ERROR_0026;
        if (texto.contains(QLatin1String("ERRO4")))
            return Erros::ERROR_0027;
    } else if (fornecedor == Fornecedor::WRAutomacao && texto.contains(QLatin1String("NO READ"))) {
        return Erros::ERROR_0028;
    }
    return {};
}

AvaliacaoTexto avaliarTextoServidor(
    const QString &fornecedor, const QString &texto, const QString &controle, const QString &anterior)
{
    AvaliacaoTexto avaliacao;
    avaliacao.erro = marcadorFalha(fornecedor, texto);
    // A failure ends the wait even when the conveyor repeats it: each one is a box that was not read.
    avaliacao.tomado = !avaliacao.erro.vazio() || (!texto.isEmpty() && texto != controle);
    if (avaliacao.tomado && texto != anterior)
        avaliacao.leitura = texto;
    return avaliacao;
}

} // namespace TextosEsteira

} // namespace korva::station
