#include "AlimentadorLinha.h"

#include "CaixaLeitura.h"
#include "EsteiraSimulada.h"
#include "Fornecedor.h"
#include "PlcSimulado.h"
#include "Query.h"

#include <QFile>

namespace korva::linha {

namespace {

QList<CaixaAlimentada> livres(qint64 linha, int quantas)
{
    db::Query query;
    query << "SELECT pe.id_pre_etiqueta, pe.id_alfa, p.codigo_produto, p.peso_bruto"
          << "  FROM korva_pcp.pre_etiqueta pe"
          << "  JOIN korva_ven.produto p ON p.sequencial_produto = pe.sequencial_produto"
          << " WHERE pe.id_linha_producao = :linha AND COALESCE(pe.amostra, 'N') = 'N'"
          << "   AND NOT EXISTS (SELECT 1 FROM korva_pcp.producao_automatica pa"
          << "                    WHERE pa.id_pre_etiqueta = pe.id_pre_etiqueta AND pa.id_lote_entrada IS NOT NULL)"
          << " ORDER BY pe.id_pre_etiqueta";
    query.bind(QStringLiteral("linha"), linha).exec();
    QList<CaixaAlimentada> caixas;
    while (caixas.size() < quantas && query.next())
        caixas.append({ query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toDouble() });
    return caixas;
}

// An Asuan PLC's reading: product (9), pre-label (10), the markers "CD", a filler, the pieces (2), a filler and the
// gross weight in grams with its "g", as the demo's boxes.
QString leituraAsuan(const CaixaAlimentada &caixa)
{
    return caixa.produto.rightJustified(9, QLatin1Char('0'))
        + QString::number(caixa.preEtiqueta).rightJustified(10, QLatin1Char('0')) + QStringLiteral("CD012%")
        + QString::number(qRound64(caixa.quilos * 1000)) + QLatin1Char('g');
}

} // namespace

QList<CaixaAlimentada> caixasLivres(qint64 linha, int quantas, bool criar)
{
    QList<CaixaAlimentada> caixas = livres(linha, quantas);
    if (!criar || caixas.size() >= quantas)
        return caixas;
    db::Query maior;
    maior << "SELECT MAX(id_pre_etiqueta) FROM korva_pcp.pre_etiqueta";
    maior.exec();
    const qint64 primeira = maior.next() ? maior.value(0).toLongLong() + 1 : 1;
    // Copies of the line's last pre-label (its product and order), made today; their Aplipack id is their own.
    db::Query novas;
    novas << "WITH RECURSIVE n(i) AS (SELECT 0 FROM dual UNION ALL SELECT i + 1 FROM n WHERE i < :ultima)"
          << " INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto,"
          << "                                     id_tabela_pcp, data_criacao, amostra)"
          << " SELECT :primeira + n.i, NULL, m.id_linha_producao, m.sequencial_produto, m.id_tabela_pcp,"
          << "        m.data_criacao, 'N'"
          << "   FROM n, korva_pcp.pre_etiqueta m"
          << "  WHERE m.id_pre_etiqueta = (SELECT MAX(id_pre_etiqueta) FROM korva_pcp.pre_etiqueta"
          << "                              WHERE id_linha_producao = :linha)";
    novas.bind(QStringLiteral("ultima"), quantas - caixas.size() - 1)
        .bind(QStringLiteral("primeira"), primeira)
        .bind(QStringLiteral("linha"), linha)
        .exec();
    return livres(linha, quantas);
}

AlimentadorLinha::AlimentadorLinha(
    const QString &fornecedor, quint16 porta, const QString &fifo, QList<CaixaAlimentada> caixas, QObject *parent)
    : QObject(parent)
    , m_fornecedor(fornecedor)
    , m_porta(porta)
    , m_fifo(fifo)
    , m_caixas(std::move(caixas))
{ }

AlimentadorLinha::~AlimentadorLinha() = default;

bool AlimentadorLinha::iniciar()
{
    namespace Fornecedor = station::Fornecedor;
    if (!m_fifo.isEmpty()) {
        if (!QFile::exists(m_fifo)) {
            m_erro = m_fornecedor == Fornecedor::Asuan
                ? QStringLiteral("the PLC's FIFO %1 does not exist (is tools/sim/plc/demo-plc.sh running?)").arg(m_fifo)
                : QStringLiteral("the reader's FIFO %1 does not exist (is tools/sim/demo-serial.sh running?)")
                      .arg(m_fifo);
            return false;
        }
        // The FIFO takes texts at once; the run hears it once its loop runs.
        QMetaObject::invokeMethod(this, &AlimentadorLinha::pronto, Qt::QueuedConnection);
        return true;
    }
    if (m_fornecedor == Fornecedor::Asuan) {
        if (const QString semNode = sim::PlcSimulado::semNode(); !semNode.isEmpty()) {
            m_erro = semNode;
            return false;
        }
        m_plc = std::make_unique<sim::PlcSimulado>();
        if (!noticiasPlc.isEmpty())
            m_plc->noticiasEm(noticiasPlc);
        m_plc->opcoes = opcoesPlc;
        if (!m_plc->iniciar()) {
            m_erro = m_plc->erro;
            return false;
        }
        // The PLC keeps the boxes sent until the station says it is available: the run may start at once.
        QMetaObject::invokeMethod(this, &AlimentadorLinha::pronto, Qt::QueuedConnection);
        return true;
    }
    sim::PerfilEsteira perfil;
    if (m_fornecedor == Fornecedor::Aplipack)
        perfil = sim::perfilAplipack();
    else if (m_fornecedor == Fornecedor::Torfresma || m_fornecedor == Fornecedor::WRAutomacao)
        perfil = sim::perfilLeitura(m_fornecedor, [](int) { return QStringLiteral("ERRO1"); });
    if (perfil.nome.isEmpty()) {
        m_erro = QStringLiteral("the runner cannot feed a %1 line; feed it with an external simulator (--externo)")
                     .arg(m_fornecedor.isEmpty() ? QStringLiteral("serial") : m_fornecedor);
        return false;
    }
    sim::EsteiraSimulada::Opcoes opcoes;
    opcoes.porta = m_porta;
    opcoes.reconexao = 100;
    // A box sent before the connection is lost; the first connection tells the run it may start.
    opcoes.saida = [this](const QString &linha) {
        if (linha.startsWith(QLatin1String("CONECTADO")))
            emit pronto();
    };
    m_esteira = std::make_unique<sim::EsteiraSimulada>(perfil, opcoes);
    if (!m_esteira->iniciar()) {
        m_erro = QStringLiteral("the simulated %1 conveyor could not listen").arg(m_fornecedor);
        return false;
    }
    m_porta = m_esteira->porta();
    return true;
}

bool AlimentadorLinha::proxima()
{
    if (m_proxima >= m_caixas.size())
        return false;
    const CaixaAlimentada &caixa = m_caixas.at(m_proxima++);
    const QString kg = QString::number(caixa.quilos, 'f', 2);
    if (m_fornecedor == station::Fornecedor::Asuan) {
        const QString comando = QStringLiteral("caixa ") + leituraAsuan(caixa);
        if (m_plc) {
            m_plc->comando(comando);
            return true;
        }
        return escreverFifo((comando + QLatin1Char('\n')).toUtf8());
    }
    if (!m_fifo.isEmpty()) {
        // The demo reader's text: product (9), pre-label (10), "R1", a filler, 12 pieces and "%"; the station
        // weighs the box on the simulated scale.
        return escreverFifo(caixa.produto.rightJustified(9, QLatin1Char('0')).toLatin1()
            + QString::number(caixa.preEtiqueta).rightJustified(10, QLatin1Char('0')).toLatin1() + "R1012%\n");
    }
    if (m_fornecedor == station::Fornecedor::Aplipack)
        return m_esteira->comando(QStringLiteral("caixa %1 %2 12 %3").arg(caixa.alfa, caixa.produto, kg));
    return m_esteira->comando(QStringLiteral("caixa %1 %2 12 %3").arg(caixa.produto).arg(caixa.preEtiqueta).arg(kg));
}

bool AlimentadorLinha::comandoEsteira(const QString &linha)
{
    if (!m_esteira)
        return false;
    return linha.isEmpty() || m_esteira->comando(linha);
}

QList<qint64> AlimentadorLinha::preEtiquetasEnviadas() const
{
    QList<qint64> enviadas;
    for (const CaixaAlimentada &caixa : m_caixas.first(m_proxima))
        enviadas << caixa.preEtiqueta;
    return enviadas;
}

bool AlimentadorLinha::escreverFifo(const QByteArray &texto)
{
    QFile fifo(m_fifo);
    return fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && fifo.write(texto) == texto.size();
}

QString AlimentadorLinha::urlPlc() const
{
    return m_plc ? m_plc->url() : QString();
}

QString AlimentadorLinha::certificadoPlc() const
{
    return m_plc ? m_plc->certificado() : QString();
}

} // namespace korva::linha
