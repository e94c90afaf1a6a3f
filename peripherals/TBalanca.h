#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace korva::peripherals {

// Turns the raw text a scale sends into a weight and a stable/unstable verdict, keeping the state that spans
// readings: the last accepted weight, the counters of equal readings and the stream buffer of a network scale.
// Owned by one reading thread; no locks. Never throws: malformed frames keep the previous weight and stability,
// and StringProcessada tells a usable reading.
class TBalanca
{
public:
    TBalanca() = default;

    // One frame as text.
    void processarString(const QVariant &stringBalanca);
    // Appends text received from a network scale and gives the next complete frame, or empty text.
    QString geraStringLeitura(const QString &str);

    long double Peso() const { return FPeso; }
    // What geraStringLeitura holds between calls.
    QString StringSerial() const { return FStringSerial; }
    bool PesoEstavel() const { return FPesoEstavel; }

    qint16 PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
    void setPosicaoCaracterEstabilizacao(qint16 v) { FPosicaoCaracterEstabilizacao = v; }
    QString CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
    void setCaracterPesoEstavel(const QString &v) { FCaracterPesoEstavel = v; }
    qint16 PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
    void setPosicaoInicioPeso(qint16 v) { FPosicaoInicioPeso = v; }
    qint16 TamanhoPeso() const { return FTamanhoPeso; }
    void setTamanhoPeso(qint16 v) { FTamanhoPeso = v; }
    qint16 CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
    void setCasasDecimaisPeso(qint16 v) { FCasasDecimaisPeso = v; }
    qint16 UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
    void setUtilizaEstabilizacaoBalanca(qint16 v) { FUtilizaEstabilizacaoBalanca = v; }
    qint16 QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
    void setQuantidadeVerificacoesPeso(qint16 v) { FQuantidadeVerificacoesPeso = v; }
    bool StringProcessada() const { return FStringProcessada; }
    void setStringProcessada(bool v) { FStringProcessada = v; }
    bool UtilizaProtocoloPrt1() const { return FUtilizaProtocoloPrt1; }
    void setUtilizaProtocoloPrt1(bool v) { FUtilizaProtocoloPrt1 = v; }
    qint16 ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
    void setProtocoloCapturaPeso(qint16 v) { FProtocoloCapturaPeso = v; }
    qint32 CaracterInicioString() const { return FCaracterInicioString; }
    void setCaracterInicioString(qint32 v) { FCaracterInicioString = v; }
    QDateTime UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void setUltimaLeituraBalanca(const QDateTime &v) { FUltimaLeituraBalanca = v; }
    qint16 TamanhoBuffer() const { return FTamanhoBuffer; }
    void setTamanhoBuffer(qint16 v) { FTamanhoBuffer = v; }
    qint16 FormaEnvioPeso() const { return FFormaEnvioPeso; }
    void setFormaEnvioPeso(qint16 v) { FFormaEnvioPeso = v; }
    qint16 PosicaoInicioIndicadorPesagem() const { return FPosicaoInicioIndicadorPesagem; }
    void setPosicaoInicioIndicadorPesagem(qint16 v) { FPosicaoInicioIndicadorPesagem = v; }
    qint16 TamanhoIndicadorPesagem() const { return FTamanhoIndicadorPesagem; }
    void setTamanhoIndicadorPesagem(qint16 v) { FTamanhoIndicadorPesagem = v; }

    // Consecutive readings equal to the last accepted weight.
    qint32 QuantidadeVezesPesoVerificado = 0;
    // Consecutive equal readings in the confirmation of capture protocol 2.
    qint32 QuantidadeChecagemPeso = 0;
    // Last weighing sequence number seen.
    long double vSeqPesagemAnterior = 0;

private:
    void manterAnterior();
    // The digit test shared by the weight and the sequence indicator: F loses its first comma and first point;
    // false when anything but digits, blanks and one more point is left.
    static bool passaTesteDigitos(QString &campo);
    long double ExtrairPeso(const QString &s, bool &falhou) const;
    QString CaracterEstavelLido(const QString &s) const;
    long double FatorDecimais() const;
    long double ExtrairSequenciaPesagem(const QString &s);
    long double ExtrairPesoProtocolo2(const QString &s, bool &falhou);
    static QString SomenteDigitos(const QString &s);

    qint16 FPosicaoCaracterEstabilizacao = 0;
    QString FCaracterPesoEstavel;
    qint16 FPosicaoInicioPeso = 0;
    qint16 FTamanhoPeso = 0;
    qint16 FCasasDecimaisPeso = 0;
    qint16 FUtilizaEstabilizacaoBalanca = 0;
    qint16 FQuantidadeVerificacoesPeso = 0;
    long double FPesoAnterior = 0;
    long double FPesoAnteriorChecagem = 0;
    long double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    bool FPesoEstavelAnterior = false;
    bool FUtilizaProtocoloPrt1 = false;
    qint16 FProtocoloCapturaPeso = 0;
    QString FStringSerial;
    qint32 FCaracterInicioString = 0;
    QDateTime FUltimaLeituraBalanca;
    qint16 FTamanhoBuffer = 0;
    qint16 FFormaEnvioPeso = 0;
    qint16 FPosicaoInicioIndicadorPesagem = 0;
    qint16 FTamanhoIndicadorPesagem = 0;
};

} // namespace korva::peripherals
