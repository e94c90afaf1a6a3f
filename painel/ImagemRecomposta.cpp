#include "ImagemRecomposta.h"

#include "Aliases.h"
#include "CommonRoutines.h"
#include "ComporEtiqueta.h"
#include "Connection.h"
#include "ConsultasOrdem.h"
#include "Error.h"
#include "MensagemEtiqueta.h"
#include "RenderizadorZpl.h"
#include "Session.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>
#include <QThread>

#include <chrono>

Q_LOGGING_CATEGORY(lcImagem, "korva.painel.etiqueta", QtInfoMsg)

namespace korva::painel {

namespace {

const QString conexao = QStringLiteral("painel-etiqueta");

// The layout the station takes for the box: its order's item, else its product's material.
double layoutDaCaixa(const RegistroProducao &caixa)
{
    std::optional<QPair<QVariant, QVariant>> layout;
    if (!caixa.ordem.isNull())
        layout = station::Consultas::Q_Layout_Ordem(false, caixa.codigoProduto, caixa.ordem.toLongLong());
    if (!layout)
        layout = station::Consultas::Q_Layout(caixa.codigoProduto);
    if (!layout || layout->first.isNull())
        throw Error(QStringLiteral("no label layout for product ") + caixa.codigoProduto);
    if (!layout->second.isNull() && layout->second.toInt() == 0)
        throw Error(QStringLiteral("layout ") + layout->first.toString() + QStringLiteral(" is inactive"));
    return layout->first.toDouble();
}

// The box's label as a PNG; throws with the reason when there is none. `mensagens` holds what the job said.
QByteArray comporPng(const RegistroProducao &caixa, qint64 linha, int empresa, const QStringList &mensagens)
{
    labels::TEtiqueta etq;
    etq.imprimeTesteira = true;
    etq.qtdEtiquetas = 1;
    etq.idLayoutImpressao = layoutDaCaixa(caixa);
    // A box without a number would be numbered anew: a sequence, refused here, and not this box's label.
    if (caixa.numeroCaixa.trimmed().isEmpty())
        throw Error(QStringLiteral("the box has no number"));
    etq.numeroCaixa = caixa.numeroCaixa;
    etq.idLinhaProducao = linha;
    etq.codigoEmpresa = empresa;
    etq.idIdioma = 1;
    etq.codigoProduto = caixa.codigoProduto;
    etq.pesoLiquido = caixa.peso;
    etq.idTabelaPcp = caixa.ordem;
    etq.dataProducao = etq.dataImpressa = caixa.quando;
    etq.nomeTerminal = db::NomeEstacao();
    const labels::EtiquetaComposta composta = labels::comporEtiqueta(etq);
    // The job's last step, the layout's use date, is a write the connection refuses after the label was sent:
    // what was sent is the whole label.
    if (composta.enviadas.isEmpty())
        throw Error(!composta.resultado.falha.isEmpty() ? composta.resultado.falha
                : !mensagens.isEmpty()                  ? mensagens.first()
                                                        : QStringLiteral("the layout sent no ZPL label"));
    const labels::EtiquetaEnviada &primeira = composta.enviadas.first();
    const QImage imagem = zpl::render(primeira.texto.toUtf8(), primeira.dpmm);
    if (imagem.isNull())
        throw Error(QStringLiteral("the label's ZPL holds no label"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!imagem.save(&buffer, "PNG"))
        throw Error(QStringLiteral("the picture could not be encoded"));
    return png;
}

} // namespace

ImagemRecomposta::ImagemRecomposta(const db::PlantConfig &planta, int empresa, int esperaMs)
    : m_planta(planta)
    , m_empresa(empresa)
    , m_esperaMs(esperaMs)
{
    m_trabalhador = QThread::create([this] { trabalhar(); });
    m_trabalhador->setObjectName(QStringLiteral("painel-etiqueta"));
    m_trabalhador->start();
}

ImagemRecomposta::~ImagemRecomposta()
{
    {
        std::lock_guard trava(m_mutex);
        m_parar = true;
    }
    m_condicao.notify_all();
    m_trabalhador->wait();
    delete m_trabalhador;
}

bool ImagemRecomposta::pronta(qint64 linha, qint64 caixa) const
{
    const auto it = m_prontas.constFind(linha);
    return it != m_prontas.constEnd() && it->first == caixa;
}

void ImagemRecomposta::pedir(qint64 linha, const RegistroProducao &caixa)
{
    if (pronta(linha, caixa.id))
        return;
    for (Pedido &pedido : m_fila) {
        if (pedido.linha == linha) {
            pedido.caixa = caixa;
            return;
        }
    }
    m_fila.push_back({ linha, caixa });
    m_condicao.notify_all();
}

void ImagemRecomposta::antecipar(qint64 linha, const RegistroProducao &ultimaCaixa)
{
    std::lock_guard trava(m_mutex);
    pedir(linha, ultimaCaixa);
}

QByteArray ImagemRecomposta::png(qint64 linha, const RegistroProducao &ultimaCaixa)
{
    std::unique_lock trava(m_mutex);
    pedir(linha, ultimaCaixa);
    m_condicao.wait_for(trava, std::chrono::milliseconds(m_esperaMs), [&] { return pronta(linha, ultimaCaixa.id); });
    return pronta(linha, ultimaCaixa.id) ? m_prontas.value(linha).second : QByteArray();
}

void ImagemRecomposta::trabalhar()
{
    // Only this thread runs label jobs in the service: what they say is kept as the reason of a failure.
    QStringList mensagens;
    const labels::ExibidorMensagem anterior = labels::instalarExibidorMensagem(
        [&mensagens](const labels::MensagemEtiqueta &m) { mensagens.append(m.texto.simplified()); });
    bool conectado = false;
    const auto desconectar = [&conectado] {
        if (!conectado)
            return;
        db::Aliases::release(db::DataBase);
        db::closePlant(conexao);
        conectado = false;
    };
    std::unique_lock trava(m_mutex);
    while (true) {
        m_condicao.wait(trava, [this] { return m_parar || !m_fila.empty(); });
        if (m_parar)
            break;
        const Pedido pedido = m_fila.front();
        m_fila.pop_front();
        // Asked again while it was being made.
        if (pronta(pedido.linha, pedido.caixa.id))
            continue;
        trava.unlock();
        QElapsedTimer tempo;
        tempo.start();
        QByteArray png;
        QString motivo;
        mensagens.clear();
        try {
            if (!conectado) {
                // The job's statements name the module's alias; bound here, they run on this connection only.
                QSqlDatabase db = db::openPlantReadOnly(m_planta, conexao);
                conectado = true;
                db::setUpSession(db, m_empresa, qEnvironmentVariable("KORVA_ROLE_PASSWORD"));
                db::Aliases::adopt(db::DataBase, db);
            }
            png = comporPng(pedido.caixa, pedido.linha, m_empresa, mensagens);
        } catch (const std::exception &e) {
            motivo = messageOf(e);
            // A connection that failed once is opened again for the next box (the server may have dropped it).
            desconectar();
        }
        qCDebug(lcImagem) << "line" << pedido.linha << "box" << pedido.caixa.id << "composed in" << tempo.elapsed()
                          << "ms," << png.size() << "bytes";
        trava.lock();
        m_prontas.insert(pedido.linha, { pedido.caixa.id, png });
        if (png.isEmpty() && !m_linhasRelatadas.contains(pedido.linha)) {
            m_linhasRelatadas.insert(pedido.linha);
            qCInfo(lcImagem).noquote() << "line" << pedido.linha << "box" << pedido.caixa.numeroCaixa
                                       << "has no label picture (the page shows its data):" << motivo;
        } else if (!png.isEmpty()) {
            m_linhasRelatadas.remove(pedido.linha);
        }
        m_condicao.notify_all();
    }
    trava.unlock();
    desconectar();
    labels::instalarExibidorMensagem(anterior);
}

} // namespace korva::painel
