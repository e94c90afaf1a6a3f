#include "CanalRenovado.h"

#include <QTest>

namespace korva::test {

using namespace opc;

QString lerAtravesDeUmaRenovacao(ua::ClientSettings ajustes, const std::string &url)
{
    const auto prazo = [] { return ua::Clock::now() + std::chrono::seconds(10); };
    ajustes.channelLifetimeMs = 2500;
    ua::Client client(ajustes);
    try {
        client.connect(url, prazo());
        const auto fim = ua::Clock::now() + std::chrono::milliseconds(4500);
        while (ua::Clock::now() < fim) {
            const auto valores = client.read({ { ua::NodeId::fromString(2, "Diagnostico.Versao") } }, prazo());
            if (!ua::isGood(valores.front().status))
                return QStringLiteral("a read failed: ")
                    + QString::fromStdString(ua::statusName(valores.front().status));
            QTest::qWait(200);
        }
    } catch (const ua::Error &erro) {
        return QString::fromUtf8(erro.what());
    }
    if (!client.connected() || client.channelRenewals() < 1)
        return QStringLiteral("the channel was not renewed on a standing connection");
    client.disconnect(prazo());
    return {};
}

} // namespace korva::test
