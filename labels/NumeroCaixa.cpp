#include "NumeroCaixa.h"

#include "CommonRoutines.h"
#include "MensagemEtiqueta.h"
#include "Query.h"

#include <QRegularExpression>

#include <cmath>

namespace korva::labels {

namespace {

bool marcador(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// The first section with quoted text turned into literal characters marked as such.
struct Elemento
{
    QChar c;
    bool literal;
};

QList<Elemento> elementos(const QString &formato)
{
    QList<Elemento> lista;
    QChar aspas;
    for (const QChar c : formato) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
            else
                lista.append({ c, true });
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspas = c;
        } else if (c == QLatin1Char(';')) {
            break;
        } else {
            lista.append({ c, false });
        }
    }
    return lista;
}

} // namespace

QString FormatarNumero(double valor, const QString &formato)
{
    const QList<Elemento> padrao = elementos(formato);
    qsizetype ponto = -1;
    bool agrupar = false;
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        if (padrao[i].literal)
            continue;
        if (padrao[i].c == QLatin1Char('.') && ponto < 0)
            ponto = i;
        if (padrao[i].c == QLatin1Char(',') && ponto < 0)
            agrupar = true;
    }
    const qsizetype fimInteiro = ponto < 0 ? padrao.size() : ponto;
    int decimaisMin = 0, decimaisMax = 0, inteirosMin = 0;
    bool zeroVisto = false;
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        if (padrao[i].literal || !marcador(padrao[i].c))
            continue;
        if (i < fimInteiro) {
            zeroVisto = zeroVisto || padrao[i].c == QLatin1Char('0');
            if (zeroVisto)
                ++inteirosMin;
        } else {
            ++decimaisMax;
            if (padrao[i].c == QLatin1Char('0'))
                decimaisMin = decimaisMax;
        }
    }

    const bool negativo = valor < 0;
    const QString fixo = QString::number(std::fabs(valor), 'f', decimaisMax);
    QString inteiros = fixo.section(QLatin1Char('.'), 0, 0);
    QString decimais = fixo.section(QLatin1Char('.'), 1);
    if (inteiros == QLatin1String("0") && inteirosMin == 0)
        inteiros.clear();
    while (inteiros.size() < inteirosMin)
        inteiros.prepend(QLatin1Char('0'));
    while (decimais.size() > decimaisMin && decimais.endsWith(QLatin1Char('0')))
        decimais.chop(1);
    if (agrupar) {
        for (qsizetype i = inteiros.size() - 3; i > 0; i -= 3)
            inteiros.insert(i, QLatin1Char('.'));
    }

    // The integer digits fill the placeholders from the right; the leftmost one takes whatever digits remain.
    QString esquerda;
    qsizetype restante = inteiros.size();
    qsizetype primeiro = -1;
    for (qsizetype i = 0; i < fimInteiro; ++i) {
        if (!padrao[i].literal && marcador(padrao[i].c)) {
            primeiro = i;
            break;
        }
    }
    for (qsizetype i = fimInteiro - 1; i >= 0; --i) {
        const Elemento &e = padrao[i];
        if (e.literal || !(marcador(e.c) || e.c == QLatin1Char(','))) {
            esquerda.prepend(e.c);
        } else if (marcador(e.c)) {
            if (i == primeiro) {
                esquerda.prepend(inteiros.left(restante));
                restante = 0;
            } else if (restante > 0) {
                // A group separator travels with the digits it belongs to.
                qsizetype tomar = 1;
                if (restante >= 2 && inteiros.at(restante - 1) == QLatin1Char('.'))
                    tomar = 2;
                esquerda.prepend(inteiros.mid(restante - tomar, tomar));
                restante -= tomar;
            }
        }
    }
    if (primeiro < 0)
        esquerda.prepend(inteiros);

    QString direita;
    if (ponto >= 0) {
        qsizetype usado = 0;
        for (qsizetype i = ponto + 1; i < padrao.size(); ++i) {
            const Elemento &e = padrao[i];
            if (!e.literal && marcador(e.c)) {
                if (usado < decimais.size())
                    direita.append(decimais.at(usado));
                ++usado;
            } else if (e.literal || e.c != QLatin1Char(',')) {
                direita.append(e.c);
            }
        }
        if (!decimais.isEmpty())
            direita.prepend(QLatin1Char(','));
    }
    const QString texto = esquerda + direita;
    return negativo && texto.contains(QRegularExpression(QStringLiteral("[1-9]"))) ? QLatin1Char('-') + texto : texto;
}

NumeroCaixa GerarNumeroCaixa(double idLinhaProducao)
{
    NumeroCaixa resultado;
    try {
        db::Query linha;
        linha << "SELECT codigo_fabrica FROM korva_pcp.linha_producao WHERE id_linha_producao = :id_linha_producao";
        linha.bind(QStringLiteral("id_linha_producao"), idLinhaProducao).exec();
        resultado.codigoFabrica = linha.next() ? linha.value(0).toString() : QString();
    } catch (const std::exception &e) {
        qCWarning(lcLabels) << "factory code of line" << idLinhaProducao << "not read:" << e.what();
    }
    try {
        const QVariant empresa = db::BuscaValor(QStringLiteral("KORVA_PCP.LINHA_PRODUCAO"),
            QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("ID_LINHA_PRODUCAO"), {}, idLinhaProducao);
        db::Query parametros;
        parametros << "SELECT n.formato_numero_caixa, n.imprime_empresa"
                   << "  FROM korva_pcp.parametro_numero_etiqueta n"
                   << "  JOIN korva_fis.empresa e ON e.codigo_empresa = n.codigo_empresa"
                   << " WHERE n.codigo_empresa = :codigo_empresa";
        parametros.bind(QStringLiteral("codigo_empresa"), empresa).exec();
        QString formato;
        bool imprimeEmpresa = false;
        if (parametros.next()) {
            formato = parametros.value(0).toString().trimmed();
            imprimeEmpresa = parametros.value(1).toInt() == 1;
        }
        if (formato.isEmpty())
            formato = QStringLiteral("00000000");
        QString numero = FormatarNumero(db::ProximoValorSequence(QStringLiteral("KORVA_PCP.SQ_NUMERO_CAIXA")), formato);
        if (imprimeEmpresa) {
            bool ok = false;
            const double fabrica = resultado.codigoFabrica.value_or(QString()).trimmed().toDouble(&ok);
            if (!ok)
                return resultado;
            numero += FormatarNumero(fabrica, QStringLiteral("000"));
        }
        resultado.numero = numero;
    } catch (const std::exception &e) {
        qCWarning(lcLabels) << "box number of line" << idLinhaProducao << "not made:" << e.what();
    }
    return resultado;
}

} // namespace korva::labels
