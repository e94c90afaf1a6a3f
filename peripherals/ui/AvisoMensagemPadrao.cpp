#include "AvisoMensagemPadrao.h"

#include "AvisoPeriferico.h"
#include "ExceptionGuard.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace korva::peripherals {

namespace {

void mostrar(const AvisoPeriferico &aviso)
{
    QMessageBox caixa(aviso.tipo == TipoAviso::Erro ? QMessageBox::Critical : QMessageBox::Warning, aviso.titulo,
        aviso.texto, QMessageBox::Ok);
    caixa.exec();
}

} // namespace

void instalarAvisoMensagemPadrao()
{
    instalarAvisador([](const AvisoPeriferico &aviso) {
        QCoreApplication *app = QCoreApplication::instance();
        // Without a window system the warning has reached the log, and that is all.
        if (!qobject_cast<QApplication *>(app))
            return;
        if (QThread::currentThread() == app->thread()) {
            mostrar(aviso);
            return;
        }
        // Widgets live on the GUI thread only; the reading thread waits there until the operator has answered.
        QMetaObject::invokeMethod(
            app, [&] { korva::guard(nullptr, [&] { mostrar(aviso); }); }, Qt::BlockingQueuedConnection);
    });
}

} // namespace korva::peripherals
