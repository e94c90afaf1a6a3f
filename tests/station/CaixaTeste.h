#pragma once

#include "CicloCaixa.h"
#include "ContextoEstacao.h"
#include "EstacaoTeste.h"
#include "ExecucaoEstacao.h"
#include "PlantConfig.h"
#include "SaidaCiclo.h"
#include "SepararLote.h"
#include "TestPlant.h"

#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

namespace korva::test {

// What prepararCaixas adds to the station fixture (prepararEstacao), by id.
namespace Caixas {
// Line 10 (serial, company 1, factory code 7) has today's order 100; line 20 takes the order from the pre-label
// (order 200); line 30 is an "I" line (priority only); line 40 re-labels ("RE").
constexpr qint64 LinhaPreEtiqueta = 20;
constexpr qint64 LinhaI = 30;
constexpr qint64 LinhaRE = 40;
constexpr qint64 OrdemDoDia = 100;
constexpr qint64 OrdemDaPreEtiqueta = 200;
// Items of order 100: product 123 (0.5 to 1 kg, 1 to 40 pieces, 1000 units), 200 (gross 20 kg, limits from it,
// a 0.5 kg box), 300 (standard weight "A", 10 kg), 400 (standard weight "V", 10 kg ± 0.2), 500 ("CCO" with a
// hook: trolley 2.5 of its own), 600 (plastic wrap of 0.015 kg a piece in a 0.45 kg box).
constexpr qint64 Item123 = 1001;
constexpr qint64 Item200 = 1002;
// Free pre-labels: 1001 to 1200 on line 10, 2001 to 2050 on line 20 (order 200), 2051 on line 20 without order,
// 3001 to 3020 on line 30, 4001 to 4020 on line 40; 1301 on the inactive line 13; samples 1302 (not collected) and
// 1303 (collected) on line 10.
} // namespace Caixas

// Orders, products and pre-labels of the box checks on top of the station fixture, on "Data_Base".
void prepararCaixas();
// A new plant on the engine, bound to "Data_Base", with the box checks' rows (prepararCaixas); null when the
// engine's test server does not answer.
std::unique_ptr<TestPlant> plantaDeCaixas(db::Engine engine);
// The same, on a plant that already has the station fixture.
void acrescentarCaixas();

// A read string: product code, pre-label, markers "11", pieces, "%" and the weight in grams followed by "g".
QString leitura(qint64 produto, qint64 preEtiqueta, int pecas, const QString &gramas);

// The engines to test on, by name: "sqlite", and "postgresql" when its test server answers.
QList<QPair<QString, int>> motores();

// Boxes the station recorded (the fixture's own box 500 and the tests' hand-made ones aside).
qsizetype caixasGravadas();

// Rows of a select on "Data_Base" as lower-case column -> value.
QList<QVariantMap> linhas(const QString &sql, const QVariantMap &valores = {});
QVariantMap linha(const QString &sql, const QVariantMap &valores = {});

// A trigger that fails the insert of the success row "Gerado Lote Entrada" (installed), or its removal.
void falhaAposGravar(db::Engine engine, bool instalar);

// The label printer of the station's good boxes: a file in a folder of its own, which each label overwrites.
class ImpressoraArquivo
{
public:
    QString porta() const { return m_pasta.filePath(QStringLiteral("impressora.prn")); }
    // What the last label sent; empty when none came.
    QByteArray impresso() const;

private:
    QTemporaryDir m_pasta;
};

// Points the station's peripheral parameters (as the window holds them) at a printer port.
void apontarImpressora(station::ContextoEstacao &contexto, const QString &porta);

// Label workers keep a connection of their own to the plant: they end before it goes, and the pool opens again.
void encerrarEtiquetas();

// Records what the cycle asks of the window.
class SaidaGravada : public station::SaidaCiclo
{
public:
    void aguardando() override { ++m_aguardando; }
    void processando() override { }
    void recarregarGrade() override { ++m_recargas; }
    void log(const QString &mensagem) override;
    bool etiquetaErro(const station::DadosCaixa &, int quantidade, const QString &numeroCaixa, double idioma) override;
    QStringList logs() const;
    QStringList etiquetas() const;
    int recargas() const { return m_recargas; }

private:
    mutable QMutex m_mutex;
    QStringList m_logs;
    QStringList m_etiquetas;
    std::atomic<int> m_aguardando { 0 };
    std::atomic<int> m_recargas { 0 };
};

// The station's own box cycle run on the calling thread, one reading at a time, with a scripted reader: what a
// reading thread does with each box, without the thread.
class EstacaoSincrona
{
public:
    // The run of the window's line (a line of the user's list, or "TODAS"), with the given supplier.
    // The lots' sample positions are drawn by `sorteio` when given, else from the clock.
    explicit EstacaoSincrona(
        qint64 linha = Linhas::Serial, const QString &fornecedor = {}, station::Sorteio sorteio = {});

    // One box through the whole cycle; an unexpected failure is handled as the thread handles it (ERROR_9999 row)
    // and its message returned in falha.
    station::DadosCaixa ler(const QString &texto, QString *falha = nullptr);

    station::ExecucaoEstacao execucao;
    std::shared_ptr<station::ContextoEstacao> contexto = std::make_shared<station::ContextoEstacao>();
    std::shared_ptr<Roteiro> roteiro = std::make_shared<Roteiro>();
    SaidaGravada saida;
    // Where its good boxes' labels go.
    ImpressoraArquivo impressora;

private:
    LeitorRoteiro m_leitor { roteiro };
    std::unique_ptr<station::ProcessadorCaixa> m_processador;
    std::unique_ptr<station::CicloCaixa> m_ciclo;
};

} // namespace korva::test
