#include "GeraNumeroCaixa.h"

#include "CommonRoutines.h"
#include "Error.h"
#include "Query.h"
#include "SepararLeitura.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcNumeroCaixa, "korva.station.numbering")

namespace korva::station {

namespace {

struct Elemento
{
    enum Tipo { Digito, Ponto, Grupo, Texto } tipo;
    QChar digito;
    QString texto;
};

// The picture's parts, split at ";" outside quotes.
QStringList partes(const QString &picture)
{
    QStringList resultado { QString() };
    QChar aspas;
    for (const QChar c : picture) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            aspas = c;
        } else if (c == QLatin1Char(';')) {
            resultado.append(QString());
            continue;
        }
        resultado.last().append(c);
    }
    return resultado;
}

QList<Elemento> elementos(const QString &parte)
{
    QList<Elemento> resultado;
    for (qsizetype i = 0; i < parte.size(); ++i) {
        const QChar c = parte.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            resultado.append({ Elemento::Digito, c, {} });
        } else if (c == QLatin1Char('.')) {
            resultado.append({ Elemento::Ponto, {}, {} });
        } else if (c == QLatin1Char(',')) {
            resultado.append({ Elemento::Grupo, {}, {} });
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype fim = parte.indexOf(c, i + 1);
            const qsizetype ate = fim < 0 ? parte.size() : fim;
            resultado.append({ Elemento::Texto, {}, parte.mid(i + 1, ate - i - 1) });
            i = ate;
        } else {
            resultado.append({ Elemento::Texto, {}, QString(c) });
        }
    }
    return resultado;
}

} // namespace

QString formatarPicture(double valor, const QString &picture, const QLocale &local)
{
    const QStringList todas = partes(picture);
    const bool negativoComParte = valor < 0 && todas.size() > 1 && !todas.at(1).isEmpty();
    const QList<Elemento> lista = elementos(negativoComParte ? todas.at(1) : todas.first());
    const QString sinal = valor < 0 && !negativoComParte ? QStringLiteral("-") : QString();

    qsizetype ponto = lista.size();
    for (qsizetype i = 0; i < lista.size(); ++i)
        if (lista.at(i).tipo == Elemento::Ponto) {
            ponto = i;
            break;
        }
    int casas = 0;
    int casasObrigatorias = 0;
    for (qsizetype i = ponto + 1; i < lista.size(); ++i)
        if (lista.at(i).tipo == Elemento::Digito) {
            ++casas;
            if (lista.at(i).digito == QLatin1Char('0'))
                casasObrigatorias = casas;
        }
    bool agrupar = false;
    bool zeroInteiro = false;
    qsizetype primeiroDigito = -1;
    for (qsizetype i = 0; i < ponto; ++i) {
        agrupar = agrupar || lista.at(i).tipo == Elemento::Grupo;
        if (lista.at(i).tipo == Elemento::Digito) {
            zeroInteiro = zeroInteiro || lista.at(i).digito == QLatin1Char('0');
            if (primeiroDigito < 0)
                primeiroDigito = i;
        }
    }

    const QString numero = QString::number(std::abs(valor), 'f', casas);
    QString inteiros = numero.section(QLatin1Char('.'), 0, 0);
    QString fracao = numero.section(QLatin1Char('.'), 1, 1);
    if (inteiros == QLatin1String("0") && !zeroInteiro)
        inteiros.clear();
    while (fracao.size() > casasObrigatorias && fracao.endsWith(QLatin1Char('0')))
        fracao.chop(1);

    // The whole part, right to left: each digit place takes the number's next digit from the right.
    QString inteira;
    int escritos = 0;
    const auto escrever = [&](QChar digito) {
        if (agrupar && escritos > 0 && escritos % 3 == 0)
            inteira.prepend(local.groupSeparator());
        inteira.prepend(digito);
        ++escritos;
    };
    for (qsizetype i = ponto - 1; i >= 0; --i) {
        const Elemento &e = lista.at(i);
        if (e.tipo == Elemento::Texto) {
            inteira.prepend(e.texto);
        } else if (e.tipo == Elemento::Digito) {
            if (!inteiros.isEmpty()) {
                escrever(inteiros.back());
                inteiros.chop(1);
            } else if (e.digito == QLatin1Char('0')) {
                escrever(QLatin1Char('0'));
            }
            if (i == primeiroDigito)
                while (!inteiros.isEmpty()) {
                    escrever(inteiros.back());
                    inteiros.chop(1);
                }
        }
    }
    if (primeiroDigito < 0)
        inteira.prepend(inteiros);

    QString decimal;
    if (ponto < lista.size()) {
        if (!fracao.isEmpty())
            decimal += local.decimalPoint();
        qsizetype proxima = 0;
        for (qsizetype i = ponto + 1; i < lista.size(); ++i) {
            const Elemento &e = lista.at(i);
            if (e.tipo == Elemento::Texto)
                decimal += e.texto;
            else if (e.tipo == Elemento::Digito && proxima < fracao.size())
                decimal += fracao.at(proxima++);
        }
    }
    return sinal + inteira + decimal;
}

std::optional<QString> numeroCaixa(
    double sequencia, const QString &formato, bool imprimeEmpresa, const QString &codigoFabrica)
{
    QString numero = formatarPicture(sequencia, formato.isEmpty() ? QStringLiteral("00000000") : formato);
    if (imprimeEmpresa) {
        const std::optional<double> fabrica = numeroDoCampo(codigoFabrica);
        if (!fabrica)
            return std::nullopt;
        numero += formatarPicture(*fabrica, QStringLiteral("000"));
    }
    return numero;
}

QString GeraNumeroCaixa(qint64 linha)
{
    QString codigoFabrica;
    try {
        db::Query query;
        query << "select codigo_fabrica from korva_pcp.linha_producao where id_linha_producao = :id_linha_producao";
        query.bind(QStringLiteral("id_linha_producao"), linha).exec();
        if (query.next())
            codigoFabrica = query.value(0).toString();
    } catch (const std::exception &erro) {
        qCWarning(lcNumeroCaixa).noquote() << "factory code not read:" << messageOf(erro);
    }
    try {
        const QVariant empresa = db::BuscaValor(QStringLiteral("KORVA_PCP.LINHA_PRODUCAO"),
            QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("ID_LINHA_PRODUCAO"), QString(), linha);
        db::Query query;
        query << "SELECT n.formato_numero_caixa, n.imprime_empresa"
              << "  FROM korva_pcp.parametro_numero_etiqueta n"
              << "  JOIN korva_fis.empresa e ON e.codigo_empresa = n.codigo_empresa"
              << " WHERE n.codigo_empresa = :codigo_empresa";
        query.bind(QStringLiteral("codigo_empresa"), empresa.isNull() ? QVariant(0) : empresa).exec();
        QString formato;
        bool imprimeEmpresa = false;
        if (query.next()) {
            formato = query.value(QStringLiteral("formato_numero_caixa")).toString();
            imprimeEmpresa = query.value(QStringLiteral("imprime_empresa")).toInt() == 1;
        }
        const double sequencia = db::ProximoValorSequence(QStringLiteral("KORVA_PCP.SQ_NUMERO_CAIXA"));
        const std::optional<QString> numero = numeroCaixa(sequencia, formato, imprimeEmpresa, codigoFabrica);
        if (!numero)
            qCWarning(lcNumeroCaixa).noquote() << "factory code of line" << linha << "is no number:" << codigoFabrica;
        return numero.value_or(QString());
    } catch (const std::exception &erro) {
        qCWarning(lcNumeroCaixa).noquote() << "box number not generated:" << messageOf(erro);
        return {};
    }
}

} // namespace korva::station
