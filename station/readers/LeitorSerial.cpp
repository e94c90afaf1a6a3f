#include "LeitorSerial.h"

#include "AbortoSilencioso.h"
#include "AguardarBanco.h"
#include "AvisoPeriferico.h"
#include "ConsultasEstacao.h"
#include "ContextoEstacao.h"
#include "DadosCaixa.h"
#include "ExecucaoEstacao.h"
#include "LeituraNumero.h"
#include "Query.h"
#include "SaidaCiclo.h"

#include <chrono>

namespace korva::station {

using namespace korva::peripherals;

namespace {

using Relogio = UltimoValor::Relogio;

// The read string of a reader text of the wrong length.
const QString leituraInvalida = QString(29, QLatin1Char('0')) + QLatin1Char('g');

// The text a receive field holds now and the count of writes it has seen, read together.
QString textoAtual(const UltimoValor &campo, quint64 &versao)
{
    versao = 0;
    return campo.esperarNovo(std::stop_token(), versao, Relogio::now());
}

// A weight in kilograms, as text, in grams; empty when it is no number.
QString emGramas(const QString &quilos)
{
    long double valor = 0;
    if (!lerNumero(quilos, separadorDecimalLocal(), valor))
        return {};
    return PerifericosSerial::textoDoNumero(valor * 1000);
}

// Closes the weighing window however the weighing ends.
struct JanelaAberta
{
    std::atomic<bool> &ativa;
    explicit JanelaAberta(std::atomic<bool> &a)
        : ativa(a)
    {
        ativa = true;
    }
    ~JanelaAberta() { ativa = false; }
};

} // namespace

LeitorSerial::LeitorSerial(ContextoEstacao &contexto)
    : m_contexto(contexto)
{ }

LeitorSerial::LeitorSerial(ContextoEstacao &contexto, std::unique_ptr<PerifericosSerial> perifericos)
    : m_contexto(contexto)
    , m_perifericos(std::move(perifericos))
    , m_preparados(true)
{ }

void LeitorSerial::VerificarPerifericos(ExecucaoEstacao &execucao)
{
    if (m_preparados)
        return;
    const int empresa = execucao.linha.codigo_empresa;
    const QString &estacao = execucao.nomeEstacao;

    m_perifericos = std::make_unique<PerifericosSerial>(m_contexto);
    PerifericosSerial &perifericos = *m_perifericos;
    perifericos.criarLeitor();
    const QList<BalancasEstacao::Balanca> balancas = BalancasEstacao::balancasPadrao(estacao, empresa);
    if (balancas.isEmpty()) {
        avisar({ QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.") });
        throw AbortoSilencioso();
    }
    perifericos.criarBalanca();
    CarregarParametrizacaoPeriferico(
        empresa, estacao, qint32(balancas.first().ID_PARAMETRO_BALANCA_ITEM), perifericos.parametroPeriferico);
    perifericos.parametrizado = true;
    if (perifericos.parametroPeriferico.TerminalSemPortaSerial != 0) {
        avisar({ QStringLiteral("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique.") });
        throw AbortoSilencioso();
    }
    perifericos.CriaListaBalanca(empresa, estacao);
    perifericos.SetarConfiguracaoLeitor();
    if (perifericos.parametroPeriferico.TipoRotinaBalanca == QLatin1String("G"))
        perifericos.SetarConfiguracaoBalancaGenerica();
    perifericos.pesagemAtiva = false;
    perifericos.SetarConfiguracaoBalanca(balancas.first());
}

QString LeitorSerial::LeituraEsteira(std::stop_token parada, const QString &, DadosCaixa &caixa, SaidaCiclo &saida)
{
    // The reader's field wakes this wait on each packet, and the stop request ends it.
    const QString textoLeitor = aparar(m_contexto.vRetornoComPortLeitor.esperar(parada));
    QString leitura;
    if (!textoLeitor.isEmpty())
        leitura = lerCaixa(parada, textoLeitor, caixa, saida);
    m_perifericos->limparBuffers();
    return leitura;
}

QString LeitorSerial::lerCaixa(std::stop_token parada, const QString &textoLeitor, DadosCaixa &caixa, SaidaCiclo &saida)
{
    if (textoLeitor.size() != TamanhoLeitura) {
        caixa.vERRO = Erros::ERROR_0019(textoLeitor);
        return leituraInvalida;
    }
    QString leitura = textoLeitor;
    caixa.vERRO = ComBanco(parada, saida, [&] { return identificarCaixa(leitura.mid(9, 10), caixa); });
    if (!caixa.vERRO.vazio())
        return leitura;

    const int limite = caixa.leitura.linha ? caixa.leitura.linha->timeout_pesagem : 0;
    const QString peso = emGramas(janelaPesagem(parada, limite, caixa, saida));
    if (peso.isEmpty())
        caixa.vERRO = Erros::ERROR_0002;
    else
        leitura += peso + QLatin1Char('g');
    return leitura;
}

ErroCaixa LeitorSerial::identificarCaixa(const QString &preEtiqueta, DadosCaixa &caixa)
{
    if (preEtiqueta.isEmpty() || preEtiqueta == QLatin1String("0000000000"))
        return Erros::ERROR_0001;

    // A pre-label field that is no number names no box either.
    bool numero = false;
    const qlonglong id = preEtiqueta.toLongLong(&numero);
    if (!numero)
        return Erros::ERROR_0004;
    db::Query query;
    query << "SELECT id_pre_etiqueta, id_linha_producao, amostra, data_coleta_amostra"
          << "  FROM korva_pcp.pre_etiqueta"
          << " WHERE id_pre_etiqueta = :id_pre_etiqueta";
    query.bind(QStringLiteral("id_pre_etiqueta"), id).exec();
    if (!query.next())
        return Erros::ERROR_0004;
    caixa.leitura.vLinhaProducao = query.value(QStringLiteral("id_linha_producao")).toLongLong();

    const QSqlRecord registro = Consultas::linhaProducao(caixa.leitura.vLinhaProducao);
    if (registro.isEmpty())
        return Erros::ERROR_0014;
    caixa.leitura.linha = LinhaProducao::deRegistro(registro);
    caixa.leitura.vEtiquetaOP = caixa.leitura.linha->pre_etiqueta_id_tabela_pcp;
    return {};
}

QString LeitorSerial::janelaPesagem(std::stop_token parada, int limite, DadosCaixa &caixa, SaidaCiclo &saida)
{
    PerifericosSerial &perifericos = *m_perifericos;
    const bool rede = perifericos.parametroPeriferico.balancaComunicacao == QLatin1String("I");
    const UltimoValor &campo = rede ? m_contexto.vRetornossClientBalanca : m_contexto.vRetornoComPortBalanca;

    const JanelaAberta janela(perifericos.pesagemAtiva);
    saida.processando();
    const Relogio::time_point fim = Relogio::now() + std::chrono::milliseconds(std::max(limite, 0));

    QString peso;
    // One pass over a scale text: a network scale's text goes through the interpreter's framing first.
    const auto passo = [&](const QString &recebido) {
        QString texto = aparar(recebido);
        if (rede) {
            perifericos.objBalanca.setUltimaLeituraBalanca(QDateTime::currentDateTime());
            texto = perifericos.objBalanca.geraStringLeitura(recebido);
        }
        if (!texto.isEmpty())
            peso = perifericos.LeituraGenerica(parada, texto, caixa.leitura.Peso_Gravar);
    };

    // The text the scale left before the window, then each one it sends until the window closes. Each text is
    // read once, so the interpreter counts equal readings as the scale sends them; a window of 0 is one pass.
    quint64 versao = 0;
    passo(textoAtual(campo, versao));
    while (Relogio::now() < fim) {
        const quint64 vista = versao;
        const QString recebido = campo.esperarNovo(parada, versao, fim);
        if (versao != vista) {
            passo(recebido);
        } else if (parada.stop_requested()) {
            // Stopped: the last pass sees the weighing closed when the station was stopped by the operator.
            passo(campo.ler());
            break;
        }
    }
    return peso;
}

void LeitorSerial::DesconectarThread()
{
    if (m_perifericos)
        m_perifericos->fechar();
}

void LeitorSerial::Encerrar()
{
    if (m_perifericos)
        m_perifericos->fechar();
}

} // namespace korva::station
