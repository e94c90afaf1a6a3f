#pragma once

#include "TParametrizacaoPeriferico.h"

#include <QString>

class QObject;
class QTcpSocket;

namespace korva::peripherals {

class PacketFramer;
class PortaSerial;

// Opening, closing, checking and finding the links to a station's devices. They run on the thread that owns the
// components, report device problems through avisar() and return; only LerPorta, DetectarPortaBalanca and
// GravarPortaSerialBalanca let database errors through.

// A PortaSerial is configured from the record (or from "PORT.INI" without a parameter row) and opened: true.
// A QTcpSocket is reconnected to balancaIP:balancaIpPorta: always false (VerificarConexaoSocket tells).
bool ConectarBalanca(QObject *componente, const TParametrizacaoPeriferico &parametro);

// Opens the barcode reader's port with the reader's settings and puts the framer on it with the reader's start
// and stop texts. Without a parameter row the port comes from "PORT.INI" and is written back to
// PortaComunicacaoLeitor.
bool ConectarLeitor(QObject *porta, PacketFramer *framer, TParametrizacaoPeriferico &parametro);

// Closes a serial port (storing its settings in "PORT.INI" first), a client socket or a listening server.
void DesconectarPeriferico(QObject *componente);

// Stores a serial port's settings in folder + file; an empty folder means PastaTemporaria(). Errors are dropped.
void GravarConfiguracaoPorta(QObject *componente, const QString &pasta, const QString &arquivo);

// Whether the port can be opened for reading and writing by us alone right now.
bool PortaExiste(const QString &porta);

// Connects a client socket and remembers the address it was asked for, which the socket forgets when the
// connection fails; VerificarConexaoSocket names it in its warning. Use it for every client link.
void conectarSocket(QTcpSocket *socket, const QString &host, quint16 porta);

// True for a connected socket; a connection under way gets a bounded wait. Otherwise warns and gives false.
bool VerificarConexaoSocket(QTcpSocket *socket);

// Reopens the port under another name and gives the first text that arrives within a short, bounded wait; empty
// when nothing came or the port cannot be opened. The port stays open on that name.
QString LerPorta(PortaSerial *porta, const QString &nome);

// With detectar_porta_serial = 1: finds the port on which the scale talks (the configured one, then COM1 to
// COM20) and stores a different numbered port for the scale item.
void DetectarPortaBalanca(const TParametrizacaoPeriferico &parametro, PortaSerial *porta);

void GravarPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, const QString &porta);

// The module's temporary folder, created when missing; ends with a separator.
QString PastaTemporaria();

// Text to number for box numbers: point or comma grouping dropped, the locale's decimal separator read;
// padrao when the text is no number.
double TextoParaNumero(const QString &texto, double padrao);

} // namespace korva::peripherals
