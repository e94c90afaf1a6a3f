#pragma once

#include <QByteArray>
#include <QString>

// How a rendered label leaves the station. A printer port value names one of:
//   "GENERIC" (any letter case)   a raw job on the first print queue whose name holds GENERIC, else the current printer
//   "TSPRN"                       the text as lines on the current printer, through the printer text device
//   host:port, socket://host:port a network label printer's raw port (bounded connect and write)
//   COMn, LPTn, PRN (also "LPT1:") a device through the station's port aliases (default /dev/ttyS(n-1), /dev/lp(n-1))
//   /dev/...                      a device, opened as it is: a missing device fails, no file is created
//   \\SERVIDOR\ZEBRA              a shared printer: a raw job on the print queue named after the share ("ZEBRA")
//   an absolute path              a file, created or truncated, never through a symbolic link
//   anything else                 refused
// Every write to a port takes the module-wide print lock, so two labels never interleave on one printer; jobs for a
// print queue (GENERIC, a shared printer, the spooler) run without it, as the print system orders them.
namespace korva::labels {

// Sends a label text (UTF-8, followed by CR LF). A blank text sends nothing. Throws korva::Error with
// "Problemas ao abrir conexão com a porta " + port + " da impressora !" and the reason as its detail.
void EnviarTextoPorta(const QString &texto, const QString &porta, bool unicode = false);

// Sends a text as a raw job on the first print queue whose name contains fragment (ignoring case), which becomes the
// current printer; without such a queue, on the current printer. Throws korva::Error when the queue refuses it.
void EnviarTextoSpoolRaw(const QString &fragmento, const QString &texto);

// A print file of a classic label to a port: its lines joined, followed by CR LF, its bytes unchanged. Failures are
// shown to the operator (font 20, error sound). True when it failed, as the label thread reads it; a missing file
// fails without a message and an empty one counts as sent.
bool EnviarArquivoPorta(const QString &arquivo, const QString &porta);

// A print file handed unchanged to a print queue (empty name: the current printer) as a raw job; the job is
// cancelled when a later step fails. Failures are shown (font 9, error sound). 0 when the job was queued, else the
// print system's error code.
int EnviarArquivoSpool(const QString &arquivo, const QString &impressora = {});

} // namespace korva::labels
