/*
 * Decides whether an HTTP request may use the panel: a token is accepted from an "Authorization:
 * Bearer" header or from the cookie named by cookie, and every request passes when exigido()
 * reports false. Each candidate goes through tokenValido, which compares SHA-256 digests.
 * cabecalhoCookie builds the cookie text carrying the token.
 */
#include "AcessoPainel.h"

#include <QCryptographicHash>

namespace korva::painel {

AcessoPainel::AcessoPainel(QByteArray token)
    : m_token(std::move(token))
{ }

bool AcessoPainel::tokenValido(const QByteArray &candidato) const
{
    if (!exigido())
        return true;
    // Digests of equal length, compared without stopping at the first difference.
    const QByteArray a = QCryptographicHash::hash(candidato, QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(m_token, QCryptographicHash::Sha256);
    unsigned char diferenca = 0;
    // Every digest byte is visited, and any differing bit leaves diferenca non-zero.
    for (qsizetype i = 0; i < a.size(); ++i)
        diferenca |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diferenca == 0;
}

bool AcessoPainel::permitido(const QList<QPair<QByteArray, QByteArray>> &cabecalhos) const
{
    if (!exigido())
        return true;
    for (const auto &[nome, valor] : cabecalhos) {
        if (nome.compare("authorization", Qt::CaseInsensitive) == 0) {
            const QByteArray texto = valor.trimmed();
            // "Bearer " is matched without case, and at least one character must follow it.
            if (texto.size() > 7 && texto.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0
                && tokenValido(texto.mid(7).trimmed()))
                return true;
        } else if (nome.compare("cookie", Qt::CaseInsensitive) == 0) {
            for (const QByteArray &parte : valor.split(';')) {
                const QByteArray par = parte.trimmed();
                const qsizetype igual = par.indexOf('=');
                // The name before the first '=' must be non-empty and match exactly; the rest, '='
                // included, is the candidate token.
                if (igual > 0 && par.left(igual) == cookie && tokenValido(par.mid(igual + 1)))
                    return true;
            }
        }
    }
    return false;
}

QByteArray AcessoPainel::cabecalhoCookie() const
{
    // HttpOnly keeps the token from page scripts; SameSite=Strict withholds it from requests
    // started by other sites.
    return cookie + '=' + m_token + "; Path=/; HttpOnly; SameSite=Strict";
}

} // namespace korva::painel
