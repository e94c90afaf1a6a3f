#pragma once

#include <QString>
#include <QVariant>

namespace korva::station {

// The box under processing: everything one cycle of the reading thread learns about it. The cycle starts from a
// cleared value, so nothing of the previous box reaches this one.
struct DadosCaixa
{
    // Error text of this box; empty while every step so far passed.
    QString vERRO;
    // Read string as the box reading returned it.
    QString FRetorno;
    QString FCodigoProduto;
    QString FNumeroCaixa;
    QString FTemperatura;
    QString FTipoLinha;
    QString FPecas;
    QString FPeso;
    QString FSequencialProduto;
    // Production order of the box, as text.
    QString numero_op;
    bool layout_padrao = true;
    QVariant data_producao;
    QVariant data_Validade;
    QVariant data_abate;
    double vIdLoteEntrada = 0;
    double vPesoPadraoReal = 0;
    double vIdProcesso = 0;
    double vEmpresa = 0;
    // Line of the box's pre-label; 0 until the box is identified.
    qint64 vLinhaProducao = 0;
};

} // namespace korva::station
