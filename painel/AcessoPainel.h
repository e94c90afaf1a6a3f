#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace korva::painel {

// The access token of the page, when the settings give one. A request is let in by "Authorization: Bearer <token>"
// (Prometheus, scripts) or by the page's cookie, which the page's address with "?token=<token>" sets once (a wall
// screen's bookmark) before sending the browser on to the address without it. Without a token every request is
// let in. Comparisons take the same time whatever the guess.
class AcessoPainel
{
public:
    static inline const QByteArray cookie = QByteArrayLiteral("korva_painel");

    explicit AcessoPainel(QByteArray token = {});

    bool exigido() const { return !m_token.isEmpty(); }
    // Request headers (any case) say who may come in.
    bool permitido(const QList<QPair<QByteArray, QByteArray>> &cabecalhos) const;
    bool tokenValido(const QByteArray &candidato) const;
    // The Set-Cookie value that lets the browser in from now on.
    QByteArray cabecalhoCookie() const;

private:
    QByteArray m_token;
};

} // namespace korva::painel
