/*
 * Reads a station's scale items for one company from the database and shapes them into the two
 * lists the serial station uses. itensDaEstacao runs the one query, in item id order.
 * balancasPadrao keeps the default items that have a scale model and numbers each by its port's
 * place among the station's distinct ports. listaBalanca merges items by PORTA and numbers the
 * merged entries. Both sort with missing values last, and empty text counts as missing.
 */
#include "BalancasEstacao.h"

#include "Query.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace korva::station::BalancasEstacao {

namespace {

// One parametro_balanca_item row; idBalanca is null when the LEFT JOIN finds no balanca row.
struct Item
{
    qint64 id = 0;
    qint64 idParametro = 0;
    std::optional<qint64> idBalanca;
    QString descricao;
    QString modelo;
    int padrao = 0;
    int empresa = 0;
    QString porta;
    QString ip;
    std::optional<qint64> ipPorta;

    // The item's port: PORTA, or the network address when it has none.
    QString portaDoItem() const
    {
        if (!porta.isEmpty())
            return porta;
        // With no PORTA and no IP_PORTA the port is empty, and every such item shares that empty
        // port.
        return ipPorta ? ip + QLatin1Char(':') + QString::number(*ipPorta) : QString();
    }
};

// A NULL column becomes nullopt rather than 0.
std::optional<qint64> inteiroOpcional(const db::Query &query, const char *coluna)
{
    const QVariant valor = query.value(QString::fromLatin1(coluna));
    return valor.isNull() ? std::nullopt : std::optional<qint64>(valor.toLongLong());
}

QList<Item> itensDaEstacao(const QString &estacao, int codigoEmpresa)
{
    db::Query query;
    query << "SELECT pbi.id_parametro_balanca_item, pbi.id_parametro_balanca, pbi.id_balanca, pbi.descricao_balanca,"
          << "       pbi.padrao, pbi.porta, pbi.ip, pbi.ip_porta, p.codigo_empresa, b.nome_modelo_balanca,"
          << "       b.id_balanca AS id_modelo"
          << "  FROM korva_pcp.parametro_balanca p"
          << "  JOIN korva_pcp.parametro_balanca_item pbi ON pbi.id_parametro_balanca = p.id_parametro_balanca"
          << "  LEFT JOIN korva_pcp.balanca b ON b.id_balanca = pbi.id_balanca"
          << " WHERE p.estacao = :estacao AND p.codigo_empresa = :codigo_empresa"
          << " ORDER BY pbi.id_parametro_balanca_item";
    query.bind(QStringLiteral("estacao"), estacao).bind(QStringLiteral("codigo_empresa"), codigoEmpresa).exec();
    QList<Item> itens;
    while (query.next()) {
        Item item;
        item.id = query.value(QStringLiteral("id_parametro_balanca_item")).toLongLong();
        item.idParametro = query.value(QStringLiteral("id_parametro_balanca")).toLongLong();
        item.idBalanca = inteiroOpcional(query, "id_modelo");
        item.descricao = query.value(QStringLiteral("descricao_balanca")).toString();
        item.modelo = query.value(QStringLiteral("nome_modelo_balanca")).toString();
        item.padrao = query.value(QStringLiteral("padrao")).toInt();
        item.empresa = query.value(QStringLiteral("codigo_empresa")).toInt();
        item.porta = query.value(QStringLiteral("porta")).toString();
        item.ip = query.value(QStringLiteral("ip")).toString();
        item.ipPorta = inteiroOpcional(query, "ip_porta");
        itens.append(item);
    }
    return itens;
}

// Ascending with missing values last, as the plant's server sorts.
template <typename T> int compararOpcional(const std::optional<T> &a, const std::optional<T> &b)
{
    // When a side is missing the result is 1 if only a is missing, -1 if only b is, and 0 if both
    // are.
    if (!a || !b)
        return int(!a) - int(!b);
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

std::optional<QString> textoOpcional(const QString &texto)
{
    return texto.isEmpty() ? std::nullopt : std::optional<QString>(texto);
}

} // namespace

QList<Balanca> balancasPadrao(const QString &estacao, int codigoEmpresa)
{
    QList<Item> itens = itensDaEstacao(estacao, codigoEmpresa);

    // Positions of the distinct ports, by PORTA, IP_PORTA and IP.
    QList<Item> ordenados = itens;
    std::stable_sort(ordenados.begin(), ordenados.end(), [](const Item &a, const Item &b) {
        if (const int c = compararOpcional(textoOpcional(a.porta), textoOpcional(b.porta)))
            return c < 0;
        if (const int c = compararOpcional(a.ipPorta, b.ipPorta))
            return c < 0;
        return compararOpcional(textoOpcional(a.ip), textoOpcional(b.ip)) < 0;
    });
    QHash<QString, int> indices;
    // A repeated port keeps the index of its first occurrence in sorted order.
    for (const Item &item : std::as_const(ordenados))
        if (!indices.contains(item.portaDoItem()))
            indices.insert(item.portaDoItem(), int(indices.size()));

    QList<Balanca> balancas;
    for (const Item &item : std::as_const(itens)) {
        // Items without a matched model are skipped, since ID_BALANCA would have no value to take.
        if (item.padrao != 1 || !item.idBalanca)
            continue;
        // The entry's PORTA is the raw column, possibly empty, while INDICE comes from the port
        // with the IP fallback.
        balancas.append({ item.descricao, item.modelo, *item.idBalanca, item.id, item.porta, item.idParametro,
            item.padrao, item.empresa, indices.value(item.portaDoItem()) });
    }
    return balancas;
}

QList<PortaBalanca> listaBalanca(int codigoEmpresa, const QString &estacao)
{
    QList<PortaBalanca> portas;
    for (const Item &item : itensDaEstacao(estacao, codigoEmpresa)) {
        // Grouping uses the raw PORTA only, so every item without one falls into a single entry.
        auto mesma = std::find_if(
            portas.begin(), portas.end(), [&](const PortaBalanca &porta) { return porta.PORTA == item.porta; });
        if (mesma == portas.end())
            portas.append({ item.porta, 0, item.id });
        else
            mesma->ID_PARAMETRO_BALANCA_ITEM = std::min(mesma->ID_PARAMETRO_BALANCA_ITEM, item.id);
    }
    // Stable sort with the empty PORTA last; indices are then assigned by final position.
    std::stable_sort(portas.begin(), portas.end(), [](const PortaBalanca &a, const PortaBalanca &b) {
        return compararOpcional(textoOpcional(a.PORTA), textoOpcional(b.PORTA)) < 0;
    });
    for (int i = 0; i < portas.size(); ++i)
        portas[i].INDICE = i;
    return portas;
}

} // namespace korva::station::BalancasEstacao
