#include "TBalanca.h"

#include "LeituraNumero.h"

#include <cmath>
#include <limits>

namespace korva::peripherals {

namespace {

// Positions and lengths come from configuration and are 1-based: a position before the text counts as its
// start, a length of zero or less gives nothing, a length past the end gives what there is.
QString copiar(const QString &texto, qsizetype posicao, qsizetype quantidade)
{
    if (posicao < 1)
        posicao = 1;
    if (quantidade <= 0 || posicao > texto.size())
        return {};
    return texto.mid(posicao - 1, quantidade);
}

void excluir(QString &texto, qsizetype posicao, qsizetype quantidade)
{
    if (posicao < 1 || posicao > texto.size() || quantidade <= 0)
        return;
    texto.remove(posicao - 1, quantidade);
}

void excluirPrimeiro(QString &texto, QChar caractere)
{
    const qsizetype posicao = texto.indexOf(caractere);
    if (posicao >= 0)
        texto.remove(posicao, 1);
}

QString semCrLf(const QString &texto)
{
    QString limpo = texto;
    limpo.remove(QLatin1Char('\r'));
    limpo.remove(QLatin1Char('\n'));
    return limpo;
}

bool digito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Counters wrap rather than overflow, as 32-bit counters of a long-running station do.
void contar(qint32 &contador)
{
    contador = qint32(quint32(contador) + 1u);
}

} // namespace

void TBalanca::manterAnterior()
{
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
}

QString TBalanca::SomenteDigitos(const QString &s)
{
    QString digitos;
    digitos.reserve(s.size());
    for (const QChar c : s) {
        if (digito(c))
            digitos.append(c);
    }
    return digitos;
}

bool TBalanca::passaTesteDigitos(QString &campo)
{
    excluirPrimeiro(campo, QLatin1Char(','));
    excluirPrimeiro(campo, QLatin1Char('.'));
    QString comparacao = campo;
    excluirPrimeiro(comparacao, QLatin1Char('.'));
    comparacao.remove(QLatin1Char(' '));
    return SomenteDigitos(campo) == comparacao;
}

long double TBalanca::FatorDecimais() const
{
    return std::pow(10.0L, static_cast<long double>(FCasasDecimaisPeso));
}

QString TBalanca::CaracterEstavelLido(const QString &s) const
{
    if (FPosicaoCaracterEstabilizacao < 1 || FPosicaoCaracterEstabilizacao > s.size())
        return {};
    return s.mid(FPosicaoCaracterEstabilizacao - 1, 1);
}

long double TBalanca::ExtrairPeso(const QString &s, bool &falhou) const
{
    // A field that fails the digit test or cannot be read is no reading: it must neither count as a repetition of
    // the weight before it nor lend that weight its own stability mark.
    QString campo = copiar(semCrLf(s), FPosicaoInicioPeso, FTamanhoPeso);
    long double valor = 0;
    if (!passaTesteDigitos(campo) || !lerNumero(campo, separadorDecimalLocal(), valor)) {
        falhou = true;
        return FPesoAnterior;
    }
    const long double fator = FatorDecimais();
    const long double peso = valor / fator;
    // Only an absurd number of decimal places gets here: the division cannot give a weight.
    if (!std::isfinite(fator) || fator == 0 || !std::isfinite(peso)) {
        falhou = true;
        return 0;
    }
    return peso;
}

long double TBalanca::ExtrairSequenciaPesagem(const QString &s)
{
    const QString texto = semCrLf(s);
    const QString resto = copiar(texto, FPosicaoInicioIndicadorPesagem, texto.size());
    FTamanhoIndicadorPesagem = qint16(resto.indexOf(QLatin1Char(' ')) + 1);
    // The weight field follows the indicator's blank, whatever position was configured.
    FPosicaoInicioPeso = qint16(FPosicaoInicioIndicadorPesagem + FTamanhoIndicadorPesagem);
    QString campo = copiar(texto, FPosicaoInicioIndicadorPesagem, FTamanhoIndicadorPesagem);
    if (!passaTesteDigitos(campo))
        return vSeqPesagemAnterior;
    long double valor = 0;
    if (!lerNumero(campo, separadorDecimalLocal(), valor))
        return vSeqPesagemAnterior;
    return valor;
}

long double TBalanca::ExtrairPesoProtocolo2(const QString &s, bool &falhou)
{
    const QChar separador = separadorDecimalLocal();
    QString texto = semCrLf(s);
    excluirPrimeiro(texto, QLatin1Char('['));
    excluirPrimeiro(texto, QLatin1Char(']'));
    texto.replace(QLatin1Char('.'), separador);
    if (texto.isEmpty()) {
        falhou = true;
        return 0;
    }
    const QChar primeiro = texto.at(0);
    // "U" in front marks an unstable weight.
    FPesoEstavel = primeiro == QLatin1Char('-') || digito(primeiro);
    if (primeiro == QLatin1Char('U'))
        texto.remove(0, 1);
    long double valor = 0;
    if (!lerNumero(texto, separador, valor)) {
        falhou = true;
        return FPesoAnterior;
    }
    if (valor == FPesoAnterior)
        contar(QuantidadeVezesPesoVerificado);
    else
        QuantidadeVezesPesoVerificado = 0;
    if (FUtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado < FQuantidadeVerificacoesPeso)
        FPesoEstavel = false;
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    FPesoAnterior = FPeso;
    return valor;
}

void TBalanca::processarString(const QVariant &stringBalanca)
{
    try {
        FStringProcessada = false;
        QString s = stringBalanca.toString();

        const int tamanho = FTamanhoBuffer;
        if (tamanho > 0 && s.size() > tamanho) {
            s.truncate(tamanho);
        } else if (tamanho > 0 && s.size() < tamanho) {
            manterAnterior();
            return;
        }

        if (FFormaEnvioPeso == 1) {
            // A new weighing sequence number starts a new box: the scale is taken as emptied.
            const long double sequencia = ExtrairSequenciaPesagem(s);
            if (sequencia != vSeqPesagemAnterior) {
                FPesoAnterior = FPeso;
                FPesoEstavel = true;
                FPeso = 0;
                QuantidadeVezesPesoVerificado = 0;
                FStringProcessada = true;
                vSeqPesagemAnterior = sequencia;
                return;
            }
        }

        const bool protocolo2 = FProtocoloCapturaPeso == 2;
        if (protocolo2) {
            // A bracketed frame: one "[", one "]", at most one point and an unstable mark only in front.
            QString copia = s;
            excluirPrimeiro(copia, QLatin1Char('['));
            excluirPrimeiro(copia, QLatin1Char(']'));
            if (copia.contains(QLatin1Char('[')) || copia.contains(QLatin1Char(']'))) {
                manterAnterior();
                return;
            }
            excluirPrimeiro(copia, QLatin1Char('.'));
            if (copia.contains(QLatin1Char('.')) || copia.indexOf(QLatin1Char('U')) >= 1) {
                manterAnterior();
                return;
            }
            excluirPrimeiro(copia, QLatin1Char('U'));
            if (copia.contains(QLatin1Char('U'))) {
                manterAnterior();
                return;
            }
            FStringProcessada = true;
        }

        bool falhou = false;
        if (protocolo2) {
            const long double peso = ExtrairPesoProtocolo2(s, falhou);
            if (falhou) {
                FStringProcessada = false;
                manterAnterior();
                return;
            }
            FPeso = peso;
        } else {
            const long double peso = ExtrairPeso(s, falhou);
            if (falhou) {
                manterAnterior();
                return;
            }
            FPeso = peso;
            if (FPeso == FPesoAnterior)
                contar(QuantidadeVezesPesoVerificado);
            else
                QuantidadeVezesPesoVerificado = 0;

            bool estavel = false;
            if (FFormaEnvioPeso == 1)
                estavel = true;
            else if (FUtilizaEstabilizacaoBalanca == 1 && CaracterEstavelLido(s) == FCaracterPesoEstavel)
                estavel = true;
            else if (FUtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso)
                estavel = true;
            if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
                estavel = false;
            if (FUtilizaProtocoloPrt1)
                estavel = true;
            FPesoEstavel = estavel;
            FPesoAnterior = FPeso;
            FPesoEstavelAnterior = FPesoEstavel;
        }

        if (protocolo2) {
            // Two repetitions of the same reading confirm it.
            if (FPeso == FPesoAnteriorChecagem)
                contar(QuantidadeChecagemPeso);
            else
                QuantidadeChecagemPeso = 0;
            FPesoAnteriorChecagem = FPeso;
            if (QuantidadeChecagemPeso >= 2) {
                FStringProcessada = true;
            } else {
                FPeso = FPesoAnterior;
                FPesoEstavelAnterior = FPesoEstavel;
                FStringProcessada = false;
            }
        } else {
            FStringProcessada = true;
        }
    } catch (...) {
        // Only running out of memory can get here; a reading must never end the reading thread.
        FStringProcessada = false;
        manterAnterior();
    }
}

QString TBalanca::geraStringLeitura(const QString &str)
{
    try {
        const int tamanho = FTamanhoBuffer == 0 ? 25 : FTamanhoBuffer;
        FStringSerial.append(str);
        if (FStringSerial.size() < tamanho)
            return {};

        QString quadro;
        qsizetype inicio = -1;
        for (qsizetype i = 0; i < FStringSerial.size(); ++i) {
            if (FStringSerial.at(i).unicode() == FCaracterInicioString) {
                inicio = i + 1;
                break;
            }
        }
        if (inicio > 0) {
            const QString candidato = copiar(FStringSerial, inicio + 1, tamanho);
            if (candidato.size() < tamanho) {
                // The frame is not complete yet: keep it from its start character on.
                excluir(FStringSerial, 1, inicio - 1);
            } else {
                quadro = candidato;
                excluir(FStringSerial, 1, inicio + tamanho);
            }
        }
        if (FStringSerial.size() > 200)
            FStringSerial.remove(0, FStringSerial.size() - 200);
        return quadro;
    } catch (...) {
        FStringSerial.clear();
        return {};
    }
}

} // namespace korva::peripherals
