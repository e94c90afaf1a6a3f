#include "LeitorSerial.h"

#include "AbortoSilencioso.h"
#include "AvisoPeriferico.h"
#include "CatalogoErros.h"
#include "ConsultasEstacao.h"
#include "LeituraNumero.h"
#include "Query.h"
#include "TThreadLeitura.h"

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

} // namespace

void LeitorSerial::VerificarPerifericos(TThreadLeitura &thread)
{
    ContextoEstacao &contexto = thread.contexto();
    thread.vHabilitado_UE = contexto.parametros.ler().value(QStringLiteral("habilitado_ue")).toInt() == 1;
    const int empresa = contexto.linhaAtual.ler().value(QStringLiteral("codigo_empresa")).toInt();
    const QString estacao = contexto.nomeEstacao.ler();

    m_perifericos = std::make_unique<PerifericosSerial>(contexto);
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
    thread.pesagemAtiva = false;
    perifericos.SetarConfiguracaoBalanca(balancas.first());
}

QString LeitorSerial::LeituraEsteira(TThreadLeitura &thread)
{
    // The reader's field wakes this wait on each packet, and the stop request ends it.
    const QString textoLeitor = thread.contexto().vRetornoComPortLeitor.esperar(thread.parada()).trimmed();
    QString leitura;
    if (!textoLeitor.isEmpty())
        leitura = lerCaixa(thread, textoLeitor);
    m_perifericos->limparBuffers();
    return leitura;
}

QString LeitorSerial::lerCaixa(TThreadLeitura &thread, const QString &textoLeitor)
{
    DadosCaixa &caixa = thread.caixa;
    if (textoLeitor.size() != TamanhoLeitura) {
        caixa.vERRO = Erros::ERROR_0019(textoLeitor);
        return leituraInvalida;
    }
    QString leitura = textoLeitor;
    caixa.vERRO = identificarCaixa(thread, leitura.mid(9, 10));
    if (!caixa.vERRO.isEmpty())
        return leitura;

    const QString peso = emGramas(janelaPesagem(thread));
    thread.pesagemAtiva = false;
    if (peso.isEmpty())
        caixa.vERRO = Erros::ERROR_0002;
    else
        leitura += peso + QLatin1Char('g');
    return leitura;
}

QString LeitorSerial::identificarCaixa(TThreadLeitura &thread, const QString &preEtiqueta)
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
    thread.caixa.vLinhaProducao = query.value(QStringLiteral("id_linha_producao")).toLongLong();

    const QSqlRecord linha = Consultas::linhaProducao(thread.caixa.vLinhaProducao);
    if (linha.isEmpty())
        return Erros::ERROR_0014;
    vLimite = linha.value(QStringLiteral("timeout_pesagem")).toInt();
    thread.vImprimiEtiquetaErro = linha.value(QStringLiteral("imprime_etiqueta_erro")).toInt();
    thread.vEtiquetaOP = linha.value(QStringLiteral("pre_etiqueta_id_tabela_pcp")).toInt();
    return {};
}

QString LeitorSerial::janelaPesagem(TThreadLeitura &thread)
{
    PerifericosSerial &perifericos = *m_perifericos;
    ContextoEstacao &contexto = thread.contexto();
    const bool rede = perifericos.parametroPeriferico.balancaComunicacao == QLatin1String("I");
    const UltimoValor &campo = rede ? contexto.vRetornossClientBalanca : contexto.vRetornoComPortBalanca;

    thread.pesagemAtiva = true;
    thread.enfileirarSincronizar();
    const Relogio::time_point fim = Relogio::now() + std::chrono::milliseconds(std::max(vLimite, 0));

    QString peso;
    // One pass over a scale text: a network scale's text goes through the interpreter's framing first.
    const auto passo = [&](const QString &recebido) {
        QString texto = recebido.trimmed();
        if (rede) {
            perifericos.objBalanca.setUltimaLeituraBalanca(QDateTime::currentDateTime());
            texto = perifericos.objBalanca.geraStringLeitura(recebido);
        }
        if (!texto.isEmpty())
            peso = perifericos.LeituraGenerica(thread, texto);
    };

    // The text the scale left before the window, then each one it sends until the window closes. Each text is
    // read once, so the interpreter counts equal readings as the scale sends them; a window of 0 is one pass.
    quint64 versao = 0;
    passo(textoAtual(campo, versao));
    while (Relogio::now() < fim) {
        const quint64 vista = versao;
        const QString recebido = campo.esperarNovo(thread.parada(), versao, fim);
        if (versao != vista) {
            passo(recebido);
        } else if (thread.paradaSolicitada()) {
            // Stopped: the last pass sees the weighing closed when the station was stopped by the operator.
            passo(campo.ler());
            break;
        }
    }
    return peso;
}

void LeitorSerial::DesconectarThread(TThreadLeitura &)
{
    if (m_perifericos)
        m_perifericos->fechar();
}

void LeitorSerial::Encerrar(TThreadLeitura &)
{
    if (m_perifericos)
        m_perifericos->fechar();
}

} // namespace korva::station
