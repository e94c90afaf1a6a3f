#include "FilaCups.h"

#include <QMutex>
#include <QMutexLocker>

#include <cups/cups.h>

namespace korva::labels {

namespace {

QMutex mutexAtual;
std::optional<QString> impressoraAtual;

QString padraoDoSistema()
{
    cups_dest_t *destinos = nullptr;
    const int quantidade = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    cups_dest_t *padrao = cupsGetDest(nullptr, nullptr, quantidade, destinos);
    const QString nome = padrao ? QString::fromUtf8(padrao->name) : QString();
    cupsFreeDests(quantidade, destinos);
    return nome;
}

FalhaFila falha(FalhaFila::Etapa etapa)
{
    return { etapa, int(cupsLastError()), QString::fromUtf8(cupsLastErrorString()) };
}

} // namespace

QStringList FilasImpressao()
{
    cups_dest_t *destinos = nullptr;
    const int quantidade = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    QStringList nomes;
    for (int i = 0; i < quantidade; ++i) {
        if (!destinos[i].instance)
            nomes.append(QString::fromUtf8(destinos[i].name));
    }
    cupsFreeDests(quantidade, destinos);
    return nomes;
}

QString ImpressoraAtual()
{
    QMutexLocker trava(&mutexAtual);
    if (!impressoraAtual)
        impressoraAtual = padraoDoSistema();
    return *impressoraAtual;
}

void DefinirImpressoraAtual(const QString &impressora)
{
    QMutexLocker trava(&mutexAtual);
    impressoraAtual = impressora;
}

QString SelecionarImpressora(const QString &fragmento)
{
    const QString procurado = fragmento.toUpper();
    const QStringList filas = FilasImpressao();
    for (const QString &fila : filas) {
        if (fila.toUpper().contains(procurado)) {
            DefinirImpressoraAtual(fila);
            return fila;
        }
    }
    return ImpressoraAtual();
}

std::optional<FalhaFila> EnviarTrabalhoFila(const QString &fila, const QByteArray &dados, const QString &titulo)
{
    if (fila.isEmpty())
        return FalhaFila { FalhaFila::Abrir, int(IPP_STATUS_ERROR_NOT_FOUND), QStringLiteral("Nenhuma fila.") };
    const QByteArray nome = fila.toUtf8();
    cups_dest_t *destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nome.constData(), nullptr);
    if (!destino)
        return falha(FalhaFila::Abrir);
    cupsFreeDests(1, destino);

    const int trabalho = cupsCreateJob(CUPS_HTTP_DEFAULT, nome.constData(), titulo.toUtf8().constData(), 0, nullptr);
    if (trabalho == 0)
        return falha(FalhaFila::Adicionar);
    const auto cancelar = [&](FalhaFila::Etapa etapa) {
        const FalhaFila motivo = falha(etapa);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), trabalho, 0);
        return motivo;
    };
    if (cupsStartDocument(
            CUPS_HTTP_DEFAULT, nome.constData(), trabalho, titulo.toUtf8().constData(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE
        || cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(), size_t(dados.size())) != HTTP_STATUS_CONTINUE)
        return cancelar(FalhaFila::Transferir);
    // Any status of the "successful" class (below 0x0100) queued the job.
    if (int(cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData())) >= 0x0100)
        return cancelar(FalhaFila::Escalonar);
    return std::nullopt;
}

QString mensagemFalhaFila(const FalhaFila &falha)
{
    const QString codigo = QStringLiteral("\r\rCódigo Técnico do Erro => ") + QString::number(falha.codigo);
    switch (falha.etapa) {
    case FalhaFila::Abrir:
        return QStringLiteral("Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou "
                              "use impressão diretamente para porta da Impressora selecionando por exemplo a porta "
                              "\"LPT1\"!");
    case FalhaFila::Adicionar:
        return QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!") + codigo;
    case FalhaFila::Transferir:
        return QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!") + codigo;
    case FalhaFila::Escalonar:
        return QStringLiteral("Problemas ao escalonar impressão na fila de Impressão!") + codigo;
    }
    return {};
}

} // namespace korva::labels
