#include "TParametrizacaoPeriferico.h"

#include "Query.h"

#include <QLocale>

#include <cmath>

namespace korva::peripherals {

namespace {

QString maiusculas(const QString &texto)
{
    return QLocale().toUpper(texto);
}

qint32 inteiro(const db::Query &q, const char *coluna)
{
    const QVariant v = q.value(QString::fromLatin1(coluna));
    return v.isNull() ? 0 : v.toInt();
}

double numero(const db::Query &q, const char *coluna)
{
    const QVariant v = q.value(QString::fromLatin1(coluna));
    return v.isNull() ? 0.0 : v.toDouble();
}

// Whole numbers from a decimal column: halves go to the even neighbour.
double inteiroPar(const db::Query &q, const char *coluna)
{
    return std::nearbyint(numero(q, coluna));
}

QString texto(const db::Query &q, const char *coluna)
{
    const QVariant v = q.value(QString::fromLatin1(coluna));
    return v.isNull() ? QString() : v.toString();
}

QVariant identificador(const db::Query &q, const char *coluna)
{
    const QVariant v = q.value(QString::fromLatin1(coluna));
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

} // namespace

TParidadePeriferico paridadeDeTexto(const QString &texto)
{
    const QString valor = maiusculas(texto);
    if (valor == QLatin1String("NENHUM"))
        return ppNenhum;
    if (valor == QLatin1String("PAR"))
        return ppPar;
    if (valor == QStringLiteral("ÍMPAR"))
        return ppImpar;
    if (valor == QLatin1String("MARCA"))
        return ppMarca;
    return ppEspaco;
}

TControleFluxo controleFluxoDeTexto(const QString &texto)
{
    const QString valor = maiusculas(texto);
    if (valor == QLatin1String("HARDWARE"))
        return cfHardware;
    if (valor == QLatin1String("SOFTWARE"))
        return cfSoftware;
    return cfNenhum;
}

void CarregarParametrizacaoPeriferico(
    qint32 codigoEmpresa, const QString &nomeEstacao, qint32 itemBalanca, TParametrizacaoPeriferico &parametro)
{
    parametro = TParametrizacaoPeriferico();

    db::Query q;
    q << "SELECT /*ROTINASBALANCA*/"
      << "       COALESCE(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER,"
      << "       COALESCE(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,"
      << "       COALESCE(B.ROTINA, 'G') ROTINA,"
      << "       COALESCE(PBI.PORTA, P.PORTA) PORTA,"
      << "       COALESCE(PBI.SLEEP, P.SLEEP) SLEEP,"
      << "       COALESCE(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB,"
      << "       COALESCE(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA,"
      << "       COALESCE(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO,"
      << "       COALESCE(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA)"
         " UTILIZA_ESTABILIZACAO_BALANCA,"
      << "       P.UTILIZA_ESTABILIZACAO_BALANCAO,"
      << "       PBI.TAMANHO_BUFFER,"
      << "       COALESCE(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING,"
      << "       COALESCE(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS,"
      << "       COALESCE(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING,"
      << "       COALESCE(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING,"
      << "       COALESCE(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO,"
      << "       COALESCE(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB,"
      << "       COALESCE(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) QUANTIDADE_VERIFICACAO_PESO,"
      << "       COALESCE(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) VARIACAO_VERIFICACAO_PESO,"
      << "       COALESCE(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS,"
      << "       COALESCE(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,"
      << "       COALESCE(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA,"
      << "       COALESCE(PBI.PARIDADE, P.PARIDADE) PARIDADE,"
      << "       COALESCE(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO,"
      << "       COALESCE(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO,"
      << "       P.CASAS_DECIMAIS_ARREDONDA_PESO,"
      << "       P.PORTA_LEITOR, P.TIPO_LEITOR, P.STRING_INICIO_LEITOR, P.STRING_FIM_LEITOR,"
      << "       P.BITS_SEGUNDOS_LEITOR, P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR, P.PARIDADE_LEITOR,"
      << "       P.CONTROLE_FLUXO_LEITOR, P.ENVIAR_FEEDBACK_LEITOR_SERIAL,"
      << "       COALESCE(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,"
      << "       COALESCE(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) POSICAO_INICIO_SEQ_PESAGEM,"
      << "       COALESCE(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM,"
      << "       P.ATIVA_LEITOR_2, P.PORTA_LEITOR_2, P.TIPO_LEITOR_2, P.STRING_INICIO_LEITOR_2,"
      << "       P.STRING_FIM_LEITOR_2, P.BITS_SEGUNDOS_LEITOR_2, P.BITS_DADOS_LEITOR_2, P.BITS_PARADA_LEITOR_2,"
      << "       P.PARIDADE_LEITOR_2, P.CONTROLE_FLUXO_LEITOR_2, P.ENV_FEEDBACK_LEITOR_SERIAL_2,"
      << "       P.TAMANHO_STRING_LEITOR_2,"
      << "       P.PORTA_LEITOR_PH, P.TIPO_LEITOR_PH, P.BITS_SEGUNDOS_LEITOR_PH, P.BITS_DADOS_LEITOR_PH,"
      << "       P.BITS_PARADA_LEITOR_PH, P.PARIDADE_LEITOR_PH, P.CONTROLE_FLUXO_LEITOR_PH, P.UTILIZA_LEITOR_PH,"
      << "       P.STRING_INICIO_LEITOR_PH, P.STRING_FIM_LEITOR_PH, P.TAMANHO_MEDICAO_PH,"
      << "       P.POSICAO_INICIO_MEDICAO_PH, P.NUMERO_DECIMAIS_MEDICAO_PH, P.TAMANHO_STRING_LEITOR_PH,"
      << "       P.USA_SPOOL_IMPRESSAO_ETIQUETA, P.TERMINAL_SEM_PORTA_SERIAL, P.UTILIZA_RFID,"
      << "       P.EQUIP_CLAS_UTILIZA, P.EQUIP_CLAS_CONFIRMACAO_AUTO, P.EQUIP_CLAS_CARC_INI_STR,"
      << "       P.EQUIP_CLAS_CARC_FIM_STR, P.EQUIP_CLAS_PORTA, P.EQUIP_CLAS_BITS_SEGUNDOS, P.EQUIP_CLAS_BITS_DADOS,"
      << "       P.EQUIP_CLAS_BITS_PARADA, P.EQUIP_CLAS_PARIDADE, P.EQUIP_CLAS_CONTROLE_FLUXO,"
      << "       P.EQUIP_CLAS_INICIO_TOUCINHO, P.EQUIP_CLAS_TAMANHO_TOUCINHO, P.EQUIP_CLAS_INICIO_LOMBO,"
      << "       P.EQUIP_CLAS_TAMANHO_LOMBO, P.EQUIP_CLAS_INICIO_PCM, P.EQUIP_CLAS_TAMANHO_PCM,"
      << "       PBI.COMANDO_LEITURA_BALANCA, PBI.PROTOCOLO_CAPTURA_PESO,"
      << "       P.TROCAR_PROD_BALANCA_ZERADA, P.PORTA_IMPRESSORA_1, P.PORTA_IMPRESSORA_2,"
      << "       PBI.COMUNICACAO, PBI.IP, PBI.IP_PORTA, P.TERMINAL_DIF, PBI.DETECTAR_PORTA_SERIAL,"
      << "       PBI.ID_PARAMETRO_BALANCA_ITEM, P.ID_PARAMETRO_BALANCA"
      << "  FROM KORVA_PCP.PARAMETRO_BALANCA P"
      << "  LEFT JOIN KORVA_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA"
      << "  LEFT JOIN KORVA_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA"
      << " WHERE P.ESTACAO = :NOME_ESTACAO"
      << "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    if (itemBalanca != 0) {
        q << "   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA";
    } else {
        // The parameter stays in the statement so that both forms take the same three values.
        q << "   AND COALESCE(PBI.PADRAO, 1) = 1"
          << "   AND :ITEM_BALANCA = :ITEM_BALANCA";
    }
    q.bind(QStringLiteral("NOME_ESTACAO"), nomeEstacao)
        .bind(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa)
        .bind(QStringLiteral("ITEM_BALANCA"), itemBalanca)
        .exec();
    if (!q.next())
        return;

    TParametrizacaoPeriferico &p = parametro;
    p.Parametrizado = true;
    p.ArmazenaBuffer = inteiro(q, "ARMAZENA_BUFFER") == 1;
    p.Balanca = maiusculas(texto(q, "NOME_MODELO_BALANCA"));
    p.TipoRotinaBalanca = maiusculas(texto(q, "ROTINA"));
    p.PortaComunicacao = maiusculas(texto(q, "PORTA"));
    p.TempoEspera = inteiro(q, "SLEEP");
    p.CaracterEstab = texto(q, "CARACTER_ESTAB").left(1);
    p.CaracterOsc = texto(q, "CARACTER_ZERADA").left(1);
    p.MascaraStringPeso = texto(q, "MASCARA_STRING_PESO");
    p.UtilizaEstabilizacaoBalanca = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCA");
    p.UtilizaEstabilizacaoBalancao = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCAO");
    p.TamanhoBuffer = inteiro(q, "TAMANHO_BUFFER");
    p.TamanhoString = inteiro(q, "TAMANHO_STRING");
    p.NumeroDecimais = inteiro(q, "NUMERO_DECIMAIS");
    p.CaracterInicio = inteiro(q, "INICIO_STRING");
    p.CaracterFim = inteiro(q, "FIM_STRING");
    p.PosicoesInicioPeso = inteiro(q, "POSICOES_PESO");
    p.PosicoesInicioEstab = inteiro(q, "POSICOES_ESTAB");
    p.QuantidadeVerificacaoPeso = inteiro(q, "QUANTIDADE_VERIFICACAO_PESO");
    p.VariacaoVerificacaoPeso = inteiroPar(q, "VARIACAO_VERIFICACAO_PESO");
    p.BitsSegundos = inteiro(q, "BITS_SEGUNDOS");
    p.BitsDados = inteiro(q, "BITS_DADOS");
    p.BitsParada = numero(q, "BITS_PARADA");
    p.Paridade = paridadeDeTexto(texto(q, "PARIDADE"));
    p.ControleFluxo = controleFluxoDeTexto(texto(q, "CONTROLE_FLUXO"));
    p.IntervaloPeso = inteiro(q, "INTERVALO_PESO");
    p.PortaComunicacaoLeitor = maiusculas(texto(q, "PORTA_LEITOR"));
    p.TipoLeitor = texto(q, "TIPO_LEITOR");
    p.StringInicioLeitor = texto(q, "STRING_INICIO_LEITOR");
    p.StringFimLeitor = texto(q, "STRING_FIM_LEITOR");
    p.BitsSegundosLeitor = inteiro(q, "BITS_SEGUNDOS_LEITOR");
    p.BitsDadosLeitor = inteiro(q, "BITS_DADOS_LEITOR");
    p.BitsParadaLeitor = numero(q, "BITS_PARADA_LEITOR");
    p.ParidadeLeitor = paridadeDeTexto(texto(q, "PARIDADE_LEITOR"));
    p.ControleFluxoLeitor = controleFluxoDeTexto(texto(q, "CONTROLE_FLUXO_LEITOR"));
    p.EnviarFeedBackLeitorSerial = inteiro(q, "ENVIAR_FEEDBACK_LEITOR_SERIAL");
    p.FormaEnvioPeso = inteiro(q, "FORMA_ENVIO_PESO");
    p.PosicaoInicioIndicadorPesagem = inteiro(q, "POSICAO_INICIO_SEQ_PESAGEM");
    p.TamanhoIndicadorPesagem = inteiro(q, "TAMANHO_SEQ_PESAGEM");
    p.AtivaLeitor2 = inteiro(q, "ATIVA_LEITOR_2");
    p.PortaComunicacaoLeitor2 = maiusculas(texto(q, "PORTA_LEITOR_2"));
    p.TipoLeitor2 = texto(q, "TIPO_LEITOR_2");
    p.StringInicioLeitor2 = texto(q, "STRING_INICIO_LEITOR_2");
    p.StringFimLeitor2 = texto(q, "STRING_FIM_LEITOR_2");
    p.BitsSegundosLeitor2 = inteiro(q, "BITS_SEGUNDOS_LEITOR_2");
    p.BitsDadosLeitor2 = inteiro(q, "BITS_DADOS_LEITOR_2");
    p.BitsParadaLeitor2 = numero(q, "BITS_PARADA_LEITOR_2");
    p.ParidadeLeitor2 = paridadeDeTexto(texto(q, "PARIDADE_LEITOR_2"));
    p.ControleFluxoLeitor2 = controleFluxoDeTexto(texto(q, "CONTROLE_FLUXO_LEITOR_2"));
    p.EnviarFeedBackLeitorSerial2 = inteiro(q, "ENV_FEEDBACK_LEITOR_SERIAL_2");
    p.PortaComunicacaoLeitorPH = maiusculas(texto(q, "PORTA_LEITOR_PH"));
    p.TipoLeitorPH = texto(q, "TIPO_LEITOR_PH");
    p.BitsSegundosLeitorPH = inteiro(q, "BITS_SEGUNDOS_LEITOR_PH");
    p.BitsDadosLeitorPH = inteiro(q, "BITS_DADOS_LEITOR_PH");
    p.BitsParadaLeitorPH = numero(q, "BITS_PARADA_LEITOR_PH");
    p.ParidadeLeitorPH = paridadeDeTexto(texto(q, "PARIDADE_LEITOR_PH"));
    p.ControleFluxoLeitorPH = controleFluxoDeTexto(texto(q, "CONTROLE_FLUXO_LEITOR_PH"));
    p.TerminalPossuiLeitorPH = inteiro(q, "UTILIZA_LEITOR_PH");
    p.StringInicioLeitorPH = texto(q, "STRING_INICIO_LEITOR_PH");
    p.StringFimLeitorPH = texto(q, "STRING_FIM_LEITOR_PH");
    p.TamanhoMedicaoPH = inteiro(q, "TAMANHO_MEDICAO_PH");
    p.PosicaoInicioMedicaoPH = inteiro(q, "POSICAO_INICIO_MEDICAO_PH");
    p.NumeroDecimaisMedicaoPH = inteiro(q, "NUMERO_DECIMAIS_MEDICAO_PH");
    p.UsaSpoolImpressaoEtiqueta = inteiro(q, "USA_SPOOL_IMPRESSAO_ETIQUETA") == 1;
    p.TerminalSemPortaSerial = inteiro(q, "TERMINAL_SEM_PORTA_SERIAL");
    p.utilizaRFID = inteiro(q, "UTILIZA_RFID");
    p.EquipClasConfirmacaoAuto = inteiro(q, "EQUIP_CLAS_CONFIRMACAO_AUTO") == 1;
    p.EquipClasCarcIniStr = texto(q, "EQUIP_CLAS_CARC_INI_STR");
    p.EquipClasCarcFimStr = texto(q, "EQUIP_CLAS_CARC_FIM_STR");
    p.EquipClasPortaComunicacao = maiusculas(texto(q, "EQUIP_CLAS_PORTA"));
    p.EquipClasBitsSegundos = inteiro(q, "EQUIP_CLAS_BITS_SEGUNDOS");
    p.EquipClasBitsDados = inteiro(q, "EQUIP_CLAS_BITS_DADOS");
    p.EquipClasBitsParada = inteiroPar(q, "EQUIP_CLAS_BITS_PARADA");
    p.EquipClasParidade = paridadeDeTexto(texto(q, "EQUIP_CLAS_PARIDADE"));
    p.EquipClasControleFluxo = controleFluxoDeTexto(texto(q, "EQUIP_CLAS_CONTROLE_FLUXO"));
    p.PosicaoInicialToucinho = qint16(inteiro(q, "EQUIP_CLAS_INICIO_TOUCINHO"));
    p.TamanhoToucinho = qint16(inteiro(q, "EQUIP_CLAS_TAMANHO_TOUCINHO"));
    p.PosicaoInicialLombo = qint16(inteiro(q, "EQUIP_CLAS_INICIO_LOMBO"));
    p.TamanhoLombo = qint16(inteiro(q, "EQUIP_CLAS_TAMANHO_LOMBO"));
    p.PosicaoCarneMagra = qint16(inteiro(q, "EQUIP_CLAS_INICIO_PCM"));
    p.TamanhoCarneMagra = qint16(inteiro(q, "EQUIP_CLAS_TAMANHO_PCM"));
    p.ComandoLeituraPrix = qint16(inteiro(q, "COMANDO_LEITURA_BALANCA"));
    p.protocoloBalancaPrix = qint16(inteiro(q, "PROTOCOLO_CAPTURA_PESO"));
    p.trocarProdBalancaZerada = qint16(inteiro(q, "TROCAR_PROD_BALANCA_ZERADA"));
    p.protocoloCapturaPeso = qint16(inteiro(q, "PROTOCOLO_CAPTURA_PESO"));
    p.portaImpressora1 = texto(q, "PORTA_IMPRESSORA_1");
    p.portaImpressora2 = texto(q, "PORTA_IMPRESSORA_2");
    p.balancaComunicacao = texto(q, "COMUNICACAO");
    p.balancaIP = texto(q, "IP");
    p.balancaIpPorta = qint16(inteiro(q, "IP_PORTA"));
    p.terminalDIF = qint16(inteiro(q, "TERMINAL_DIF"));
    p.detectar_porta_serial = qint16(inteiro(q, "DETECTAR_PORTA_SERIAL"));
    p.id_parametro_balanca_item = identificador(q, "ID_PARAMETRO_BALANCA_ITEM");
    p.id_parametro_balanca = identificador(q, "ID_PARAMETRO_BALANCA");
}

} // namespace korva::peripherals
