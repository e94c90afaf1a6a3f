#include "FramerEsteira.h"

#include "LinkDispositivo.h"
#include "TextoDispositivo.h"

#include <QTimer>

namespace korva::station {

using peripherals::LinkDispositivo;

namespace {

bool fimDeLinha(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

QStringList CorteTextos::receber(const QByteArray &dados)
{
    QStringList textos;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < dados.size(); ++i) {
        if (!fimDeLinha(dados.at(i)))
            continue;
        m_porLinhas = true;
        m_buffer.append(dados.constData() + inicio, i - inicio);
        inicio = i + 1;
        const QString texto = esvaziar();
        if (!texto.isEmpty())
            textos.append(texto);
    }
    m_buffer.append(dados.constData() + inicio, dados.size() - inicio);
    while (m_buffer.size() > TamanhoMaximo) {
        const QString texto = peripherals::aparar(QString::fromLatin1(m_buffer.left(TamanhoMaximo)));
        m_buffer.remove(0, TamanhoMaximo);
        if (!texto.isEmpty())
            textos.append(texto);
    }
    return textos;
}

QString CorteTextos::esvaziar()
{
    return peripherals::aparar(QString::fromLatin1(std::exchange(m_buffer, {})));
}

FramerEsteira::FramerEsteira(QObject *parent)
    : QObject(parent)
{ }

void FramerEsteira::anexar(LinkDispositivo *link)
{
    if (m_link)
        disconnect(m_link, nullptr, this, nullptr);
    m_link = link;
    if (!link)
        return;
    connect(link, &LinkDispositivo::recebido, this, &FramerEsteira::receber);
    connect(link, &LinkDispositivo::conexaoEncerrada, this, &FramerEsteira::encerrar);
}

void FramerEsteira::receber(const QByteArray &dados, quint64 origem)
{
    Conexao &conexao = m_conexoes[origem];
    if (!conexao.pausa) {
        conexao.pausa = new QTimer(this);
        conexao.pausa->setSingleShot(true);
        connect(conexao.pausa, &QTimer::timeout, this, [this, origem] {
            const auto it = m_conexoes.find(origem);
            if (it != m_conexoes.end())
                emitir(it->corte.esvaziar(), origem);
        });
    }
    for (const QString &texto : conexao.corte.receber(dados))
        emitir(texto, origem);
    if (conexao.corte.pendente())
        conexao.pausa->start(conexao.corte.porLinhas() ? PausaLinha : PausaRajada);
    else
        conexao.pausa->stop();
}

void FramerEsteira::encerrar(quint64 origem)
{
    const auto it = m_conexoes.find(origem);
    if (it == m_conexoes.end())
        return;
    const QString resto = it->corte.esvaziar();
    delete it->pausa;
    m_conexoes.erase(it);
    emitir(resto, origem);
}

void FramerEsteira::emitir(const QString &texto, quint64 origem)
{
    if (!texto.isEmpty())
        emit textoRecebido(texto, origem);
}

} // namespace korva::station
