/*
 * Runs the listening side of a TCP conveyor link. VerificarPerifericos, on the GUI thread, builds
 * a LinkTcpServidor owned by dono(), attaches the inherited framer to it, wires its connection
 * signals to notes in the shared queue and to the queue's quota, then opens the port.
 * LeituraEsteira, on the reading thread, takes texts through proximoTexto, turns lost texts into
 * refused boxes and keeps in m_origem where each taken text came from. The Resposta methods build
 * a status text, and responder posts the write back to the GUI thread, aimed at the connection
 * recorded in m_origem.
 */
#include "LeitorServidorEsteira.h"

#include "AjustesPortaEsteira.h"

#include "ConsultasEstacao.h"
#include "ContextoEstacao.h"
#include "DadosCaixa.h"
#include "ExecucaoEstacao.h"
#include "Fornecedor.h"
#include "FramerEsteira.h"
#include "LinkTcpServidor.h"
#include "RotinasPeriferico.h"
#include "SaidaCiclo.h"
#include "TextosEsteira.h"

#include <QHostInfo>

#include <algorithm>

namespace korva::station {

using peripherals::LinkDispositivo;
using peripherals::LinkTcpServidor;

// Texts accepted by this server's framer land in vRetornossServerAutomatizacao, the queue the base
// class waits on.
LeitorServidorEsteira::LeitorServidorEsteira(ContextoEstacao &contexto, const QString &fornecedor)
    : LeitorEsteira(contexto, contexto.vRetornossServerAutomatizacao)
    , m_fornecedor(fornecedor)
{ }

LeitorServidorEsteira::~LeitorServidorEsteira()
{
    // This body runs before the base destructor releases dono(), so the server's owner still
    // exists while the link is disconnected.
    peripherals::DesconectarPeriferico(m_servidor);
}

void LeitorServidorEsteira::VerificarPerifericos(ExecucaoEstacao &execucao)
{
    int porta = execucao.linha.port_automatizacao;
    QString host = execucao.linha.host_automatizacao.trimmed();
    // For a line marked as all lines, the port and host come from the supplier's first line; when
    // the supplier has none, the execution line's own values stay.
    if (execucao.linha.todas()) {
        const QList<QSqlRecord> linhas = Consultas::linhasDoFornecedor(m_fornecedor);
        if (!linhas.isEmpty()) {
            const LinhaProducao primeira = LinhaProducao::deRegistro(linhas.first());
            porta = primeira.port_automatizacao;
            host = primeira.host_automatizacao.trimmed();
        }
    }

    const AjustesPortaEsteira ajustes = AjustesPortaEsteira::lidos();
    m_servidor = new LinkTcpServidor(dono());
    m_servidor->setEndereco(ajustes.endereco);
    m_servidor->setMaximoConexoes(ajustes.maximoConexoes);
    // The settings hold seconds and the link takes milliseconds, so 30 becomes 30000.
    m_servidor->setOciosoMs(ajustes.ociosoSegundos * 1000);
    // With no host named, no allowed address is set on the link.
    if (!host.isEmpty())
        m_servidor->setPermitido(enderecoDaEsteira(host));
    framer()->anexar(m_servidor);
    // With dono() as the context object, each of these lambdas runs on the GUI thread and stops
    // being called once the owner is destroyed.
    QObject::connect(m_servidor, &LinkTcpServidor::conexaoRecusada, dono(),
        [this](const QString &motivo) { fila().avisar(QStringLiteral("Esteira %1: ").arg(m_fornecedor) + motivo); });
    QObject::connect(m_servidor, &LinkTcpServidor::conexaoOciosa, dono(), [this](quint64 origem) {
        fila().avisar(QStringLiteral("Esteira %1: conexão %2 encerrada por inatividade").arg(m_fornecedor).arg(origem));
    });
    // The queue is shared among the connections open now: a conveyor alone keeps the whole queue for an outage of
    // the database, and a second connection gets its part of the room the first has not taken yet.
    const auto repartirFila
        = [this] { fila().setCota(FilaEsteira::Limite / std::max(1, m_servidor->conexoes())); };
    // The diagnostic log tells when the conveyor comes and when its last connection goes, not every socket event.
    QObject::connect(m_servidor, &LinkTcpServidor::conexaoAceita, dono(), [this, repartirFila](quint64 origem) {
        // The quota is recomputed on every accept and every close. With two connections each may
        // hold Limite / 2; with none left, max(1, 0) keeps the divisor at 1.
        repartirFila();
        // The count already includes the connection just accepted, so 1 means the conveyor has
        // come back.
        if (m_servidor->conexoes() == 1)
            fila().avisar(QStringLiteral("Esteira %1 conectada (conexão %2)").arg(m_fornecedor).arg(origem));
    });
    QObject::connect(m_servidor, &LinkDispositivo::conexaoEncerrada, dono(), [this, repartirFila] {
        repartirFila();
        // The count is taken after the close, so 0 means the last connection is gone.
        if (m_servidor->conexoes() == 0)
            fila().avisar(QStringLiteral("Esteira %1 desconectada; aguardando nova conexão").arg(m_fornecedor));
    });

    // The pause runs even when the checks below then refuse to open.
    pausaAntesDeAbrir();
    // An invalid port leaves the server built and wired but not listening; portaValida has already
    // told the operator.
    if (!portaValida(porta))
        return;
    if (!ajustes.enderecoInvalido.isEmpty()) {
        avisarFalhaAbertura(QStringLiteral("Endereço de escuta inválido: ") + ajustes.enderecoInvalido);
        return;
    }
    m_servidor->setPorta(quint16(porta));
    QString erro;
    // The error signal fires on this same thread during abrir, so the lambda fills the local erro.
    // It is disconnected as soon as abrir returns, because it holds a reference to that local.
    const auto conexao = QObject::connect(
        m_servidor, &LinkDispositivo::erro, dono(), [&erro](const QString &mensagem) { erro = mensagem; });
    const bool aberto = m_servidor->abrir();
    QObject::disconnect(conexao);
    if (!aberto)
        avisarFalhaAbertura(erro);
}

QHostAddress LeitorServidorEsteira::enderecoDaEsteira(const QString &host)
{
    QHostAddress endereco;
    if (endereco.setAddress(host))
        return endereco;
    // A name is looked up once, as the port opens; one that cannot be found lets no peer in.
    const QHostInfo info = QHostInfo::fromName(host);
    if (!info.addresses().isEmpty())
        return info.addresses().first();
    fila().avisar(
        QStringLiteral("Esteira %1: host %2 não encontrado; nenhuma conexão será aceita").arg(m_fornecedor, host));
    return QHostAddress(QHostAddress::Broadcast);
}

QString LeitorServidorEsteira::LeituraEsteira(
    std::stop_token parada, const QString &anterior, DadosCaixa &caixa, SaidaCiclo &saida)
{
    // The loop only goes round again for a text passed over as repeated; every other outcome
    // returns.
    for (;;) {
        const FilaEsteira::Retirada retirada = proximoTexto(parada, saida);
        // No text means the stop was requested, and an empty reading is given.
        if (!retirada.texto)
            return {};
        QString leitura;
        // The origin of a lost text is kept too, so the refusal answer goes to the connection that
        // sent it.
        if (registrarPerda(retirada, caixa, leitura)) {
            m_origem = *retirada.texto;
            return leitura;
        }
        const QString &texto = retirada.texto->texto;
        const TextosEsteira::AvaliacaoTexto avaliacao
            = TextosEsteira::avaliarTextoServidor(m_fornecedor, texto, m_contexto.vControleValor.ler(), anterior);
        if (!avaliacao.tomado) {
            saida.log(QStringLiteral("Texto repetido da esteira ignorado: ") + texto);
            continue;
        }
        m_origem = *retirada.texto;
        caixa.vERRO = avaliacao.erro;
        // Storing the text lets an identical resend be passed over on the next call.
        m_contexto.vControleValor.definir(texto);
        saida.log(QStringLiteral("FStringAnterior   = ") + anterior);
        saida.log(QStringLiteral("String Lida Atual = ") + texto);
        return avaliacao.leitura;
    }
}

void LeitorServidorEsteira::RespostaGravada(const DadosCaixa &)
{
    // Only a Torfresma conveyor is answered for a recorded box; WR Automação gets nothing here.
    if (m_fornecedor == Fornecedor::Torfresma)
        responder(QStringLiteral("200: Transação OK"));
}

void LeitorServidorEsteira::RespostaRecusa(const DadosCaixa &, const ErroCaixa &erro)
{
    if (m_fornecedor == Fornecedor::Torfresma)
        responder(QStringLiteral("400: ") + erro.texto);
}

void LeitorServidorEsteira::RespostaErroGeral(const DadosCaixa &, const QString &texto)
{
    // A broken cycle is answered for every supplier.
    responder(QStringLiteral("500: ") + texto);
}

void LeitorServidorEsteira::responder(const QString &resposta)
{
    // Characters outside Latin-1 become '?'. The accented letters of "Transação" are in Latin-1
    // and go as single bytes.
    const QByteArray bytes = resposta.toLatin1();
    // The origin is copied now, because by the time the queued call runs, the reading thread may
    // have taken a newer text.
    const TextoEsteira origem = m_origem;
    // The link lives on the GUI thread: the answer is written there, in the order the cycle gave them; one that
    // cannot be delivered (its connection is gone) is said in the diagnostic log.
    QMetaObject::invokeMethod(
        dono(),
        [this, bytes, resposta, origem] {
            // A text tagged with a link number other than this reader's is not written. Link 0,
            // meaning no link yet, is sent to SemOrigem.
            const bool deOutroLink = origem.link != 0 && origem.link != numeroLink();
            const quint64 conexao = origem.link == 0 ? LinkDispositivo::SemOrigem : origem.origem;
            // escrever returning false, for instance when the connection has closed, ends up as a
            // note in the diagnostic log.
            if (deOutroLink || !m_servidor || !m_servidor->escrever(bytes, conexao))
                fila().avisar(QStringLiteral("Resposta não entregue à esteira: ") + resposta);
        },
        Qt::QueuedConnection);
}

void LeitorServidorEsteira::DesconectarThread()
{
    peripherals::DesconectarPeriferico(m_servidor);
}

void LeitorServidorEsteira::Encerrar()
{
    peripherals::DesconectarPeriferico(m_servidor);
}

} // namespace korva::station
