/*
 * Maps a supplier name to its status texts, with a generic text for any other name, and says which
 * suppliers repeat readings.
 */
#include "Fornecedor.h"

namespace korva::station::Fornecedor {

QString textoAguardando(const QString &fornecedor)
{
    if (fornecedor == Aplipack)
        return QStringLiteral("ERP Disponível - Aguardando Retorno Server Aplipack...");
    if (fornecedor == Asuan)
        return QStringLiteral("ERP Disponível - Aguardando Retorno...");
    return QStringLiteral("ERP Disponível - Aguardando...");
}

QString textoProcessando(const QString &fornecedor)
{
    if (fornecedor == Aplipack)
        return QStringLiteral("Executando Processo...");
    if (fornecedor == Asuan)
        return QStringLiteral("Processando Retorno...");
    return QStringLiteral("Lendo Peso...");
}

bool guardaLeituraAnterior(const QString &fornecedor)
{
    // Aplipack and the serial station are left out, so neither keeps a previous reading.
    return fornecedor == Asuan || fornecedor == Torfresma || fornecedor == WRAutomacao;
}

} // namespace korva::station::Fornecedor
