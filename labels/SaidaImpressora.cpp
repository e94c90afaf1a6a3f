#include "SaidaImpressora.h"

#include "CodificacaoAnsi.h"
#include "DispositivoTexto.h"
#include "Error.h"
#include "FilaCups.h"
#include "MensagemEtiqueta.h"
#include "PortaImpressora.h"
#include "TFixCriticalSection.h"

#include <QFile>

#include <mutex>

namespace korva::labels {

namespace {

const QByteArray fimLinha = QByteArrayLiteral("\r\n");

QString textoCompleto(const Error &erro)
{
    return erro.detail().isEmpty() ? erro.message() : erro.message() + QStringLiteral(" (") + erro.detail() + ')';
}

void enviarBrutoFila(const QString &fragmento, const QByteArray &dados)
{
    const QString fila = SelecionarImpressora(fragmento);
    if (const std::optional<FalhaFila> falha = EnviarTrabalhoFila(fila, dados, QStringLiteral("Spooler Document Name")))
        throw Error(
            mensagemFalhaFila(*falha), (fila.isEmpty() ? fragmento : fila) + QStringLiteral(": ") + falha->motivo);
}

// The print lock keeps two labels from interleaving on a port; a print queue orders its own jobs, so what goes to
// the print system runs without it.
std::unique_lock<TFixCriticalSection> travaDaPorta(TipoPorta tipo)
{
    std::unique_lock<TFixCriticalSection> trava(TravaImpressao(), std::defer_lock);
    if (tipo != TipoPorta::Generic && tipo != TipoPorta::Fila)
        trava.lock();
    return trava;
}

// Reports a print-file failure the way the label thread does.
bool relatar(const QString &texto, const QString &detalhe = {})
{
    exibirMensagem({ texto, detalhe, 20, true });
    return true;
}

} // namespace

void EnviarTextoSpoolRaw(const QString &fragmento, const QString &texto)
{
    enviarBrutoFila(fragmento, texto.toUtf8());
}

void EnviarTextoPorta(const QString &texto, const QString &porta, bool)
{
    if (texto.trimmed().isEmpty())
        return;
    const DestinoPorta destino = InterpretarPorta(porta);
    try {
        const auto trava = travaDaPorta(destino.tipo);
        if (destino.tipo == TipoPorta::Generic) {
            enviarBrutoFila(QStringLiteral("Generic"), texto.toUtf8());
        } else if (destino.tipo == TipoPorta::DispositivoTexto) {
            try {
                imprimirDispositivoTexto(ImpressoraAtual(), texto);
            } catch (const Error &erro) {
                throw Error(QStringLiteral("Problemas ao enviar dados para a impressora !"), textoCompleto(erro));
            }
        } else {
            EscreverPorta(destino, porta, texto.toUtf8() + fimLinha);
        }
    } catch (const std::exception &erro) {
        const auto *nosso = dynamic_cast<const Error *>(&erro);
        throw Error(
            QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !"),
            nosso ? textoCompleto(*nosso) : QString::fromUtf8(erro.what()));
    }
}

bool EnviarArquivoPorta(const QString &arquivo, const QString &porta)
{
    if (!QFile::exists(arquivo))
        return true;
    QFile entrada(arquivo);
    const QString nomeEntreAspas = QLatin1Char('"') + arquivo + QLatin1Char('"');
    if (!entrada.open(QIODevice::ReadOnly))
        return relatar(
            QStringLiteral("Problemas ao acessar o arquivo de impressão ") + nomeEntreAspas + QLatin1Char('!'),
            entrada.errorString());
    QByteArray conteudo;
    while (!entrada.atEnd()) {
        QByteArray linha = entrada.readLine();
        if (linha.isEmpty() && entrada.error() != QFileDevice::NoError)
            return relatar(
                QStringLiteral("Problemas ao ler o arquivo de impressão ") + nomeEntreAspas + QLatin1Char('!'),
                entrada.errorString());
        while (linha.endsWith('\n') || linha.endsWith('\r'))
            linha.chop(1);
        conteudo += linha;
    }
    if (conteudo.isEmpty())
        return false;

    const DestinoPorta destino = InterpretarPorta(porta, true);
    try {
        const auto trava = travaDaPorta(destino.tipo);
        switch (destino.tipo) {
        case TipoPorta::Generic:
            // The raw spooler takes text as UTF-8, as for a direct text; the file holds the printer's code page.
            enviarBrutoFila(porta, deAnsi(conteudo).toUtf8());
            break;
        case TipoPorta::DispositivoTexto:
            try {
                imprimirDispositivoTexto(ImpressoraAtual(), deAnsi(conteudo));
            } catch (const Error &erro) {
                throw Error(QStringLiteral("Problemas ao enviar dados para a impressora !"), textoCompleto(erro));
            }
            break;
        default:
            EscreverPorta(destino, porta, conteudo + fimLinha);
        }
    } catch (const Error &erro) {
        return relatar(erro.message(), erro.detail());
    } catch (const std::exception &erro) {
        return relatar(
            QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !"),
            QString::fromUtf8(erro.what()));
    }
    return false;
}

int EnviarArquivoSpool(const QString &arquivo, const QString &impressora)
{
    const QString fila = impressora.isEmpty() ? ImpressoraAtual() : impressora;
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly)) {
        exibirMensagem({ mensagemFalhaFila({ FalhaFila::Transferir, 1, {} }), entrada.errorString(), 9, true });
        return 1;
    }
    const QByteArray conteudo = entrada.readAll();
    const std::optional<FalhaFila> falha = EnviarTrabalhoFila(fila, conteudo, QStringLiteral("Spooler Document Name"));
    if (!falha)
        return 0;
    exibirMensagem({ mensagemFalhaFila(*falha), fila + QStringLiteral(": ") + falha->motivo, 9, true });
    return falha->codigo != 0 ? falha->codigo : 1;
}

} // namespace korva::labels
