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

    // Opens the reader and the station's scale. Without a default scale item, or on a station marked without
    // serial ports, the operator is told so and the thread is not created (AbortoSilencioso).
    void VerificarPerifericos(TThreadLeitura &thread) override;
    // Waits for the next reader text, identifies the box, weighs it and gives the reader text followed by the
    // weight in grams and "g"; a refused box leaves its error in the box.
    QString LeituraEsteira(TThreadLeitura &thread) override;
    void DesconectarThread(TThreadLeitura &thread) override;
    void Encerrar(TThreadLeitura &thread) override;

    // Null until VerificarPerifericos has run.
    PerifericosSerial *perifericos() const { return m_perifericos.get(); }

private:
    QString lerCaixa(TThreadLeitura &thread, const QString &textoLeitor);
    // The pre-label and its line; the error text of the first check that fails.
    QString identificarCaixa(TThreadLeitura &thread, const QString &preEtiqueta);
    // The weight text of the last scale text read in the window, empty when none came.
    QString janelaPesagem(TThreadLeitura &thread);

    std::unique_ptr<PerifericosSerial> m_perifericos;
    // The box's line's weighing window in milliseconds (timeout_pesagem).
    int vLimite = 0;
};

} // namespace korva::station
