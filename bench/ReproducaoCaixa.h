#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

// A box's statements as the station ran them, replayed through the engines' own C interfaces (sqlite3, libpq) on
// another plant built the same way: the floor a box's database work can reach, with the same texts, the same values
// and the same data, but none of the station's logic, the Qt driver or our layer around it.
namespace korva::bench {

struct ComandoGravado
{
    QString texto;
    QList<QPair<QString, QVariant>> valores;
};

using ComandosCaixa = QList<ComandoGravado>;

// Records every round trip the process makes (db::Query's observer) while it lives; one recorder at a time.
class GravadorComandos
{
public:
    GravadorComandos();
    ~GravadorComandos();
    GravadorComandos(const GravadorComandos &) = delete;
    GravadorComandos &operator=(const GravadorComandos &) = delete;

    // The statements since the last call.
    ComandosCaixa retirar();
};

class Reproducao
{
public:
    virtual ~Reproducao() = default;
    // Runs the statements in order, each result read to its end; the milliseconds it took. Throws std::runtime_error
    // with the engine's message when one fails.
    double reproduzir(const ComandosCaixa &comandos);

    // A replay on db's own engine connection (an open SQLite or PostgreSQL connection of the calling thread).
    static std::unique_ptr<Reproducao> sobre(const QSqlDatabase &db);

protected:
    virtual void executar(const ComandoGravado &comando) = 0;
};

// ":name" placeholders as libpq's "$n", in order of first use; quoted texts, quoted names and "::" casts untouched.
QString comMarcadoresNumerados(const QString &texto, QStringList &nomes);

} // namespace korva::bench
