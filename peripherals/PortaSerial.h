#pragma once

#include <QSerialPort>
#include <QString>

namespace korva::peripherals {

// The device behind a port name as the plant stores it. Windows-style names ("COM3", "\\.\COM3") go through
// the port-alias setting (user settings "korva"/"station", group "ports", keys like "COM3=/dev/pts/7"); without
// an alias COMn is /dev/ttyS(n-1). Stored names are upper case, so a device path that does not exist as written
// is looked up without regard to case.
QString dispositivoDaPorta(const QString &nome);

// A serial port that keeps the name the plant knows it by ("COM3") beside the device it opens, and stores and
// loads its settings in a "PORT.INI" section named after the object.
class PortaSerial : public QSerialPort
{
    Q_OBJECT
public:
    explicit PortaSerial(QObject *parent = nullptr);

    void setPorta(const QString &nome);
    QString porta() const { return m_porta; }

    // Writes Port, BaudRate (CustomBaudRate), StopBits, DataBits, Parity and FlowControl. False when the file
    // cannot be written.
    bool gravarConfiguracao(const QString &arquivo) const;
    // Takes whatever the file holds for this port's section; missing or unknown values leave the setting.
    void carregarConfiguracao(const QString &arquivo);

    QString secao() const;

private:
    QString m_porta;
};

} // namespace korva::peripherals
