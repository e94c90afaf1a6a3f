#pragma once

#include "BibliotecaOPC.h"
#include "LeitorCaixa.h"

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace korva::station {

// The "Asuan" conveyor: its PLC is reached through the OPC client library. The station says it is available in
// the write tag (slot 98), the PLC raises the ready flag (slot 99) once the box's reading is in the 32 read items
// (slots 0 to 31, one character code each), and the station lowers both flags once it has taken the reading.
class LeitorAsuan : public LeitorCaixa
{
public:
    // Highest read-item index: read items 0 to 31.
    static constexpr int QtdeTagLeitura = 31;
    static constexpr int SlotEscrita = 98;
    static constexpr int SlotIdentificador = 99;

    // The library is looked up in pasta under the file name arquivo.
    LeitorAsuan(ContextoEstacao &contexto, QString pasta, QString arquivo);
    ~LeitorAsuan() override;

    // Loads the library, reads the tag names and registers the 34 items. A failure warns the operator, records
    // its row and leaves the thread unstarted (AbortoSilencioso).
    void VerificarPerifericos(ExecucaoEstacao &execucao) override;
    QString LeituraEsteira(
        std::stop_token parada, const QString &anterior, DadosCaixa &caixa, SaidaCiclo &saida) override;
    void Aguardando() override;
    void Sincronizar() override;
    void ParadaEstacao() override;
    void DesconectarThread() override;
    void Encerrar() override;

    // Where a slot's item was registered: its position in the registration order and its handle (-1, 0 when the
    // slot has none).
    int posicao(int slot) const;
    int32_t handle(int slot) const;
    int32_t conexao() const;
    QStringList itensDoServidor() const;

    // How often the ready flag is polled, and a failed read retried.
    std::chrono::milliseconds intervaloLeitura { 100 };
    std::chrono::milliseconds intervaloFalha { 1000 };
    // How long the reading thread waits for the release of the previous reading before doing it itself.
    std::chrono::milliseconds esperaLiberacao { 5000 };

    QString TagServer, TagIdent, TagRead, TagWrite;

private:
    struct Item
    {
        int posicao = -1;
        int32_t handle = 0;
    };
    [[noreturn]] void falhaCriacao(const ExecucaoEstacao &execucao, const ErroCaixa &erro, const QString &detalhe);
    bool lerTags(const ExecucaoEstacao &execucao);
    bool ConectaServidorOPC(const QString &servidor);
    bool AdicionaItemOPC(const QString &tag, int slot);
    // Under m_mutex.
    bool lerSlot(int slot, QString &valor);
    // The reading held in the read tags; false when a tag could not be read. With m_mutex held.
    bool lerLeitura(QString &leitura);
    bool escreverSlot(int slot, const QString &valor);
    void EscreveItemOPC(int slot, const QString &valor);
    void desconectar();
    bool aguardarLiberacao(std::stop_token parada);
    void liberar();

    ContextoEstacao &m_contexto;
    QString m_pasta;
    QString m_arquivo;
    std::shared_ptr<BibliotecaOPC> m_biblioteca;

    // The connection and its items: written on the GUI thread, read by the reading thread.
    mutable std::mutex m_mutex;
    int32_t myconnectionhandle = -1;
    int32_t mygrouphandle = 0;
    int mynumselecteditems = 0;
    QStringList myitemlist;
    std::map<int, Item> m_itens;
    std::vector<int32_t> m_registrados;
    double mytimestamp = 0;
    int32_t myquality = 0;

    // A reading handed to the cycle whose flags the GUI thread has not lowered yet.
    std::mutex m_mutexLiberacao;
    std::condition_variable_any m_liberada;
    bool m_liberacaoPendente = false;
    // Reading thread only: the PLC did not answer the last read, its row is already recorded.
    bool m_emFalha = false;
    // The data tags failing (or holding a code that is not a number) while the ready flag reads: one row per outage.
    bool m_falhaDados = false;
};

} // namespace korva::station
