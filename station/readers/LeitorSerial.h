#pragma once

#include "LeitorCaixa.h"
#include "PerifericosSerial.h"

#include <memory>

namespace korva::station {

// The box reader of a station without conveyor: the operator's bar-code reader gives the box's pre-label text
// and the station's scale its weight, taken within the line's weighing window.
class LeitorSerial : public LeitorCaixa
{
public:
    // Length of a reader text: product code, pre-label, markers, pieces and the separator of the read string.
    static constexpr qsizetype TamanhoLeitura = 25;

    explicit LeitorSerial(ContextoEstacao &contexto);
    // With peripherals already prepared (links attached, parameters set): VerificarPerifericos opens nothing.
    LeitorSerial(ContextoEstacao &contexto, std::unique_ptr<PerifericosSerial> perifericos);

    // Opens the reader and the station's scale. Without a default scale item, or on a station marked without
    // serial ports, the operator is told so and the thread is not created (AbortoSilencioso).
    void VerificarPerifericos(ExecucaoEstacao &execucao) override;
    // Waits for the next reader text, identifies the box, weighs it and gives the reader text followed by the
    // weight in grams and "g"; a refused box leaves its error in the box.
    QString LeituraEsteira(
        std::stop_token parada, const QString &anterior, DadosCaixa &caixa, SaidaCiclo &saida) override;
    void DesconectarThread() override;
    void Encerrar() override;

    // Null until VerificarPerifericos has run.
    PerifericosSerial *perifericos() const { return m_perifericos.get(); }

private:
    QString lerCaixa(std::stop_token parada, const QString &textoLeitor, DadosCaixa &caixa, SaidaCiclo &saida);
    // The pre-label and its line; the error of the first check that fails.
    ErroCaixa identificarCaixa(const QString &preEtiqueta, DadosCaixa &caixa);
    // The weight text of the last scale text read in the window, empty when none came.
    QString janelaPesagem(std::stop_token parada, int limite, DadosCaixa &caixa, SaidaCiclo &saida);

    ContextoEstacao &m_contexto;
    std::unique_ptr<PerifericosSerial> m_perifericos;
    bool m_preparados = false;
};

} // namespace korva::station
