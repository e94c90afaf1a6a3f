#include "ReproducaoCaixa.h"

#include "Query.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDriver>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace korva::bench {

namespace {

std::mutex guarda;
ComandosCaixa gravados;

void gravar(const QString &texto, const QList<QPair<QString, QVariant>> &valores)
{
    ComandoGravado comando { texto, {} };
    for (const auto &[nome, valor] : valores)
        comando.valores.append({ nome, db::Query::toParameter(valor) });
    const std::lock_guard trava(guarda);
    gravados.append(std::move(comando));
}

// The value bound under a placeholder's name (":name"), matched as the drivers match it, without regard to case.
QVariant valorDe(const ComandoGravado &comando, const QString &marcador)
{
    for (const auto &[nome, valor] : comando.valores)
        if (nome.compare(marcador, Qt::CaseInsensitive) == 0)
            return valor;
    return {};
}

template <typename T> T *alca(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    return handle.isValid() ? *static_cast<T *const *>(handle.constData()) : nullptr;
}

class ReproducaoSqlite final : public Reproducao
{
public:
    explicit ReproducaoSqlite(sqlite3 *db)
        : m_db(db)
    { }
    ~ReproducaoSqlite() override
    {
        for (sqlite3_stmt *comando : std::as_const(m_preparados))
            sqlite3_finalize(comando);
    }

private:
    void falhar(const QString &texto) const
    {
        throw std::runtime_error(
            QStringLiteral("sqlite3: %1 in: %2").arg(QString::fromUtf8(sqlite3_errmsg(m_db)), texto).toStdString());
    }

    sqlite3_stmt *preparado(const QString &texto)
    {
        sqlite3_stmt *&comando = m_preparados[texto];
        if (!comando) {
            const QByteArray utf8 = texto.toUtf8();
            if (sqlite3_prepare_v3(
                    m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &comando, nullptr)
                != SQLITE_OK)
                falhar(texto);
        }
        return comando;
    }

    void executar(const ComandoGravado &gravado) override
    {
        sqlite3_stmt *comando = preparado(gravado.texto);
        for (int indice = 1, total = sqlite3_bind_parameter_count(comando); indice <= total; ++indice) {
            const QVariant valor = valorDe(gravado, QString::fromUtf8(sqlite3_bind_parameter_name(comando, indice)));
            if (valor.isNull() || !valor.isValid()) {
                sqlite3_bind_null(comando, indice);
                continue;
            }
            switch (valor.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                sqlite3_bind_int64(comando, indice, valor.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(comando, indice, valor.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = valor.toByteArray();
                sqlite3_bind_blob(comando, indice, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray texto = valor.toString().toUtf8();
                sqlite3_bind_text(comando, indice, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
            }
            }
        }
        int rc;
        while ((rc = sqlite3_step(comando)) == SQLITE_ROW)
            for (int coluna = 0, colunas = sqlite3_column_count(comando); coluna < colunas; ++coluna)
                sqlite3_column_value(comando, coluna);
        sqlite3_reset(comando);
        sqlite3_clear_bindings(comando);
        if (rc != SQLITE_DONE)
            falhar(gravado.texto);
    }

    sqlite3 *m_db;
    QHash<QString, sqlite3_stmt *> m_preparados;
};

class ReproducaoPostgres final : public Reproducao
{
public:
    explicit ReproducaoPostgres(PGconn *db)
        : m_db(db)
    { }

private:
    struct Preparado
    {
        QByteArray nome;
        QStringList parametros;
    };

    void conferir(PGresult *resultado, const QString &texto) const
    {
        const ExecStatusType estado = PQresultStatus(resultado);
        const bool certo = estado == PGRES_COMMAND_OK || estado == PGRES_TUPLES_OK;
        const QString erro = QString::fromUtf8(PQresultErrorMessage(resultado));
        PQclear(resultado);
        if (!certo)
            throw std::runtime_error(QStringLiteral("libpq: %1 in: %2").arg(erro.trimmed(), texto).toStdString());
    }

    const Preparado &preparado(const QString &texto)
    {
        auto achado = m_preparados.find(texto);
        if (achado != m_preparados.end())
            return *achado;
        Preparado novo;
        novo.nome = "korva_reproducao_" + QByteArray::number(m_preparados.size());
        const QByteArray sql = comMarcadoresNumerados(texto, novo.parametros).toUtf8();
        conferir(PQprepare(m_db, novo.nome.constData(), sql.constData(), 0, nullptr), texto);
        return *m_preparados.insert(texto, novo);
    }

    void executar(const ComandoGravado &gravado) override
    {
        if (gravado.valores.isEmpty()) {
            conferir(PQexec(m_db, gravado.texto.toUtf8().constData()), gravado.texto);
            return;
        }
        const Preparado &comando = preparado(gravado.texto);
        std::vector<QByteArray> textos(comando.parametros.size());
        std::vector<const char *> valores(comando.parametros.size(), nullptr);
        for (qsizetype i = 0; i < comando.parametros.size(); ++i) {
            const QVariant valor = valorDe(gravado, QLatin1Char(':') + comando.parametros.at(i));
            if (valor.isValid() && !valor.isNull()) {
                textos[i] = valor.typeId() == QMetaType::Double ? QByteArray::number(valor.toDouble(), 'g', 17)
                                                                : valor.toString().toUtf8();
                valores[i] = textos[i].constData();
            }
        }
        conferir(
            PQexecPrepared(m_db, comando.nome.constData(), int(valores.size()), valores.data(), nullptr, nullptr, 0),
            gravado.texto);
    }

    PGconn *m_db;
    QHash<QString, Preparado> m_preparados;
};

bool inicioDeNome(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

} // namespace

GravadorComandos::GravadorComandos()
{
    retirar();
    db::Query::definirObservador(gravar);
}

GravadorComandos::~GravadorComandos()
{
    db::Query::definirObservador(nullptr);
}

ComandosCaixa GravadorComandos::retirar()
{
    const std::lock_guard trava(guarda);
    return std::exchange(gravados, {});
}

double Reproducao::reproduzir(const ComandosCaixa &comandos)
{
    QElapsedTimer relogio;
    relogio.start();
    for (const ComandoGravado &comando : comandos)
        executar(comando);
    return double(relogio.nsecsElapsed()) / 1e6;
}

std::unique_ptr<Reproducao> Reproducao::sobre(const QSqlDatabase &db)
{
    const char *tipo = db.driver()->handle().typeName();
    if (qstrcmp(tipo, "sqlite3*") == 0)
        return std::make_unique<ReproducaoSqlite>(alca<sqlite3>(db));
    if (qstrcmp(tipo, "PGconn*") == 0 || qstrcmp(tipo, "pg_conn*") == 0)
        return std::make_unique<ReproducaoPostgres>(alca<PGconn>(db));
    return nullptr;
}

QString comMarcadoresNumerados(const QString &texto, QStringList &nomes)
{
    QString saida;
    saida.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype fim = texto.indexOf(c, i + 1);
            const qsizetype ate = fim < 0 ? texto.size() - 1 : fim;
            saida += texto.mid(i, ate - i + 1);
            i = ate;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char(':')) {
            saida += QStringLiteral("::");
            ++i;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < texto.size() && inicioDeNome(texto.at(i + 1))) {
            qsizetype fim = i + 1;
            while (fim < texto.size() && (texto.at(fim).isLetterOrNumber() || texto.at(fim) == QLatin1Char('_')))
                ++fim;
            const QString nome = texto.mid(i + 1, fim - i - 1);
            qsizetype numero = nomes.indexOf(nome);
            if (numero < 0) {
                nomes.append(nome);
                numero = nomes.size() - 1;
            }
            saida += QLatin1Char('$') + QString::number(numero + 1);
            i = fim - 1;
            continue;
        }
        saida += c;
    }
    return saida;
}

} // namespace korva::bench
