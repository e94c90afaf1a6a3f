#include "LinkSerial.h"

#include "RotinasPeriferico.h"

namespace korva::peripherals {

LinkSerial::LinkSerial(QObject *parent)
    : LinkDispositivo(parent)
    , m_porta(new PortaSerial(this))
{
    connect(m_porta, &QSerialPort::readyRead, this, &LinkSerial::lerPorta);
    connect(m_porta, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError codigo) {
        if (codigo != QSerialPort::NoError)
            emit erro(m_porta->errorString());
    });
}

bool LinkSerial::abrir()
{
    if (!m_porta->open(QIODevice::ReadWrite))
        return false;
    m_porta->clear();
    return true;
}

void LinkSerial::fechar()
{
    if (!m_porta->isOpen())
        return;
    GravarConfiguracaoPorta(*this, QString(), ArquivoPortas);
    m_porta->clear();
    m_porta->close();
}

bool LinkSerial::escrever(const QByteArray &dados, quint64)
{
    return m_porta->isOpen() && m_porta->write(dados) == dados.size();
}

void LinkSerial::limpar()
{
    if (m_porta->isOpen())
        m_porta->clear();
}

void LinkSerial::lerPorta()
{
    if (m_silencio)
        return;
    const QByteArray dados = m_porta->readAll();
    if (!dados.isEmpty())
        emit recebido(dados, SemOrigem);
}

} // namespace korva::peripherals
