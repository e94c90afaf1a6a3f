#include "UltimaEtiqueta.h"

#include "EtiquetaEnviada.h"
#include "RenderizadorZpl.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QThreadPool>

#include <optional>

Q_LOGGING_CATEGORY(lcUltimaEtiqueta, "korva.station.label_picture")

namespace korva::station {

struct UltimaEtiqueta::Nucleo
{
    struct Pedido
    {
        QString zpl;
        int dpmm = 8;
    };

    QMutex mutex;
    std::optional<Pedido> pendente;
    bool desenhando = false;
    UltimaEtiqueta *dono = nullptr; // null once it is gone
    labels::OuvinteEtiqueta anterior;

    static void receber(const std::shared_ptr<Nucleo> &nucleo, const QString &zpl, int dpmm)
    {
        QMutexLocker trava(&nucleo->mutex);
        if (!nucleo->dono)
            return;
        nucleo->pendente = Pedido { zpl, dpmm };
        if (nucleo->desenhando)
            return;
        nucleo->desenhando = true;
        QThreadPool::globalInstance()->start([nucleo] { desenhar(nucleo); });
    }

    static void desenhar(const std::shared_ptr<Nucleo> &nucleo)
    {
        for (;;) {
            Pedido pedido;
            {
                QMutexLocker trava(&nucleo->mutex);
                if (!nucleo->pendente || !nucleo->dono) {
                    nucleo->desenhando = false;
                    return;
                }
                pedido = std::move(*nucleo->pendente);
                nucleo->pendente.reset();
            }
            QStringList desconhecidos, avisos;
            const QImage imagem = zpl::render(pedido.zpl.toUtf8(), pedido.dpmm, &desconhecidos, &avisos);
            if (!desconhecidos.isEmpty() || !avisos.isEmpty())
                qCInfo(lcUltimaEtiqueta).noquote() << "label picture:" << desconhecidos << avisos;
            QMutexLocker trava(&nucleo->mutex);
            // Posted while its owner is known alive; a call still queued when it goes is dropped with it.
            if (UltimaEtiqueta *dono = nucleo->dono; dono && !imagem.isNull())
                QMetaObject::invokeMethod(
                    dono, [dono, imagem] { emit dono->desenhada(imagem); }, Qt::QueuedConnection);
        }
    }
};

UltimaEtiqueta::UltimaEtiqueta(QObject *parent)
    : QObject(parent)
    , m_nucleo(std::make_shared<Nucleo>())
{
    m_nucleo->dono = this;
}

UltimaEtiqueta::~UltimaEtiqueta()
{
    if (m_ouvindo)
        labels::instalarOuvinteEtiqueta(m_nucleo->anterior);
    QMutexLocker trava(&m_nucleo->mutex);
    m_nucleo->dono = nullptr;
    m_nucleo->pendente.reset();
}

void UltimaEtiqueta::receber(const QString &zpl, int dpmm)
{
    Nucleo::receber(m_nucleo, zpl, dpmm);
}

void UltimaEtiqueta::ouvirEtiquetas()
{
    m_ouvindo = true;
    m_nucleo->anterior = labels::instalarOuvinteEtiqueta(
        [nucleo = m_nucleo](const labels::EtiquetaEnviada &e) { Nucleo::receber(nucleo, e.texto, e.dpmm); });
}

} // namespace korva::station
