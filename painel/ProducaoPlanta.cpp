#include "ProducaoPlanta.h"

#include "CatalogoErros.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace korva::painel {

namespace {

const QString formatoHora = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// Code and text of every catalogue entry, as the printed error table words them; the conveyors' own codes too.
const QMap<int, QString> &catalogo()
{
    static const QMap<int, QString> textos = [] {
        QMap<int, QString> mapa;
        for (const station::Erros::LinhaTabelaErros &linha : station::Erros::tabelaErros())
            mapa.insert(linha.CODIGO.mid(6).toInt(), linha.DESCRICAO);
        using namespace station::Erros;
        for (const station::ErroCaixa &erro :
            { ERROR_0023, ERROR_0024, ERROR_0025, ERROR_0026, ERROR_0027, ERROR_0028 })
            mapa.insert(erro.codigo, erro.texto.mid(erro.texto.indexOf(QStringLiteral(": ")) + 2));
        return mapa;
    }();
    return textos;
}

void inserirOrdenado(QList<QDateTime> &lista, const QDateTime &quando)
{
    lista.insert(std::upper_bound(lista.begin(), lista.end(), quando) - lista.begin(), quando);
}

qsizetype desde(const QList<QDateTime> &lista, const QDateTime &inicio)
{
    return lista.end() - std::lower_bound(lista.begin(), lista.end(), inicio);
}

QJsonObject caixaJson(const RegistroProducao &r)
{
    return QJsonObject { { QStringLiteral("numero"), r.numeroCaixa },
        { QStringLiteral("codigoProduto"), r.codigoProduto }, { QStringLiteral("produto"), r.produto },
        { QStringLiteral("peso"), r.peso },
        { QStringLiteral("ordem"), r.ordem.isNull() ? QJsonValue() : QJsonValue(r.ordem.toString()) },
        { QStringLiteral("hora"), r.quando.toString(formatoHora) } };
}

} // namespace

double Ciclos::quantil(double q) const
{
    if (segundos.isEmpty())
        return 0;
    const qsizetype posicao = qsizetype(std::ceil(q * double(segundos.size()))) - 1;
    return segundos.at(std::clamp<qsizetype>(posicao, 0, segundos.size() - 1));
}

double Ciclos::soma() const
{
    double total = 0;
    for (double s : segundos)
        total += s;
    return total;
}

ProducaoPlanta::ProducaoPlanta(int ultimasCaixas, int paradaSegundos)
    : m_ultimasCaixas(ultimasCaixas)
    , m_paradaSegundos(paradaSegundos)
{ }

void ProducaoPlanta::definirLinhas(const QList<LinhaPlanta> &linhas)
{
    m_ordem.clear();
    for (const LinhaPlanta &linha : linhas) {
        m_ordem.append(linha.id);
        estadoDe(linha.id).linha = linha;
    }
}

void ProducaoPlanta::iniciarDia(const QDate &dia)
{
    m_dia = dia;
    m_vistos.clear();
    for (EstadoLinha &estado : m_linhas) {
        EstadoLinha novo;
        novo.linha = estado.linha;
        novo.ultimas = estado.ultimas;
        novo.ultimoRegistro = estado.ultimoRegistro;
        estado = novo;
    }
}

ProducaoPlanta::EstadoLinha &ProducaoPlanta::estadoDe(qint64 linha)
{
    auto it = m_linhas.find(linha);
    if (it == m_linhas.end()) {
        it = m_linhas.insert(linha, {});
        it->linha = { linha, QStringLiteral("Linha %1").arg(linha) };
    }
    return *it;
}

const ProducaoPlanta::EstadoLinha *ProducaoPlanta::estado(qint64 linha) const
{
    const auto it = m_linhas.constFind(linha);
    return it == m_linhas.constEnd() ? nullptr : &*it;
}

void ProducaoPlanta::guardarUltima(EstadoLinha &estado, const RegistroProducao &registro)
{
    if (!estado.ultimoRegistro.quando.isValid() || registro.quando >= estado.ultimoRegistro.quando)
        estado.ultimoRegistro = registro;
    if (!registro.gravada)
        return;
    const auto depois = std::find_if(estado.ultimas.begin(), estado.ultimas.end(),
        [&](const RegistroProducao &outra) { return outra.id == registro.id; });
    if (depois != estado.ultimas.end())
        return;
    const auto lugar = std::find_if(estado.ultimas.begin(), estado.ultimas.end(), [&](const RegistroProducao &outra) {
        return outra.quando < registro.quando || (outra.quando == registro.quando && outra.id < registro.id);
    });
    estado.ultimas.insert(lugar - estado.ultimas.begin(), registro);
    while (estado.ultimas.size() > m_ultimasCaixas)
        estado.ultimas.removeLast();
}

void ProducaoPlanta::lembrarCaixa(const RegistroProducao &registro)
{
    guardarUltima(estadoDe(registro.linha), registro);
}

bool ProducaoPlanta::acrescentar(const RegistroProducao &registro)
{
    if (registro.quando.date() != m_dia || m_vistos.contains(registro.id))
        return false;
    m_vistos.insert(registro.id);
    m_maiorId = std::max(m_maiorId, registro.id);
    if (!m_maisRecente.isValid() || registro.quando > m_maisRecente)
        m_maisRecente = registro.quando;

    EstadoLinha &estado = estadoDe(registro.linha);
    inserirOrdenado(estado.saidas, registro.quando);
    if (registro.gravada) {
        const QTime hora = registro.quando.time();
        estado.caixasPorFaixa[(hora.hour() * 60 + hora.minute()) / 5] += 1;
        estado.caixasHoje += 1;
        inserirOrdenado(estado.caixas, registro.quando);
    } else if (registro.codigo != 0) {
        estado.recusasPorCodigo[registro.codigo] += 1;
        if (!m_textosVistos.contains(registro.codigo)) {
            const QString &texto = registro.mensagem;
            const qsizetype separador = texto.indexOf(QStringLiteral(": "));
            m_textosVistos.insert(registro.codigo, separador < 0 ? texto : texto.mid(separador + 2));
        }
    }
    guardarUltima(estado, registro);
    return true;
}

QString ProducaoPlanta::textoRecusa(int codigo) const
{
    return catalogo().value(codigo, m_textosVistos.value(codigo));
}

Ciclos ProducaoPlanta::ciclos(qint64 linha, const QDateTime &agora) const
{
    Ciclos ciclos;
    const EstadoLinha *e = estado(linha);
    if (!e)
        return ciclos;
    const QDateTime inicio = agora.addSecs(-3600);
    auto it = std::lower_bound(e->saidas.begin(), e->saidas.end(), inicio);
    for (; it != e->saidas.end() && it + 1 != e->saidas.end(); ++it) {
        const double segundos = double(it->msecsTo(*(it + 1))) / 1000.0;
        if (segundos <= m_paradaSegundos)
            ciclos.segundos.append(segundos);
    }
    std::sort(ciclos.segundos.begin(), ciclos.segundos.end());
    return ciclos;
}

QJsonObject ProducaoPlanta::retrato(const QDateTime &agora) const
{
    QJsonArray linhas;
    for (qint64 id : m_ordem) {
        const EstadoLinha &e = *estado(id);
        const RegistroProducao &ultimo = e.ultimoRegistro;
        const bool produzindo = ultimo.quando.isValid() && ultimo.quando.secsTo(agora) <= m_paradaSegundos;

        QJsonArray faixas;
        for (int n : e.caixasPorFaixa)
            faixas.append(n);
        QJsonArray recusas;
        int recusasHoje = 0;
        for (auto it = e.recusasPorCodigo.cbegin(); it != e.recusasPorCodigo.cend(); ++it) {
            recusas.append(
                QJsonObject { { QStringLiteral("codigo"), QStringLiteral("%1").arg(it.key(), 4, 10, QLatin1Char('0')) },
                    { QStringLiteral("texto"), textoRecusa(it.key()) }, { QStringLiteral("quantidade"), it.value() } });
            recusasHoje += it.value();
        }
        QJsonArray ultimas;
        for (const RegistroProducao &caixa : e.ultimas)
            ultimas.append(caixaJson(caixa));

        const Ciclos c = ciclos(id, agora);
        linhas.append(QJsonObject {
            { QStringLiteral("id"), id },
            { QStringLiteral("descricao"), e.linha.descricao },
            { QStringLiteral("produzindo"), produzindo },
            { QStringLiteral("ultimaSaida"),
                ultimo.quando.isValid() ? QJsonValue(ultimo.quando.toString(formatoHora)) : QJsonValue() },
            { QStringLiteral("ultimaMensagem"), ultimo.mensagem },
            { QStringLiteral("caixasUltimaHora"), int(desde(e.caixas, agora.addSecs(-3600))) },
            { QStringLiteral("caixasHoje"), e.caixasHoje },
            { QStringLiteral("recusasHoje"), recusasHoje },
            { QStringLiteral("porCincoMinutos"), faixas },
            { QStringLiteral("recusas"), recusas },
            { QStringLiteral("ultimasCaixas"), ultimas },
            { QStringLiteral("cicloP50"), c.quantil(0.5) },
            { QStringLiteral("cicloP99"), c.quantil(0.99) },
        });
    }
    return QJsonObject { { QStringLiteral("agora"), agora.toString(formatoHora) },
        { QStringLiteral("dia"), m_dia.toString(Qt::ISODate) }, { QStringLiteral("paradaSegundos"), m_paradaSegundos },
        { QStringLiteral("linhas"), linhas } };
}

} // namespace korva::painel
