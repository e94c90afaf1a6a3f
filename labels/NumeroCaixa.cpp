#include "NumeroCaixa.h"

#include "Error.h"

#include "CommonRoutines.h"
#include "MensagemEtiqueta.h"
#include "Query.h"

#include <QLocale>

#include <cmath>

namespace korva::labels {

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

QString FormatarNumero(double valor, const QString &picture)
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
            inteira.prepend(QLatin1Char('.'));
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
            decimal += QLatin1Char(',');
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
    const QString picture = formato.trimmed();
    QString numero = FormatarNumero(sequencia, picture.isEmpty() ? QStringLiteral("00000000") : picture);
    if (imprimeEmpresa) {
        bool ok = false;
        const double fabrica = QLocale::c().toDouble(codigoFabrica.trimmed(), &ok);
        if (!ok)
            return std::nullopt;
        numero += FormatarNumero(fabrica, QStringLiteral("000"));
    }
    return numero;
}

NumeroCaixa GerarNumeroCaixa(double idLinhaProducao, const QString &alias)
{
    NumeroCaixa resultado;
    try {
        // The line's factory code and its company's picture in one round trip: every box and label job asks.
        db::Query linha(alias);
        linha << "SELECT lp.codigo_fabrica, n.formato_numero_caixa, n.imprime_empresa"
              << "  FROM korva_pcp.linha_producao lp"
              << "  LEFT JOIN (SELECT p.codigo_empresa, p.formato_numero_caixa, p.imprime_empresa"
              << "               FROM korva_pcp.parametro_numero_etiqueta p"
              << "               JOIN korva_fis.empresa e ON e.codigo_empresa = p.codigo_empresa) n"
              << "    ON n.codigo_empresa = lp.codigo_empresa"
              << " WHERE lp.id_linha_producao = :id_linha_producao";
        linha.bind(QStringLiteral("id_linha_producao"), idLinhaProducao).exec();
        QString formato;
        bool imprimeEmpresa = false;
        resultado.codigoFabrica = QString();
        if (linha.next()) {
            resultado.codigoFabrica = linha.value(0).toString();
            formato = linha.value(1).toString();
            imprimeEmpresa = linha.value(2).toInt() == 1;
        }
        const double sequencia = db::ProximoValorSequence(QStringLiteral("KORVA_PCP.SQ_NUMERO_CAIXA"), alias);
        const std::optional<QString> numero = numeroCaixa(sequencia, formato, imprimeEmpresa, *resultado.codigoFabrica);
        if (!numero)
            qCWarning(lcLabels).noquote()
                << "factory code of line" << idLinhaProducao << "is no number:" << *resultado.codigoFabrica;
        resultado.numero = numero.value_or(QString());
    } catch (const ConnectionLost &) {
        // Not a box without number: the work in hand is done again once the server answers.
        throw;
    } catch (const std::exception &e) {
        qCWarning(lcLabels) << "box number of line" << idLinhaProducao << "not made:" << e.what();
    }
    return resultado;
}

} // namespace korva::labels
