#pragma once

#include "ImagemEtiqueta.h"
#include "PlantConfig.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>

class QThread;

namespace korva::painel {

// The last box's label composed again from the plant and drawn: the layout the station takes for the box (its
// order's item, else its product's material), run as a label job that prints to a file of its own with the box's
// number, its ZPL drawn at the printer density of the plant's settings for this machine (8 dots per millimetre
// when it has none). The job and the drawing run on a worker thread of their own with a read-only connection; a
// page's request waits for them at most `esperaMs` and then has the box's data card, and the next request the
// picture. A box whose label cannot be composed (a write the read-only connection refuses before the label is
// sent, a layout missing or inactive, no row for the box) gets no picture, logged once per line.
class ImagemRecomposta final : public ImagemEtiqueta
{
public:
    ImagemRecomposta(const db::PlantConfig &planta, int empresa = 1, int esperaMs = 30);
    ~ImagemRecomposta() override;
    ImagemRecomposta(const ImagemRecomposta &) = delete;
    ImagemRecomposta &operator=(const ImagemRecomposta &) = delete;

    QByteArray png(qint64 linha, const RegistroProducao &ultimaCaixa) override;
    // Starts on a box's picture before a page asks for it.
    void antecipar(qint64 linha, const RegistroProducao &ultimaCaixa);

private:
    struct Pedido
    {
        qint64 linha = 0;
        RegistroProducao caixa;
    };
    bool pronta(qint64 linha, qint64 caixa) const;
    void pedir(qint64 linha, const RegistroProducao &caixa);
    void trabalhar();

    db::PlantConfig m_planta;
    int m_empresa;
    int m_esperaMs;
    std::mutex m_mutex;
    std::condition_variable m_condicao;
    std::deque<Pedido> m_fila; // the newest box of each line only
    QHash<qint64, QPair<qint64, QByteArray>> m_prontas; // line: box id and its PNG (empty: none could be made)
    QSet<qint64> m_linhasRelatadas;
    bool m_parar = false;
    QThread *m_trabalhador = nullptr;
};

} // namespace korva::painel
