#pragma once

#include "Aliases.h"

#include <QString>
#include <QVariant>

namespace korva::station {

struct DadosCaixa;

// One row of korva_pcp.producao_automatica: the outcome of one box, a recorded box or the error that refused it.
// Every column starts Null; a row carries only what its own cycle assigned.
struct LinhaProducaoAutomatica
{
    QVariant id_linha_producao;
    QVariant id_pre_etiqueta;
    QVariant id_lote_entrada;
    QVariant data_producao;
    QVariant string_plc;
    QVariant mensagem_erro;
    QVariant id_tabela_pcp;
};

// The next id of the automatic-production sequence.
qint64 ProximoIdProducaoAutomatica(const QString &alias = db::DataBase);
// Inserts the row under the given id, with the server's clock and the database user as its creation.
void GravarProducaoAutomatica(qint64 id, const LinhaProducaoAutomatica &linha, const QString &alias = db::DataBase);

// The row of a recorded box: "Gerado Lote Entrada" with the box, its pre-label, order and production date.
LinhaProducaoAutomatica linhaDeCaixaGravada(const DadosCaixa &caixa);
// The error row of a refused box. linhaJanela is the line chosen in the window, for a box whose line is unknown.
LinhaProducaoAutomatica linhaDeRecusa(const DadosCaixa &caixa, qint64 linhaJanela);
// The error row of a cycle broken by an unexpected exception (message: the exception's text).
LinhaProducaoAutomatica linhaDeErroGeral(const DadosCaixa &caixa, const QString &mensagem, qint64 linhaJanela);

} // namespace korva::station
