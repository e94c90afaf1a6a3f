#include "CommonRoutines.h"

#include "Error.h"
#include "Query.h"

#include <QHostInfo>
#include <QLocale>

#include <cctype>

namespace korva::db {

QString NomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    Query query;
    query << "select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa";
    query.bind(QStringLiteral("empresa"), codigoEmpresa).exec();
    return query.next() ? query.value(QStringLiteral("NOME")).toString().toUpper() : QString();
}

QImage LogotipoEmpresa()
{
    try {
        Query query;
        query << "SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA"
              << " WHERE CODIGO_EMPRESA = pkg_korva_get_empresa()";
        query.exec();
        if (!query.next() || query.isNull(QStringLiteral("LOGOTIPO")))
            return {};
        QImage image;
        image.loadFromData(query.value(QStringLiteral("LOGOTIPO")).toByteArray());
        return image;
    } catch (const std::exception &) {
        return {};
    }
}

QString UsuarioAtual()
{
    return scalar(QStringLiteral("SELECT usuario_banco() AS usuario FROM dual")).toString();
}

QVariant BuscaValor(const QString &tabela, const QString &campo, const QString &campoChave, const QString &condicao,
    const QVariant &chave, const QString &alias)
{
    Query query(alias);
    query << QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ")
            + campoChave + QStringLiteral(" = :chave");
    if (!condicao.isEmpty())
        query << QStringLiteral("AND (") + condicao + QLatin1Char(')');
    // A null key matches no row, as the empty text does on the original server.
    query.bind(
        QStringLiteral("chave"), chave.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(chave.toString()));
    query.exec();
    return query.next() ? query.value(0) : QVariant();
}

QVariant ValorConfiguracao(const QString &campo)
{
    Query query;
    query << QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM KORVA.CONFIG_KORVA");
    query.exec();
    return query.next() ? query.value(campo) : QVariant();
}

QVariant EmpresaAtual(const QString &alias)
{
    const QVariant empresa = scalar(QStringLiteral("select pkg_korva_get_empresa() EMPRESA from dual"), {}, alias);
    return QVariant(empresa.isNull() ? 0 : empresa.toInt());
}

double ProximoValorSequence(const QString &sequence, const QString &alias)
{
    const QString nome = sequence.trimmed();
    try {
        return scalar(QStringLiteral("SELECT nextval(:nome) SEQUENCIAL FROM DUAL"),
            { { QStringLiteral("nome"), nome.toLower() } }, alias)
            .toDouble();
    } catch (const ConnectionLost &) {
        // The server is gone, not the sequence: the caller's work is done again once it answers.
        throw;
    } catch (const std::exception &) {
        throw Error(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

QDateTime DataServidor(const QString &alias)
{
    return Query::toDateTime(scalar(QStringLiteral("SELECT sysdate() Data FROM DUAL"), {}, alias));
}

void LimparClausulaIn(int chave)
{
    Query query;
    query << "DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = :Chave";
    query.bind(QStringLiteral("Chave"), chave).exec();
}

// The column a value goes to, by its type; integers wider than 32 bits, booleans and nulls have none.
static QString colunaClausulaIn(const QVariant &valor)
{
    if (valor.isNull())
        return {};
    switch (valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        return QStringLiteral("NUMERO ) ");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return QStringLiteral("DATA )");
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return QStringLiteral("CARACTER ) ");
    default:
        return {};
    }
}

// Numbers and dates travel in the one text form both engines read back unambiguously, whatever the locale.
static QString textoClausulaIn(const QVariant &valor)
{
    switch (valor.typeId()) {
    case QMetaType::Float:
    case QMetaType::Double:
        return QLocale::c().toString(valor.toDouble(), 'g', 17);
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return Query::toParameter(valor).toString();
    default:
        return valor.toString();
    }
}

void InserirClausulaIn(int chave, const QVariant &valor)
{
    const QString coluna = colunaClausulaIn(valor);
    if (coluna.isEmpty())
        throw Error(QStringLiteral("Tipo de dado inválido!"));
    Query query;
    query << "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , " << coluna << "VALUES ( :CHAVE , :DADOS )";
    query.bind(QStringLiteral("CHAVE"), chave).bind(QStringLiteral("DADOS"), textoClausulaIn(valor)).exec();
}

QString escolherNomeEstacao(const QString &clientName, const QString &computador)
{
    const QString trimmed = clientName.trimmed();
    const bool usarComputador = trimmed.isEmpty() || trimmed == QLatin1String("Console")
        || trimmed == QLatin1String("MS Sans Serif") || trimmed.size() < 4 || clientName.contains(QLatin1Char('?'))
        || clientName.contains(QChar(0x00FF));
    return (usarComputador ? computador : clientName).toUpper();
}

QString NomeEstacao()
{
    // A station is known by its short host name, cut as the 15-character computer names stored in the
    // plant's parameter tables are.
    const QString computador = QHostInfo::localHostName().section(QLatin1Char('.'), 0, 0).left(15);
    return escolherNomeEstacao(qEnvironmentVariable("ClientName"), computador);
}

void SetarDataUtilizacaoLayout(const QString &database, double idLayout)
{
    Query query(database);
    query << "SELECT pkg_layout_exp_setar_data_utilizacao(:id_layout_exp) AS ok FROM dual";
    query.bind(QStringLiteral("id_layout_exp"), idLayout).exec();
}

QString HexParaTexto(const QByteArray &hex)
{
    const qsizetype bytes = hex.size() / 2;
    QByteArray buffer;
    buffer.reserve(bytes);
    for (qsizetype i = 0; i < bytes; ++i) {
        bool ok = false;
        const int value = hex.mid(i * 2, 2).toInt(&ok, 16);
        // toInt also takes signs and blanks; only two true hex digits make a byte.
        if (!ok || !isxdigit(uchar(hex.at(i * 2))) || !isxdigit(uchar(hex.at(i * 2 + 1))))
            break;
        buffer.append(char(value));
    }
    // A lone last byte is the low half of a character whose high half is zero ("410" reads as "A").
    if (buffer.size() % 2)
        buffer.append('\0');
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer.constData()), buffer.size() / 2);
}

} // namespace korva::db
