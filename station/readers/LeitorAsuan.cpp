/*
 * Drives the conveyor's PLC through the OPC client library loaded at set-up. VerificarPerifericos
 * loads the library, reads four tag names from the production parameters, connects and registers
 * the write item, the ready flag and 32 read items; the first failure warns, records a row and
 * aborts. On the reading thread LeituraEsteira polls the ready flag under m_mutex, decodes the
 * read items as character codes and hands the reading on with m_liberacaoPendente raised. The GUI
 * thread lowers the flags through Sincronizar and liberar, and the next LeituraEsteira waits on
 * m_liberada for that before it polls again. m_emFalha and m_falhaDados make each outage cost one
 * box error.
 */
#include "LeitorAsuan.h"

#include "AbortoSilencioso.h"
#include "AvisoPeriferico.h"
#include "ConsultasEstacao.h"
#include "ContextoEstacao.h"
#include "DadosCaixa.h"
#include "Error.h"
#include "Espera.h"
#include "ExecucaoEstacao.h"
#include "ProducaoAutomatica.h"

#include <QSqlRecord>

#include <cstring>

namespace korva::station {

namespace {

// Server and tag names are cut at 100 characters; a byte cut could split an accented letter.
constexpr int tamanhoNome = 100;
// Only the server's first 100 item names are kept in myitemlist.
constexpr int maximoItensServidor = 100;

QByteArray nome8Bits(const QString &texto)
{
    // A 101-unit name whose 100th unit is a high surrogate keeps 99 units; the UTF-8 result may
    // still be longer than 100 bytes.
    QString nome = texto.left(tamanhoNome);
    // A letter outside the basic plane is two UTF-16 units: never keep half of one.
    if (nome.size() == tamanhoNome && nome.back().isHighSurrogate())
        nome.chop(1);
    return nome.toUtf8();
}

OpcValue texto(const QString &valor)
{
    // The value starts zeroed and at most OPC_TEXT_SIZE - 1 bytes are copied, so the last byte of
    // the text stays 0.
    OpcValue opc {};
    opc.type = OPC_TEXT;
    const QByteArray bytes = valor.toUtf8().left(OPC_TEXT_SIZE - 1);
    std::memcpy(opc.text, bytes.constData(), size_t(bytes.size()));
    return opc;
}

} // namespace

LeitorAsuan::LeitorAsuan(ContextoEstacao &contexto, QString pasta, QString arquivo)
    : m_contexto(contexto)
    , m_pasta(std::move(pasta))
    , m_arquivo(std::move(arquivo))
{ }

LeitorAsuan::~LeitorAsuan()
{
    // desconectar returns at once when no connection was made, so an object whose set-up failed
    // destroys cleanly.
    desconectar();
}

void LeitorAsuan::VerificarPerifericos(ExecucaoEstacao &execucao)
{
    try {
        m_biblioteca = BibliotecaOPC::carregar(m_pasta, m_arquivo);
    } catch (const std::exception &erro) {
        // falhaCriacao never returns, so each failure below stops the set-up at that step.
        falhaCriacao(execucao, Erros::ERROR_9994, messageOf(erro));
    }
    // Any of the four tag names being empty after trimming fails the set-up.
    if (!lerTags(execucao))
        falhaCriacao(execucao, Erros::ERROR_9994, {});
    if (!ConectaServidorOPC(TagServer))
        falhaCriacao(execucao, Erros::ERROR_9995, {});
    if (!AdicionaItemOPC(TagWrite, SlotEscrita))
        falhaCriacao(execucao, Erros::ERROR_9996, TagWrite);
    if (!AdicionaItemOPC(TagIdent, SlotIdentificador))
        falhaCriacao(execucao, Erros::ERROR_9996, TagIdent);
    // The registration order fixes the positions: the write item gets 0, the ready flag 1, and
    // read items 0 to 31 get 2 to 33.
    for (int i = 0; i <= QtdeTagLeitura; ++i) {
        const QString tag = TagRead + QStringLiteral("[%1]").arg(i);
        if (!AdicionaItemOPC(tag, i))
            falhaCriacao(execucao, Erros::ERROR_9993, tag);
    }
}

bool LeitorAsuan::lerTags(const ExecucaoEstacao &execucao)
{
    const QSqlRecord parametros
        = Consultas::parametrosProducao(execucao.linha.codigo_empresa, m_contexto.nomeEstacao.ler());
    // Values are trimmed, so a parameter of only spaces counts as missing.
    const auto tag = [&](const char *coluna) { return parametros.value(QLatin1String(coluna)).toString().trimmed(); };
    TagServer = tag("plc_tag_server");
    TagIdent = tag("plc_tag_identificador");
    TagRead = tag("plc_tag_read_item1");
    TagWrite = tag("plc_tag_write_item1");
    return !TagServer.isEmpty() && !TagIdent.isEmpty() && !TagRead.isEmpty() && !TagWrite.isEmpty();
}

void LeitorAsuan::falhaCriacao(const ExecucaoEstacao &execucao, const ErroCaixa &erro, const QString &detalhe)
{
    // Disconnecting first removes whatever items were already registered before the row is written
    // and the exception thrown.
    desconectar();
    m_contexto.vErroThread = true;
    // The diagnostic log gets a line only when there is a detail; the operator's warning always
    // carries the error text.
    if (!detalhe.isEmpty())
        monitorar(erro.texto + QStringLiteral(": ") + detalhe);
    peripherals::avisar({ detalhe.isEmpty() ? erro.texto : erro.texto + QStringLiteral("\n\n") + detalhe });
    LinhaProducaoAutomatica linha;
    linha.id_linha_producao = execucao.linha.id_linha_producao;
    linha.mensagem_erro = erro.texto;
    GravarProducaoAutomatica(ProximoIdProducaoAutomatica(), linha);
    throw AbortoSilencioso();
}

bool LeitorAsuan::ConectaServidorOPC(const QString &servidor)
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    const int32_t conexao = m_biblioteca->ConnectOPC(QByteArray(), nome8Bits(servidor), -1);
    // A handle of -1 is the library's refusal; myconnectionhandle keeps -1 then, which every later
    // call checks.
    if (conexao == -1)
        return false;
    myconnectionhandle = conexao;
    int32_t myrate = 0;
    float mydeadband = 0;
    mygrouphandle = m_biblioteca->AddOPCGroup(conexao, QByteArray(), &myrate, &mydeadband);
    const int32_t quantidade = std::min(m_biblioteca->NumberOfOPCItems(conexao), int32_t(maximoItensServidor));
    myitemlist.clear();
    for (int32_t i = 0; i < quantidade; ++i) {
        // One byte more than the length given to the library and zeroed, so a name that fills it
        // is still terminated.
        char nome[tamanhoNome + 1] {};
        if (m_biblioteca->GetOPCItemName(conexao, i, nome, tamanhoNome))
            myitemlist << QString::fromUtf8(nome);
    }
    return true;
}

bool LeitorAsuan::AdicionaItemOPC(const QString &tag, int slot)
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    // Counted before the call, so a failed registration still uses up a position; falhaCriacao
    // then resets the count in desconectar.
    ++mynumselecteditems;
    const int32_t item = m_biblioteca->AddOPCItem(myconnectionhandle, mygrouphandle, nome8Bits(tag));
    // The library gives 0 for an item it refused.
    if (item == 0)
        return false;
    m_registrados.push_back(item);
    // Every accepted handle is kept for removal, but only slots 0 to 31, 98 and 99 can be looked
    // up by slot.
    if ((slot >= 0 && slot <= QtdeTagLeitura) || slot == SlotEscrita || slot == SlotIdentificador)
        m_itens[slot] = { mynumselecteditems - 1, item };
    return true;
}

bool LeitorAsuan::lerSlot(int slot, QString &valor)
{
    // Only the slot's own handle is read: the other positions of its registration list hold 0, a call that
    // changes nothing.
    const auto item = m_itens.find(slot);
    // Before the connection exists, or for a slot never registered, the read fails without calling
    // the library.
    if (!m_biblioteca || myconnectionhandle == -1 || item == m_itens.end())
        return false;
    OpcValue dado {};
    uint64_t horario = 0;
    if (!m_biblioteca->ReadOPCItem(myconnectionhandle, mygrouphandle, item->second.handle, &dado, &horario, &myquality))
        return false;
    m_biblioteca->ConvertFileTimeToVBDate(&horario, &mytimestamp);
    // A value read with a quality other than good counts as a failed read.
    if ((myquality & OPC_QUALITY_GOOD) != OPC_QUALITY_GOOD)
        return false;
    valor = QString::fromUtf8(dado.text);
    return true;
}

bool LeitorAsuan::escreverSlot(int slot, const QString &valor)
{
    const auto item = m_itens.find(slot);
    if (!m_biblioteca || myconnectionhandle == -1 || item == m_itens.end())
        return false;
    const OpcValue opc = texto(valor);
    // Runs under m_mutex held by the caller: EscreveItemOPC, or LeituraEsteira on recovery.
    return m_biblioteca->WriteOPCItem(myconnectionhandle, mygrouphandle, item->second.handle, &opc) != 0;
}

void LeitorAsuan::EscreveItemOPC(int slot, const QString &valor)
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    escreverSlot(slot, valor);
}

QString LeitorAsuan::LeituraEsteira(std::stop_token parada, const QString &anterior, DadosCaixa &caixa, SaidaCiclo &)
{
    // The previous reading's flags must be down first; false only when the stop came while
    // waiting.
    if (!aguardarLiberacao(parada))
        return {};
    while (!parada.stop_requested()) {
        // A PLC that stopped answering is asked again about once a second; its outage has one row.
        if ((m_emFalha || m_falhaDados) && !peripherals::pausar(parada, intervaloFalha))
            return {};
        std::unique_lock<std::mutex> guarda(m_mutex);
        QString pronto;
        // The first failed read of the ready flag sets ERROR_9996 and gives an empty reading;
        // later ones retry without a new error until a read succeeds.
        if (!lerSlot(SlotIdentificador, pronto)) {
            guarda.unlock();
            if (parada.stop_requested() || std::exchange(m_emFalha, true))
                continue;
            caixa.vERRO = Erros::ERROR_9996;
            return {};
        }
        if (std::exchange(m_emFalha, false)) {
            // A PLC back from an outage may have restarted and forgotten that the station waits.
            escreverSlot(SlotEscrita, QStringLiteral("1"));
            monitorar(QStringLiteral("DSR: ") + TagWrite + QStringLiteral(" = 1"));
        }
        // Anything but "1" after trimming means no reading yet: the lock is released and the flag
        // polled again after intervaloLeitura.
        if (pronto.trimmed() != QLatin1String("1")) {
            guarda.unlock();
            if (!peripherals::pausar(parada, intervaloLeitura))
                return {};
            continue;
        }
        QString leitura;
        // Read while still holding the lock, so the data items and the ready flag come from the
        // same pass.
        const bool lida = lerLeitura(leitura);
        guarda.unlock();
        if (!lida) {
            // Like the ready flag: ERROR_9997 once per outage, then silent retries.
            if (parada.stop_requested() || std::exchange(m_falhaDados, true))
                continue;
            caixa.vERRO = Erros::ERROR_9997;
            return {};
        }
        m_falhaDados = false;
        // The lock is already released here, which liberar needs because EscreveItemOPC takes
        // m_mutex again.
        if (leitura.isEmpty() || leitura == anterior) {
            // Nothing to process: the ready flag goes down here, so that the PLC presents its next reading
            // instead of this one again.
            if (leitura.isEmpty())
                caixa.vERRO = Erros::ERROR_0001;
            else
                monitorar(QStringLiteral("Leitura repetida descartada: ") + leitura);
            liberar();
            if (leitura.isEmpty())
                return {};
            continue;
        }
        {
            // Raised before the reading leaves, so the next call waits until the GUI thread, or
            // the timeout, lowers the flags.
            std::lock_guard<std::mutex> pendente(m_mutexLiberacao);
            m_liberacaoPendente = true;
        }
        return leitura;
    }
    return {};
}

bool LeitorAsuan::lerLeitura(QString &leitura)
{
    // One character code per tag; zeros or nothing pad the tags past the reading's end. A code that is not a
    // number cannot be converted: the data tags do not hold a reading.
    for (int i = 0; i <= QtdeTagLeitura; ++i) {
        QString valor;
        if (!lerSlot(i, valor))
            return false;
        valor = valor.trimmed();
        if (valor.isEmpty())
            continue;
        bool numero = false;
        const int codigo = valor.toInt(&numero);
        if (!numero) {
            // Logged only on the first failure of an outage; the caller sets m_falhaDados after
            // it.
            if (!m_falhaDados)
                monitorar(QStringLiteral("Código de caractere inválido em ") + TagRead + QStringLiteral("[%1]: ").arg(i)
                    + valor);
            return false;
        }
        if (codigo > 0)
            leitura += QChar(char16_t(codigo));
    }
    return true;
}

bool LeitorAsuan::aguardarLiberacao(std::stop_token parada)
{
    // The flags of the previous reading go down on the GUI thread; reading the ready flag before then would see
    // it still raised and take the same reading again.
    std::unique_lock<std::mutex> guarda(m_mutexLiberacao);
    // True once the pending flag is down within esperaLiberacao, 5 s by default; false on timeout
    // or on a stop.
    if (m_liberada.wait_for(guarda, parada, esperaLiberacao, [this] { return !m_liberacaoPendente; }))
        return true;
    if (parada.stop_requested())
        return false;
    // Released before liberar, which locks m_mutexLiberacao again; std::mutex would deadlock
    // otherwise.
    guarda.unlock();
    monitorar(QStringLiteral("Liberação da leitura anterior não confirmada; liberando pela thread de leitura"));
    // The thread does what Sincronizar would have done: the write item goes to 0, then the ready
    // flag.
    EscreveItemOPC(SlotEscrita, QStringLiteral("0"));
    liberar();
    return true;
}

void LeitorAsuan::liberar()
{
    // The ready flag goes to 0 on the PLC before the pending flag is cleared and waiters are
    // woken.
    EscreveItemOPC(SlotIdentificador, QStringLiteral("0"));
    monitorar(QStringLiteral("DTR: ") + TagRead + QStringLiteral(" = 0"));
    std::lock_guard<std::mutex> guarda(m_mutexLiberacao);
    m_liberacaoPendente = false;
    m_liberada.notify_all();
}

void LeitorAsuan::Aguardando()
{
    // Tells the PLC the station is available for a box.
    EscreveItemOPC(SlotEscrita, QStringLiteral("1"));
    monitorar(QStringLiteral("DSR: ") + TagWrite + QStringLiteral(" = 1"));
}

void LeitorAsuan::Sincronizar()
{
    // The station is processing: it is no longer available, and the reading it took is released.
    EscreveItemOPC(SlotEscrita, QStringLiteral("0"));
    monitorar(QStringLiteral("DSR: ") + TagWrite + QStringLiteral(" = 0"));
    liberar();
}

void LeitorAsuan::ParadaEstacao()
{
    // Only the write item is lowered; a pending reading stays pending.
    EscreveItemOPC(SlotEscrita, QStringLiteral("0"));
}

void LeitorAsuan::DesconectarThread()
{
    desconectar();
}

void LeitorAsuan::Encerrar()
{
    desconectar();
}

void LeitorAsuan::desconectar()
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    // Returns early when never connected or already disconnected, so repeated calls do nothing.
    if (!m_biblioteca || myconnectionhandle == -1)
        return;
    for (const int32_t item : m_registrados)
        m_biblioteca->RemoveOPCItem(myconnectionhandle, mygrouphandle, item);
    m_biblioteca->RemoveOPCGroup(myconnectionhandle, mygrouphandle);
    m_biblioteca->DisconnectOPC(myconnectionhandle);
    m_registrados.clear();
    m_itens.clear();
    // The counter and handle are reset, so a later set-up numbers positions from 0 again.
    mynumselecteditems = 0;
    myconnectionhandle = -1;
}

// Accessors copy under m_mutex, so they can be called from any thread while the reading thread
// works.
int LeitorAsuan::posicao(int slot) const
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    const auto item = m_itens.find(slot);
    return item == m_itens.end() ? -1 : item->second.posicao;
}

int32_t LeitorAsuan::handle(int slot) const
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    const auto item = m_itens.find(slot);
    return item == m_itens.end() ? 0 : item->second.handle;
}

int32_t LeitorAsuan::conexao() const
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    return myconnectionhandle;
}

QStringList LeitorAsuan::itensDoServidor() const
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    return myitemlist;
}

} // namespace korva::station
