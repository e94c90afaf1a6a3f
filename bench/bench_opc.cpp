// What the OPC client library costs the Asuan station on loopback, against the simulated PLC: one OPC UA round
// trip (the client's Read of one node) measured in the same run, then one ReadOPCItem, one WriteOPCItem, the 34
// reads of one box (the ready flag, the 32 characters, the availability flag), and one box read the way the
// station calls the library (every slot position of the 34 registered items, handle 0 where the slot has none).
// Then the same round trip and a connection's set-up under each security policy and mode beside None, and a box's
// reads through the library on a SignAndEncrypt session. Prints the median and the 95th percentile of each.
//
//     bench_opc [rounds]     (default 300)

#include "BibliotecaOpc.h"
#include "PlcSimulado.h"
#include "UaClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace korva;
using namespace korva::opc;
using namespace korva::test;
using korva::sim::PlcSimulado;
using Clock = std::chrono::steady_clock;

namespace {

void medir(const char *nome, int rodadas, const std::function<bool()> &passo)
{
    // The server's first answers are slower (its code still warming up): not measured.
    for (int i = 0; i < 20; ++i)
        passo();
    std::vector<double> tempos;
    int falhas = 0;
    for (int i = 0; i < rodadas; ++i) {
        const auto inicio = Clock::now();
        if (!passo())
            ++falhas;
        tempos.push_back(std::chrono::duration<double, std::micro>(Clock::now() - inicio).count());
    }
    std::sort(tempos.begin(), tempos.end());
    std::printf("%-58s median %9.1f us   p95 %9.1f us%s\n", nome, tempos[tempos.size() / 2],
        tempos[tempos.size() * 95 / 100], falhas ? qPrintable(QStringLiteral("   (%1 failed)").arg(falhas)) : "");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rodadas = std::max(10, argc > 1 ? std::atoi(argv[1]) : 300);
    if (const QString motivo = PlcSimulado::semNode(); !motivo.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(motivo));
        return 1;
    }
    QTemporaryDir pasta;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, pasta.path());
    // The client's certificate folder of this run, trusting the PLC.
    const std::string pki = pasta.filePath(QStringLiteral("pki")).toStdString();
    qputenv("KORVA_OPC_PKI", QByteArray::fromStdString(pki));
    PlcSimulado plc;
    plc.opcoes = QStringList { QStringLiteral("--seguranca") };
    BibliotecaOpc opc;
    if (!plc.iniciar()) {
        std::fprintf(stderr, "%s\n", qPrintable(plc.erro));
        return 1;
    }
    if (QFile certificado(plc.certificado()); certificado.open(QIODevice::ReadOnly))
        ua::CertificateStore(pki).trust(ua::crypto::Certificate::fromPemOrDer(certificado.readAll().toStdString()));
    if (const QString erro = opc.carregar(); !erro.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }

    // The station's registrations, in its order: slot 98, slot 99, then slots 0 to 31.
    const int32_t conexao = opc.ConnectOPC("", plc.url().toUtf8().constData(), -1);
    const int32_t grupo = opc.AddOPCGroup(conexao, "", nullptr, nullptr);
    std::vector<int32_t> itens { opc.AddOPCItem(conexao, grupo, "Esteira.EstacaoDisponivel"),
        opc.AddOPCItem(conexao, grupo, "Esteira.LeituraPronta") };
    for (int i = 0; i < 32; ++i)
        itens.push_back(opc.AddOPCItem(conexao, grupo, qPrintable(QStringLiteral("Esteira.Leitura[%1]").arg(i))));
    if (conexao < 0 || std::count(itens.begin(), itens.end(), 0) > 0) {
        std::fprintf(stderr, "the simulated PLC's items could not be registered\n");
        return 1;
    }

    ua::Client cliente;
    const auto prazo = [] { return Clock::now() + std::chrono::seconds(5); };
    cliente.connect(plc.url().toStdString(), prazo());
    const ua::NodeId pronta = ua::NodeId::fromString(2, "Esteira.LeituraPronta");

    // node's compiler warms up on the first few hundred requests: they are not measured.
    for (int i = 0; i < 500; ++i)
        cliente.read({ { pronta } }, prazo());
    std::printf("OPC client library on loopback, %d rounds each\n", rodadas);
    medir("OPC UA round trip (Read of one node, the client alone)", rodadas,
        [&] { return ua::isGood(cliente.read({ { pronta } }, prazo()).front().status); });
    OpcValue valor {};
    medir("ReadOPCItem, one item", rodadas,
        [&] { return opc.ReadOPCItem(conexao, grupo, itens[1], &valor, nullptr, nullptr) == 1; });
    OpcValue um {};
    um.type = OPC_TEXT;
    std::strcpy(um.text, "1");
    medir("WriteOPCItem, one item (text \"1\" to an Int16)", rodadas,
        [&] { return opc.WriteOPCItem(conexao, grupo, itens[0], &um, 0) == 1; });
    medir("one box: 34 reads", rodadas, [&] {
        bool certo = true;
        for (const int32_t item : itens)
            certo = opc.ReadOPCItem(conexao, grupo, item, &valor, nullptr, nullptr) == 1 && certo;
        return certo;
    });
    // A slot's handle array holds its item at the position of its registration and 0 elsewhere.
    medir("one box as the station calls: 33 slots x 34 positions", rodadas, [&] {
        bool certo = true;
        for (size_t slot = 1; slot < itens.size(); ++slot) {
            for (size_t posicao = 0; posicao < itens.size(); ++posicao) {
                const int32_t item = posicao == slot ? itens[slot] : 0;
                uint64_t tempo = 0;
                const int32_t lido = opc.ReadOPCItem(conexao, grupo, item, &valor, &tempo, nullptr);
                if (item != 0)
                    certo = lido == 1 && certo;
            }
        }
        return certo;
    });
    cliente.disconnect(prazo());
    opc.DisconnectOPC(conexao);

    std::printf("\nsecured sessions beside None\n");
    const std::pair<const char *, const char *> segurancas[]
        = { { "None", "None" }, { "Basic256Sha256", "Sign" }, { "Basic256Sha256", "SignAndEncrypt" },
              { "Aes128_Sha256_RsaOaep", "Sign" }, { "Aes128_Sha256_RsaOaep", "SignAndEncrypt" } };
    for (const auto &[politica, modo] : segurancas) {
        ua::ClientSettings ajustes;
        ajustes.security.policy = ua::findSecurityPolicy(politica);
        ajustes.security.mode = *ua::parseSecurityMode(modo);
        ajustes.security.certificateFolder = pki;
        ua::Client seguro(ajustes);
        const std::string nome = std::string(politica) + " " + modo;
        medir(("connection set-up, " + nome).c_str(), std::max(10, rodadas / 10), [&] {
            try {
                seguro.connect(plc.url().toStdString(), prazo());
                seguro.disconnect(prazo());
                return true;
            } catch (const ua::Error &) {
                return false;
            }
        });
        seguro.connect(plc.url().toStdString(), prazo());
        for (int i = 0; i < 200; ++i)
            seguro.read({ { pronta } }, prazo());
        medir(("OPC UA round trip, " + nome).c_str(), rodadas,
            [&] { return ua::isGood(seguro.read({ { pronta } }, prazo()).front().status); });
        seguro.disconnect(prazo());
    }

    {
        QSettings estacao(
            QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korva"), QStringLiteral("station"));
        estacao.setValue(QStringLiteral("opcServers/Korva.Seguro.OPC"), plc.url());
        estacao.setValue(QStringLiteral("opcServers/Korva.Seguro.OPC/policy"), QStringLiteral("Basic256Sha256"));
        estacao.setValue(QStringLiteral("opcServers/Korva.Seguro.OPC/mode"), QStringLiteral("SignAndEncrypt"));
    }
    const int32_t segura = opc.ConnectOPC("", "Korva.Seguro.OPC", -1);
    const int32_t grupoSeguro = opc.AddOPCGroup(segura, "", nullptr, nullptr);
    std::vector<int32_t> itensSeguros;
    for (const char *nome : { "Esteira.EstacaoDisponivel", "Esteira.LeituraPronta" })
        itensSeguros.push_back(opc.AddOPCItem(segura, grupoSeguro, nome));
    for (int i = 0; i < 32; ++i)
        itensSeguros.push_back(
            opc.AddOPCItem(segura, grupoSeguro, qPrintable(QStringLiteral("Esteira.Leitura[%1]").arg(i))));
    medir("one box: 34 reads, Basic256Sha256 SignAndEncrypt", rodadas, [&] {
        bool certo = segura > 0;
        for (const int32_t item : itensSeguros)
            certo = opc.ReadOPCItem(segura, grupoSeguro, item, &valor, nullptr, nullptr) == 1 && certo;
        return certo;
    });
    opc.DisconnectOPC(segura);
    return 0;
}
