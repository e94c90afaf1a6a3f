#pragma once

#include <QByteArray>
#include <QString>

namespace korva::labels {

enum class TipoPorta { Generic, DispositivoTexto, Rede, Dispositivo, Fila, Arquivo };

// Where a printer port value leads.
struct DestinoPorta
{
    TipoPorta tipo = TipoPorta::Arquivo;
    // Device or file path; host for the network; queue name for a shared printer.
    QString caminho;
    quint16 portaRede = 0;
};

// Reads a port value. For print files "PRN" is the printer text device, as "TSPRN" is for every send. Windows
// device names may end in a colon ("LPT1:"); a shared printer "\\SERVIDOR\ZEBRA" is the print queue "ZEBRA".
DestinoPorta InterpretarPorta(const QString &porta, bool arquivoImpressao = false);

// Writes bytes to a device, file, network printer or shared printer's queue, bounded in time. A file must be named by
// an absolute path and is never reached through a symbolic link. Throws korva::Error with the plant's
// message of the failing step: "Problemas ao abrir a porta " + porta + " da impressora !", "Problemas ao enviar
// dados para a impressora !" or "Problemas ao fechar a conexão com a impressora !"; the reason is the detail.
void EscreverPorta(const DestinoPorta &destino, const QString &porta, const QByteArray &dados);

// Bounds of the network printer, from the station's settings (group "printers": connectTimeoutMs, default 5000;
// writeTimeoutMs, default 10000, also the bound of a device write).
int limiteConexaoMs();
int limiteEscritaMs();

} // namespace korva::labels
