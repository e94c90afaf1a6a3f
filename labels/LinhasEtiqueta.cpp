#include "LinhasEtiqueta.h"

#include "CommonRoutines.h"
#include "Error.h"

#include <QHash>

namespace korva::labels {

ColunasEtiqueta::ColunasEtiqueta(const QList<CampoLayout> &campos, const ColunasDados &dados)
    : m_dados(dados)
{
    QStringList nomes;
    for (const CampoLayout &campo : campos) {
        m_impressaoDireta = m_impressaoDireta || ehUnicode(campo);
        qsizetype indice = -1;
        TipoCampo tipo = TipoCampo::Texto;
        if (ehColuna(campo)) {
            const QString nome = campo.conteudo.toString();
            indice = dados.indice(nome);
            if (indice < 0)
                throw Error(QStringLiteral("Campo %1 não encontrado.").arg(nome));
            tipo = dados.tipo(indice);
        }
        if (!geraColuna(campo, tipo))
            continue;
        m_colunas.append({ campo, indice, QString() });
        nomes.append(nomeColuna(campo));
    }
    const QStringList resultado = nomesResultado(nomes);
    for (qsizetype i = 0; i < m_colunas.size(); ++i)
        m_colunas[i].nome = resultado.at(i);
}

QStringList ColunasEtiqueta::nomes() const
{
    if (m_colunas.isEmpty())
        return { QStringLiteral("LINHA") };
    QStringList nomes;
    for (const Coluna &coluna : m_colunas)
        nomes.append(coluna.nome);
    return nomes;
}

QList<CelulaEtiqueta> ColunasEtiqueta::linha(const QSqlRecord &dados) const
{
    if (m_colunas.isEmpty())
        return { { QStringLiteral("LINHA"), std::nullopt } };
    QList<CelulaEtiqueta> celulas;
    celulas.reserve(m_colunas.size());
    for (const Coluna &coluna : m_colunas) {
        const ValorCampo valor = coluna.indiceDados >= 0 ? m_dados.valor(dados, coluna.indiceDados) : ValorCampo();
        celulas.append({ coluna.nome, MontarColunaCampo(coluna.campo, valor) });
    }
    return celulas;
}

QStringList nomesResultado(const QStringList &nomes)
{
    QHash<QString, int> vistos;
    QStringList resultado;
    resultado.reserve(nomes.size());
    for (const QString &nome : nomes) {
        const int vezes = vistos.value(nome);
        resultado.append(vezes == 0 ? nome : nome + QLatin1Char('_') + QString::number(vezes));
        vistos.insert(nome, vezes + 1);
    }
    return resultado;
}

QString chaveRegistro(const QString &nome)
{
    const qsizetype sublinhado = nome.indexOf(u'_');
    return sublinhado < 0 ? nome : nome.left(sublinhado);
}

namespace {

// Blanks and control characters off both ends, as the print file's lines were written.
QString aparada(const QString &linha)
{
    qsizetype inicio = 0;
    while (inicio < linha.size() && linha.at(inicio).unicode() <= 32)
        ++inicio;
    qsizetype fim = linha.size();
    while (fim > inicio && linha.at(fim - 1).unicode() <= 32)
        --fim;
    return linha.mid(inicio, fim - inicio);
}

} // namespace

QStringList linhasArquivo(const QList<CelulaEtiqueta> &linha)
{
    QStringList linhas;
    QString pendente;
    QString chaveAnterior;
    bool primeira = true;
    for (const CelulaEtiqueta &celula : linha) {
        const QString chave = chaveRegistro(celula.nome);
        if (primeira || chave != chaveAnterior) {
            linhas.append(aparada(pendente));
            pendente.clear();
        }
        pendente += celula.texto.value_or(QString());
        chaveAnterior = chave;
        primeira = false;
    }
    linhas.append(aparada(pendente));
    return linhas;
}

QString textoDireto(const QList<CelulaEtiqueta> &linha)
{
    QString texto;
    for (const CelulaEtiqueta &celula : linha) {
        const QString valor = celula.texto.value_or(QString());
        texto += celula.nome.contains(u"UNICODE") ? db::HexParaTexto(valor.toLatin1()) : valor;
    }
    return texto;
}

} // namespace korva::labels
