/*
 * Connects to the Aplipack conveyor as a TCP client on the GUI thread and turns what it sends into
 * box readings on the reading thread. VerificarPerifericos builds the client, the reconnection
 * timer and the state hook, attaches the framer and then opens the connection. From then on
 * estadoMudou hands the framer's leftover bytes on as a text, warns once per outage and schedules
 * the next attempt with a doubling pause. LeituraEsteira takes texts from the queue, skips one
 * equal to the last taken, and resolves the rest through the pre-label table in lerTexto. fechar
 * clears m_ativa first, so no state change during teardown can schedule another attempt.
 */
#include "LeitorAplipack.h"

#include "AguardarBanco.h"
#include "ConsultasEstacao.h"
#include "ContextoEstacao.h"
#include "DadosCaixa.h"
#include "ExecucaoEstacao.h"
#include "Fornecedor.h"
#include "FramerEsteira.h"
#include "LinkTcpCliente.h"
#include "Query.h"
#include "RotinasPeriferico.h"
#include "SaidaCiclo.h"
#include "TextosEsteira.h"

#include <QTimer>

namespace korva::station {

using peripherals::LinkDispositivo;
using peripherals::LinkTcpCliente;

// The base routes every framed text of this reader into the context's
// vRetornossClientAutomatizacao queue.
LeitorAplipack::LeitorAplipack(ContextoEstacao &contexto)
    : LeitorEsteira(contexto, contexto.vRetornossClientAutomatizacao)
{ }

LeitorAplipack::~LeitorAplipack()
{
    // The timer and client still exist here, so fechar can stop the timer before they are
    // destroyed.
    fechar();
}

void LeitorAplipack::VerificarPerifericos(ExecucaoEstacao &execucao)
{
    QString host = execucao.linha.host_automatizacao;
    int porta = execucao.linha.port_automatizacao;
    // For a "TODAS" run, the first Aplipack line gives the address; with no such line, the run's
    // own host and port stay.
    if (execucao.linha.todas()) {
        const QList<QSqlRecord> linhas = Consultas::linhasDoFornecedor(Fornecedor::Aplipack);
        if (!linhas.isEmpty()) {
            const LinhaProducao primeira = LinhaProducao::deRegistro(linhas.first());
            host = primeira.host_automatizacao;
            porta = primeira.port_automatizacao;
        }
    }

    m_cliente = new LinkTcpCliente(dono());
    m_reconexao = new QTimer(dono());
    m_reconexao->setSingleShot(true);
    // The timer may fire after a stop, so the attempt is made only while the connection is still
    // wanted.
    QObject::connect(m_reconexao, &QTimer::timeout, dono(), [this] {
        if (m_ativa)
            m_cliente->abrir();
    });
    QObject::connect(&m_cliente->socket(), &QAbstractSocket::stateChanged, dono(),
        [this](QAbstractSocket::SocketState estado) { estadoMudou(estado); });
    // The framer is attached before the first open, so that no received bytes can come in ahead of
    // it.
    framer()->anexar(m_cliente);

    pausaAntesDeAbrir();
    // With a bad port the operator is warned and m_ativa stays false, so estadoMudou never
    // schedules an attempt.
    if (!portaValida(porta))
        return;
    m_cliente->setEndereco(host, quint16(porta));
    // Set before the first open, so that a failure of this attempt already leads to retries; abrir
    // failing here only warns.
    m_ativa = true;
    if (!m_cliente->abrir())
        avisarFalhaAbertura(m_cliente->socket().errorString());
    peripherals::VerificarConexaoSocket(m_cliente);
}

void LeitorAplipack::estadoMudou(QAbstractSocket::SocketState estado)
{
    if (!m_ativa)
        return;
    if (estado == QAbstractSocket::ConnectedState) {
        // A working connection restarts the backoff at 250 ms, and the restored message appears
        // only if the outage was announced.
        m_pausa = ReconexaoInicial;
        if (std::exchange(m_foraDoAr, false))
            fila().avisar(QStringLiteral("Conexão com a esteira Aplipack restabelecida: ") + m_cliente->descricao());
        return;
    }
    // Lookup, connecting and closing states are passed by; only a full disconnect counts as an
    // outage.
    if (estado != QAbstractSocket::UnconnectedState)
        return;
    // What the connection left without a line ending is its last text.
    framer()->encerrar(LinkDispositivo::SemOrigem);
    if (!std::exchange(m_foraDoAr, true)) {
        fila().avisar(QStringLiteral("Sem conexão com a esteira Aplipack ") + m_cliente->descricao()
            + QStringLiteral(" (") + m_cliente->socket().errorString()
            + QStringLiteral("): nova tentativa até que ela volte"));
    }
    // A second disconnect report while an attempt is already scheduled changes nothing. The pauses
    // go 250, 500, 1000, 2000, 4000, 8000 ms and then stay at 8000.
    if (!m_reconexao->isActive()) {
        m_reconexao->start(m_pausa);
        m_pausa = std::min(m_pausa * 2, ReconexaoMaxima);
    }
}

QString LeitorAplipack::LeituraEsteira(std::stop_token parada, const QString &, DadosCaixa &caixa, SaidaCiclo &saida)
{
    for (;;) {
        const FilaEsteira::Retirada retirada = proximoTexto(parada, saida);
        // proximoTexto comes back without a text only once the stop is requested.
        if (!retirada.texto)
            return {};
        QString leitura;
        if (registrarPerda(retirada, caixa, leitura))
            return leitura;
        const QString &texto = retirada.texto->texto;
        // Compared with vControleValor, the text last taken, so that the conveyor sending a box
        // twice gives one reading.
        if (texto == m_contexto.vControleValor.ler()) {
            saida.log(QStringLiteral("Texto repetido da esteira ignorado: ") + texto);
            continue;
        }
        saida.log(QStringLiteral("Retorno PLC: ") + texto);
        // Stored before processing, so a repeat is skipped even if this text ends in an error.
        m_contexto.vControleValor.definir(texto);
        return ComBanco(parada, saida, [&] { return lerTexto(texto, caixa); });
    }
}

QString LeitorAplipack::lerTexto(const QString &texto, DadosCaixa &caixa)
{
    TextosEsteira::CamposAplipack campos;
    caixa.vERRO = TextosEsteira::lerAplipack(texto, campos);
    // A text that fails to parse leaves its error in the box and an empty reading.
    if (!caixa.vERRO.vazio())
        return {};

    db::Query query;
    query << "SELECT id_pre_etiqueta, id_linha_producao, amostra, data_coleta_amostra"
          << "  FROM korva_pcp.pre_etiqueta"
          << " WHERE id_alfa = :id_alfa";
    query.bind(QStringLiteral("id_alfa"), campos.idAlfa).exec();
    // An id_alfa with no pre-label gives ERROR_0004; a pre-label whose line is missing gives
    // ERROR_0014.
    if (!query.next()) {
        caixa.vERRO = Erros::ERROR_0004;
        return {};
    }
    const qint64 idPreEtiqueta = query.value(QStringLiteral("id_pre_etiqueta")).toLongLong();
    caixa.leitura.vLinhaProducao = query.value(QStringLiteral("id_linha_producao")).toLongLong();

    const QSqlRecord linha = Consultas::linhaProducao(caixa.leitura.vLinhaProducao);
    if (linha.isEmpty()) {
        caixa.vERRO = Erros::ERROR_0014;
        return {};
    }
    caixa.leitura.linha = LinhaProducao::deRegistro(linha);
    caixa.leitura.vEtiquetaOP = caixa.leitura.linha->pre_etiqueta_id_tabela_pcp;

    QString leitura;
    // The reading is returned as leituraAplipack built it, together with whatever error it set.
    caixa.vERRO = TextosEsteira::leituraAplipack(campos, idPreEtiqueta, leitura);
    return leitura;
}

void LeitorAplipack::fechar()
{
    m_ativa = false;
    // Null when VerificarPerifericos never ran, as in a destructor after a failed set-up.
    if (m_reconexao)
        m_reconexao->stop();
    peripherals::DesconectarPeriferico(m_cliente);
}

void LeitorAplipack::DesconectarThread()
{
    fechar();
}

void LeitorAplipack::Encerrar()
{
    fechar();
}

} // namespace korva::station
