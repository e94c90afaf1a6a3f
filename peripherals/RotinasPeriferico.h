#pragma once

#include "TParametrizacaoPeriferico.h"

#include <QString>

#include <functional>

namespace korva::peripherals {

class LinkDispositivo;
class LinkSerial;
class LinkTcpCliente;
class PacketFramer;

// Opening, closing, checking and finding the links to a station's devices. They run on the thread that owns the
// links, report device problems through avisar() and return; only LerPorta, DetectarPortaBalanca and
// GravarPortaSerialBalanca let database errors through.

inline const QString ArquivoPortas = QStringLiteral("PORT.INI");

// A serial link is configured from the record (or from "PORT.INI" without a parameter row) and opened: true.
// A TCP client link is reconnected to balancaIP:balancaIpPorta: always false (VerificarConexaoSocket tells).
// Any other link is an unknown device.
bool ConectarBalanca(LinkDispositivo &link, const TParametrizacaoPeriferico &parametro);

// Opens the barcode reader's serial link with the reader's settings and puts the framer on it with the reader's
// start and stop texts. Without a parameter row the port comes from "PORT.INI" and is written back to
// PortaComunicacaoLeitor.
bool ConectarLeitor(LinkDispositivo &link, PacketFramer *framer, TParametrizacaoPeriferico &parametro);

// Closes any link (a serial port stores its settings in "PORT.INI" first); null is fine.
void DesconectarPeriferico(LinkDispositivo *link);

// Stores a serial link's settings in folder + file; an empty folder means PastaTemporaria(). Errors are dropped
// (and logged).
void GravarConfiguracaoPorta(LinkDispositivo &link, const QString &pasta, const QString &arquivo);

// Whether the port can be opened for reading and writing by us alone right now.
bool PortaExiste(const QString &porta);

// True for a connected link; a connection under way gets a bounded wait. Otherwise warns and gives false.
bool VerificarConexaoSocket(LinkTcpCliente *link);

// Reopens the link's port under another name and gives the first text that arrives within a short, bounded wait;
// empty when nothing came or the port cannot be opened. The port stays open on that name; a framer on the link
// does not see the probe's text.
QString LerPorta(LinkSerial &link, const QString &nome);

// With detectar_porta_serial = 1: finds the port on which the scale talks (the configured one, then COM1 to
// COM20) and stores a different numbered port for the scale item. The probing runs on a worker thread with ports
// of its own, so the caller's thread never blocks on it; the link is closed meanwhile and, once the outcome is
// known, reopened on the port that answered (the last one tried when none did) on the link's thread, where the
// warning and the stored port happen too. concluido runs last, there; without the flag it runs at once.
void DetectarPortaBalanca(
    const TParametrizacaoPeriferico &parametro, LinkSerial *link, std::function<void()> concluido = {});

void GravarPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, const QString &porta);

// The module's temporary folder, "korva" in the user's runtime folder (see korva::localPastaPrivada), created when
// missing and kept private to its user; ends with a separator. Empty when the folder is refused (a link, a file, a
// folder of another user) or cannot be made: nothing is read from or written to it then.
QString PastaTemporaria();

// Text to number for box numbers: point or comma grouping dropped, the locale's decimal separator read;
// padrao when the text is no number.
double TextoParaNumero(const QString &texto, double padrao);

} // namespace korva::peripherals
