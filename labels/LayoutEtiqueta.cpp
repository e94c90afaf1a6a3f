#include "LayoutEtiqueta.h"

#include "CommonRoutines.h"
#include "Error.h"
#include "ParametrosSql.h"
#include "Query.h"
#include "TParametrosEtiqueta.h"

namespace korva::labels {

std::optional<CabecalhoLayout> LerCabecalhoLayout(double id, const QString &alias)
{
    db::Query consulta(alias);
    consulta << "SELECT ID_LAYOUT_EXP, DESCRICAO, PREFIXO, EXTENSAO, TIPO, ID_IDIOMA, SQL, ATIVO, NOVO_LAYOUT,"
             << "       LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI"
             << "  FROM KORVA_VEN.LAYOUT_EXP"
             << " WHERE ID_LAYOUT_EXP = :ID_LAYOUT_EXP";
    consulta.bind(QStringLiteral("ID_LAYOUT_EXP"), id).exec();
    if (!consulta.next())
        return std::nullopt;
    CabecalhoLayout layout;
    layout.id = consulta.value(QStringLiteral("ID_LAYOUT_EXP")).toDouble();
    layout.descricao = consulta.value(QStringLiteral("DESCRICAO")).toString();
    layout.sql = consulta.value(QStringLiteral("SQL")).toString();
    const QVariant ativo = consulta.value(QStringLiteral("ATIVO"));
    layout.ativo = ativo.isNull() ? 1 : ativo.toInt();
    layout.novoLayout = consulta.value(QStringLiteral("NOVO_LAYOUT")).toInt() == 1;
    layout.layoutEtiqueta = consulta.value(QStringLiteral("LAYOUT_ETIQUETA")).toString();
    layout.layoutEtiqueta300dpi = consulta.value(QStringLiteral("LAYOUT_ETIQUETA_300DPI")).toString();
    layout.layoutEtiqueta600dpi = consulta.value(QStringLiteral("LAYOUT_ETIQUETA_600DPI")).toString();
    return layout;
}

QList<CampoLayout> LerCamposLayout(double id, const QString &alias)
{
    db::Query consulta(alias);
    consulta << "SELECT R.ORDEM AS ORDEM_REGISTRO, R.FIXO, C.ID_LAYOUT_EXP_CAMPO, C.ORDEM, C.TIPO, C.FORMATO,"
             << "       C.TAMANHO, C.CONTEUDO, C.NOME, C.ELIMINA_ESPACO_VAZIO"
             << "  FROM KORVA_VEN.LAYOUT_EXP_REGISTRO R"
             << "  JOIN KORVA_VEN.LAYOUT_EXP_CAMPO C ON C.ID_LAYOUT_EXP_REGISTRO = R.ID_LAYOUT_EXP_REGISTRO"
             << " WHERE R.ID_LAYOUT_EXP = :ID_LAYOUT_EXP"
             << " ORDER BY R.ORDEM, C.ORDEM, C.ID_LAYOUT_EXP_CAMPO";
    consulta.bind(QStringLiteral("ID_LAYOUT_EXP"), id).exec();
    QList<CampoLayout> campos;
    while (consulta.next()) {
        CampoLayout campo;
        campo.tipo = consulta.value(QStringLiteral("TIPO")).toString();
        campo.conteudo = consulta.value(QStringLiteral("CONTEUDO"));
        campo.formato = consulta.value(QStringLiteral("FORMATO"));
        campo.tamanho = consulta.value(QStringLiteral("TAMANHO"));
        campo.ordemRegistro = consulta.value(QStringLiteral("ORDEM_REGISTRO")).toInt();
        campo.fixo = consulta.value(QStringLiteral("FIXO")).toInt();
        campo.eliminaEspacoVazio = consulta.value(QStringLiteral("ELIMINA_ESPACO_VAZIO")).toInt();
        campos.append(campo);
    }
    return campos;
}

QString mensagemResolucaoInvalida(const QString &codigo)
{
    return QStringLiteral("Resolução da impressora de etiquetas (") + codigo
        + QStringLiteral(") inválida. Informe 1 (203 dpi), 2 (300 dpi) ou 3 (600 dpi) nos parâmetros da estação.");
}

QString ResolucaoImpressora(const QString &alias)
{
    db::Query consulta(alias);
    consulta << "SELECT RESOLUCAO_IMPRESSORA_ZEBRA FROM KORVA_PCP.PARAMETRO_BALANCA"
             << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND UPPER(ESTACAO) = :ESTACAO";
    consulta.bind(QStringLiteral("CODIGO_EMPRESA"), db::EmpresaAtual(alias).toInt())
        .bind(QStringLiteral("ESTACAO"), db::NomeEstacao().toUpper())
        .exec();
    if (!consulta.next())
        return QStringLiteral("1");
    // A blank setting is read as the plant's default printer, not as a printer that prints nothing.
    const QString codigo = consulta.value(0).toString().trimmed();
    if (codigo.isEmpty())
        return QStringLiteral("1");
    if (codigo != QLatin1String("1") && codigo != QLatin1String("2") && codigo != QLatin1String("3"))
        throw Error(mensagemResolucaoInvalida(codigo));
    return codigo;
}

QString ModeloDaResolucao(const CabecalhoLayout &layout, const QString &codigo)
{
    if (codigo == QLatin1String("1"))
        return layout.layoutEtiqueta;
    if (codigo == QLatin1String("2"))
        return layout.layoutEtiqueta300dpi;
    if (codigo == QLatin1String("3"))
        return layout.layoutEtiqueta600dpi;
    throw Error(mensagemResolucaoInvalida(codigo));
}

QString ComandoDadosLayout(const QString &sql, double id)
{
    const std::optional<QString> comando = ComandoUnico(sql);
    if (!comando)
        throw Error(QStringLiteral("O Comando SQL do Layout Etiqueta (") + textoId(id)
            + QStringLiteral(") contém mais de um comando. Por favor verifique."));
    return *comando;
}

} // namespace korva::labels
