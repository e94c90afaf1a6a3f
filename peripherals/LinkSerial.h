#pragma once

#include "LinkDispositivo.h"
#include "PortaSerial.h"

namespace korva::peripherals {

// A serial port as a link. The port keeps the plant's name for it ("COM3"), the port aliases and its "PORT.INI"
// section; closing stores its settings there first.
class LinkSerial : public LinkDispositivo
{
    Q_OBJECT
public:
    explicit LinkSerial(QObject *parent = nullptr);

    Tipo tipo() const override { return Tipo::Serial; }
    QString descricao() const override { return m_porta->porta(); }
    bool abrir() override;
    void fechar() override;
    bool aberto() const override { return m_porta->isOpen(); }
    bool escrever(const QByteArray &dados, quint64 origem = SemOrigem) override;
    void limpar() override;

    PortaSerial &porta() { return *m_porta; }
    const PortaSerial &porta() const { return *m_porta; }

    // While silenced, received bytes stay in the port for a probe that reads them itself.
    void silenciar(bool silencio) { m_silencio = silencio; }

private:
    void lerPorta();

    PortaSerial *m_porta;
    bool m_silencio = false;
};

} // namespace korva::peripherals
