#pragma once

#include "AcessoPainel.h"
#include "Difusor.h"
#include "ImagemEtiqueta.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QObject>

namespace korva::painel {

class LeitorPlanta;

// The web service: the page and its files, /estado (the plant now, JSON), /metrics (Prometheus), /etiqueta/<line>
// (the last label's picture) and the WebSocket that pushes every change, all on one address and port. Every route
// and the WebSocket ask the access token when one is set; answers carry headers that keep the page to its own
// files and out of caches.
class ServidorPainel : public QObject
{
    Q_OBJECT
public:
    ServidorPainel(LeitorPlanta &leitor, ImagemEtiqueta &imagens, AcessoPainel acesso, QObject *parent = nullptr);

    // The port listened on (the given one, or the one chosen for 0); 0 when the address could not be bound.
    quint16 escutar(const QHostAddress &endereco, quint16 porta);
    Difusor &difusor() { return m_difusor; }

private:
    void rotas();
    void novaConexao();

    LeitorPlanta &m_leitor;
    ImagensGuardadas m_imagens;
    AcessoPainel m_acesso;
    QHttpServer m_http;
    Difusor m_difusor;
};

} // namespace korva::painel
