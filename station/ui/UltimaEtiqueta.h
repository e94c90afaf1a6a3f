#pragma once

#include <QImage>
#include <QObject>

#include <memory>

namespace korva::station {

// The station's last label as a picture. Told of each label text once it has left for the printer (on the label
// job's thread, which it never holds up), it draws the newest one on a pool thread and hands the picture over in one
// queued signal; labels that arrive while one is being drawn leave only the last to draw next. What it shares with
// the drawing outlives it, so neither a label job nor a drawing still running can reach it once it is gone.
class UltimaEtiqueta : public QObject
{
    Q_OBJECT
public:
    explicit UltimaEtiqueta(QObject *parent = nullptr);
    ~UltimaEtiqueta() override;

    // Safe from any thread.
    void receber(const QString &zpl, int dpmm);

    // Listens to every label sent, in place of whoever listened before, who listens again when this one goes.
    void ouvirEtiquetas();

    struct Nucleo;

signals:
    void desenhada(const QImage &imagem);

private:
    std::shared_ptr<Nucleo> m_nucleo;
    bool m_ouvindo = false;
};

} // namespace korva::station
