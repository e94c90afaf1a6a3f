// Cost of lot separation on a recorded box: the station's box cycle (checks, order, recording) for boxes whose
// order's destination separates lots, against the same boxes without it, on SQLite and, when its test server
// answers, PostgreSQL. Prints milliseconds per box; labels are not printed.
//
//     bench_separarlote [boxes]

#include "CaixaTeste.h"
#include "DadosCaixa.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace korva;
using namespace korva::test;

namespace {

// Milliseconds per box for `caixas` boxes of 1 kg from pre-label 1001 on, after ten untimed boxes (1191 to 1200);
// -1 when one is refused.
double msPorCaixa(int caixas)
{
    EstacaoSincrona estacao;
    for (qint64 pre = 1191; pre <= 1200; ++pre)
        estacao.ler(leitura(123, pre, 12, QStringLiteral("1000")));
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < caixas; ++i) {
        const station::DadosCaixa caixa = estacao.ler(leitura(123, 1001 + i, 12, QStringLiteral("1000")));
        if (!caixa.vERRO.vazio()) {
            std::fprintf(stderr, "box %d refused: %s\n", i, qPrintable(caixa.vERRO.texto));
            return -1;
        }
    }
    return double(relogio.nsecsElapsed()) / 1e6 / caixas;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int caixas = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 190) : 150;
    for (const auto &[nome, engine] : motores()) {
        double semLotes = 0;
        {
            const auto plant = plantaDeCaixas(db::Engine(engine));
            semLotes = msPorCaixa(caixas);
        }
        const auto plant = plantaDeCaixas(db::Engine(engine));
        executar(QStringLiteral("INSERT INTO korva_pec.destino_abate (id_destino_abate, descricao, tipo_destino,"
                                " utiliza_separacao_lote, qtde_maxima_kg_lote, tempo_parada_lote, utiliza_coleta_lote)"
                                " VALUES (2, 'Exportação', 'E', 1, 10, 1, 0)"));
        executar(QStringLiteral("INSERT INTO korva_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate)"
                                " VALUES (1, 1, 2)"));
        executar(QStringLiteral("UPDATE korva_pcp.tabela_pcp SET id_ordem_venda = 1 WHERE id_tabela_pcp = 100"));
        const double comLotes = msPorCaixa(caixas);
        std::printf("%s: %d boxes, %.2f ms a box without lots, %.2f ms a box with lots of 10 boxes\n", qPrintable(nome),
            caixas, semLotes, comLotes);
    }
    return 0;
}
